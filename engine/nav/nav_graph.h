#pragma once
// NavGraph: the scene component that holds the navigation graph. The first enabled one is the
// active graph that agents walk on, obstacles cut and game code asks for paths.
//
// `bytes` holds the graph as Base64 text (what tools/navbake writes); a non-empty value is
// loaded when the component wakes. LoadGraphs replaces the graph: agents move over to the new one
// where they stand, obstacles cut it again.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/nav/nav_types.h"
#include "engine/scene/component.h"

namespace engine {

namespace detail {
class NavMeshRuntime;
class NavSystem;
}  // namespace detail

class NavGraph : public Behaviour {
  public:
    NavGraph();
    ~NavGraph() override;

    // The active graph component of the current world, or nullptr.
    static NavGraph* active();

    // Throws std::invalid_argument for data that is not a navigation graph (the graph held so
    // far stays). Empty data clears the graph.
    void LoadGraphs(std::span<const uint8_t> data);
    void Clear();
    bool HasGraph() const { return runtime_ != nullptr; }

    // The nearest point of the graph within maxDistance of `point`.
    bool SamplePosition(const Vector3& point, NavHit& hit, float maxDistance, int areaMask = NavAreas::All);
    // A path over the graph; false (and an invalid path) when either end is off the graph.
    bool CalculatePath(const Vector3& from, const Vector3& to, NavPath& path, int areaMask = NavAreas::All);
    // Walks the straight line from `from` toward `to` over the graph: true when an edge of the
    // graph stops it, with the stop in `hit`.
    bool Raycast(const Vector3& from, const Vector3& to, NavHit& hit, int areaMask = NavAreas::All);

    std::string bytes;

    template <class V>
    void Fields(V& v) {
        v("bytes", bytes);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    detail::NavMeshRuntime* runtime() const { return runtime_.get(); }

  private:
    std::unique_ptr<detail::NavMeshRuntime> runtime_;
};

}  // namespace engine
