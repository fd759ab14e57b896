#pragma once
// Values of the navigation queries.
#include <vector>

#include "engine/data/fields.h"
#include "engine/math/math.h"

namespace engine {

// Bit masks over navigation areas. Baking marks every walkable surface as area 0, so mask 1
// is the walkable area and -1 every area.
namespace NavAreas {
inline constexpr int Walkable = 1;
inline constexpr int All = -1;
}  // namespace NavAreas

enum class NavPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };
ENGINE_ENUM_NAMES(NavPathStatus, {NavPathStatus::PathComplete, "PathComplete"},
                  {NavPathStatus::PathPartial, "PathPartial"}, {NavPathStatus::PathInvalid, "PathInvalid"})

// A path's corner points from its start to its end, both included. Partial: the end is the
// reachable point nearest the target; invalid: no corners.
struct NavPath {
    NavPathStatus status = NavPathStatus::PathInvalid;
    std::vector<Vector3> corners;

    void Clear() {
        status = NavPathStatus::PathInvalid;
        corners.clear();
    }
    float Length() const;
};

struct NavHit {
    bool hit = false;
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
};

}  // namespace engine
