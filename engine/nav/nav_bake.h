#pragma once
// Baking: Recast turns walkable geometry into a navigation graph (the bytes NavGraph::LoadGraphs
// takes). Used by tools/navbake and by tests; the game never bakes.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/data/fields.h"
#include "engine/math/math.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"

namespace engine {

class GameObject;

struct NavBakeSettings {
    float cellSize = 0.2f;    // across the ground
    float cellHeight = 0.1f;  // up
    float agentHeight = 2.0f;
    float agentRadius = 0.5f;     // the graph keeps this far from walls
    float agentMaxClimb = 0.4f;   // the highest step an agent walks up
    float agentMaxSlope = 45.0f;  // degrees
    float edgeMaxError = 1.3f;    // how far a simplified border may stray, in cells
    int tileSize = 48;            // cells per tile side
    LayerMask walkableLayers = LayerMask::Everything;

    template <class V>
    void Fields(V& v) {
        v("cellSize", cellSize);
        v("cellHeight", cellHeight);
        v("agentHeight", agentHeight);
        v("agentRadius", agentRadius);
        v("agentMaxClimb", agentMaxClimb);
        v("agentMaxSlope", agentMaxSlope);
        v("edgeMaxError", edgeMaxError);
        v("tileSize", tileSize);
        v("walkableLayers", walkableLayers);
    }
};

// A document's bake settings: navbake uses the first one it finds (its command line overrides
// single values). Does nothing at run time.
class NavBakeConfig : public Component {
  public:
    NavBakeSettings settings;

    template <class V>
    void Fields(V& v) {
        settings.Fields(v);
    }
};

// World-space triangles.
struct NavBakeGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;

    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c);
    bool empty() const { return triangles.empty(); }
};

// The solid colliders of active objects under `roots` on `walkable` layers that no body moves:
// boxes, spheres, capsules (as polygons) and meshes. Triggers and capsule movers are left out.
NavBakeGeometry CollectNavGeometry(std::span<GameObject* const> roots, LayerMask walkable);

// Called after each tile with (tiles done, tile count).
using NavBakeProgress = std::function<void(int done, int total)>;

// Throws std::invalid_argument for empty geometry or settings out of range, std::runtime_error
// when Recast fails.
std::vector<uint8_t> BakeNavGraph(const NavBakeGeometry& geometry, const NavBakeSettings& settings,
                                  const NavBakeProgress& progress = {});

}  // namespace engine
