#pragma once
// A figure's sight and the fan that shows it. Five times a second it finds the targets inside the
// sector in front of its object that no obstacle hides, and reports those that come into and go
// out of sight; every frame it rebuilds the flat fan mesh, cut where the view rays meet obstacles.
// It works in the horizontal plane, from its own object's position and heading.
#include <memory>
#include <vector>

#include "engine/data/event.h"
#include "engine/math/math.h"
#include "engine/physics/layer_mask.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "engine/time/routine.h"

namespace game {

class FieldOfViewVisualization : public engine::Behaviour {
  public:
    struct ViewCastInfo {
        bool hit = false;
        engine::Vector3 point{0, 0, 0};
        float dst = 0;
        float angle = 0;  // degrees, world heading
    };
    struct EdgeInfo {
        engine::Vector3 pointA{0, 0, 0};
        engine::Vector3 pointB{0, 0, 0};
    };

    static constexpr float kSearchDelay = 0.2f;

    float viewRadius = 5;
    float viewAngle = 90;  // degrees, the full opening
    engine::LayerMask targetMask;
    engine::LayerMask obstacleMask;
    float meshResolution = 1;  // rays per degree
    int edgeResolveIterations = 4;
    float edgeDstThreshold = 5;
    float maskCutawayDst = 0.1f;
    engine::Ref<engine::MeshFilter> viewMeshFilter;
    // A transform that came into sight, and one that left it (empty when it was destroyed).
    engine::Event<engine::Transform*> onAddTarget;
    engine::Event<engine::Transform*> onRemoveTarget;

    // In sight now; destroyed ones read as empty.
    std::vector<engine::Ref<engine::Transform>> visibleTargets;
    const std::shared_ptr<engine::Mesh>& viewMesh() const { return viewMesh_; }

    // (sin, 0, cos) of the heading in degrees; a local heading is turned by the object's own.
    engine::Vector3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;
    ViewCastInfo ViewCast(float globalAngle) const;
    // Bisects the heading interval between two casts (the lower heading first).
    EdgeInfo FindEdge(const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast) const;
    void FindVisibleTargets();
    void DrawFieldOfView();
    // The fan's step count: viewAngle × meshResolution rounded half to even, at least one.
    int StepCount() const;

    void Start() override;
    // Sight goes on after the object was switched off and on again.
    void OnEnable() override;
    void LateUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("viewRadius", viewRadius);
        v("viewAngle", viewAngle);
        v("targetMask", targetMask);
        v("obstacleMask", obstacleMask);
        v("meshResolution", meshResolution);
        v("edgeResolveIterations", edgeResolveIterations);
        v("edgeDstThreshold", edgeDstThreshold);
        v("maskCutawayDst", maskCutawayDst);
        v("viewMeshFilter", viewMeshFilter);
        v("onAddTarget", onAddTarget);
        v("onRemoveTarget", onRemoveTarget);
    }

  private:
    engine::Routine FindTargetsWithDelay(float delay);
    float Heading() const;
    ViewCastInfo ViewCastFrom(const engine::Vector3& origin, float globalAngle) const;
    EdgeInfo FindEdgeFrom(const engine::Vector3& origin, const ViewCastInfo& minViewCast,
                          const ViewCastInfo& maxViewCast) const;

    void StartSearching();

    std::shared_ptr<engine::Mesh> viewMesh_;
    engine::RoutineHandle search_;
    // Reused from frame to frame and search to search.
    std::vector<engine::Vector3> viewPoints_;
    std::vector<engine::Ref<engine::Transform>> oldTargets_;
};

}  // namespace game
