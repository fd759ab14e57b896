#pragma once
// NavObstacle: cuts a box or an upright cylinder out of the active graph while it is enabled on
// an active object, following its node's pose (a box turns with the node's yaw). The cut is
// widened by the agent radius the graph was baked for, as walls are. Paths asked for after a
// change already go around it; agents re-plan through the change.
#include <cstdint>

#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

namespace detail {
class NavSystem;
}

enum class NavObstacleShape { Box, Cylinder };
ENGINE_ENUM_NAMES(NavObstacleShape, {NavObstacleShape::Box, "Box"}, {NavObstacleShape::Cylinder, "Cylinder"})

class NavObstacle : public Behaviour {
  public:
    // Designer fields, in the node's local space (its scale applies); read every frame.
    NavObstacleShape shape = NavObstacleShape::Box;
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};  // box
    float radius = 0.5f;    // cylinder
    float height = 2.0f;    // cylinder

    // Whether the graph is cut by it now.
    bool IsCarving() const { return ref_ != 0; }

    template <class V>
    void Fields(V& v) {
        v("shape", shape);
        v("center", center);
        v("size", size);
        v("radius", radius);
        v("height", height);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class detail::NavSystem;
    uint32_t ref_ = 0;
    uint64_t graph_ = 0;
    // What was cut, to notice changes.
    Vector3 placedCenter_{0, 0, 0};
    Vector3 placedExtents_{0, 0, 0};
    float placedYaw_ = 0;
    NavObstacleShape placedShape_ = NavObstacleShape::Box;
};

}  // namespace engine
