#include "engine/behaviour/engine_variables.h"

namespace engine {

// A figure's path-following agent, a spline mover and a waypoint path, as trees name them.
ENGINE_SHARED_VARIABLE(NavAgent, "SharedAIPath");
ENGINE_SHARED_VARIABLE(SplineMover, "SharedSplineMove");
ENGINE_SHARED_VARIABLE(WaypointPath, "SharedPath");

}  // namespace engine
