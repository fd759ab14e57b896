#include "game/world/holder.h"

#include "engine/data/registry.h"

namespace game {

void Holder::PerformRelease([[maybe_unused]] bool silent) {
    IsCanRelease().Allow(this);
    // Nothing can be picked up yet, so there is never anything to drop.
    if (!IsHolding()) return;
}

ENGINE_REGISTER(Holder) {}

}  // namespace game
