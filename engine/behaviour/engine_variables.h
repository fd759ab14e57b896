#pragma once
// Tree variables that hold the engine's own movers: navigation and paths know nothing of trees,
// so their variable types are registered here, on the trees' side.
#include "engine/behaviour/shared_variable.h"
#include "engine/nav/nav_agent.h"
#include "engine/path/spline_mover.h"
#include "engine/path/waypoint_path.h"

namespace engine {

using SharedAIPath = Shared<Ref<NavAgent>>;
using SharedSplineMove = Shared<Ref<SplineMover>>;
using SharedPath = Shared<Ref<WaypointPath>>;

}  // namespace engine
