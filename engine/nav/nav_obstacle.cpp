/*
 * Enters the obstacle into the navigation system when enabled and takes it out when disabled or
 * destroyed, unless that system no longer exists.
 */
#include "engine/nav/nav_obstacle.h"

#include "engine/data/registry.h"
#include "engine/nav/nav_system.h"

namespace engine {

void NavObstacle::OnEnable() {
    detail::NavSystem::Current().AddObstacle(*this);
}

void NavObstacle::OnDisable() {
    if (auto* system = detail::NavSystem::TryCurrent()) system->RemoveObstacle(*this);
}

void NavObstacle::OnDestroy() {
    if (auto* system = detail::NavSystem::TryCurrent()) system->RemoveObstacle(*this);
}

}  // namespace engine

ENGINE_REGISTER(engine::NavObstacle) {}
