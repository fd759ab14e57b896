#pragma once
// Computes navigation paths for the runners: its own agent is put at the start point and asked
// for a path to the end point.
#include "engine/math/math.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_types.h"
#include "engine/scene/ref.h"
#include "game/core/singleton.h"

namespace game {

class PathProbe : public Singleton<PathProbe> {
  public:
    static constexpr float kStartReach = 1;

    engine::Ref<engine::NavAgent> agent;

    // Empty (invalid, no corners) when no walkable point lies within a unit of `from`, and
    // without an agent or a navigation graph; the agent then stays where it was.
    engine::NavPath GetPath(const engine::Vector3& from, const engine::Vector3& to);

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("agent", agent);
    }
};

}  // namespace game
