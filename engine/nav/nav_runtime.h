#pragma once
// Private to engine/nav: a loaded graph on Detour (navigation mesh, tile cache, query, crowd).
// Nothing outside this folder includes it, so no game code sees Detour.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/math.h"
#include "engine/nav/nav_format.h"
#include "engine/nav/nav_types.h"

namespace engine::detail {

struct NavMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

// A crowd slot with our own generation: Detour reuses slot indices, so a handle from before a
// slot was reused (or from an earlier graph) never drives the new agent.
struct CrowdHandle {
    int index = -1;
    uint64_t generation = 0;
};

inline const float* ToDt(const Vector3& v) {
    return &v.x;
}
inline Vector3 FromDt(const float* p) {
    return {p[0], p[1], p[2]};
}

class NavMeshRuntime {
  public:
    // Agents the crowd holds unless the project settings say otherwise ("navigation":
    // {"crowdCapacity": N}).
    static constexpr int kDefaultCrowdCapacity = 256;
    static constexpr int kMaxObstacles = 512;
    static constexpr float kMaxAgentRadius = 2.0f;

    // Throws std::invalid_argument for data that is not a graph, std::runtime_error when Detour
    // refuses it.
    explicit NavMeshRuntime(std::span<const uint8_t> bytes);
    ~NavMeshRuntime();
    NavMeshRuntime(const NavMeshRuntime&) = delete;
    NavMeshRuntime& operator=(const NavMeshRuntime&) = delete;

    uint64_t serial() const { return serial_; }
    // The agent radius the graph was baked for.
    float agentRadius() const { return cache_->getParams()->walkableRadius; }

    // ---- queries
    dtPolyRef Nearest(const Vector3& point, const Vector3& halfExtents, int areaMask, Vector3& onMesh);
    // Nearest, and failing that within a wide box: for targets set off the graph.
    dtPolyRef NearestOrFar(const Vector3& point, const Vector3& halfExtents, int areaMask, Vector3& onMesh);
    bool SamplePosition(const Vector3& point, NavHit& hit, float maxDistance, int areaMask);
    bool CalculatePath(const Vector3& from, const Vector3& to, NavPath& path, int areaMask);
    bool Raycast(const Vector3& from, const Vector3& to, NavHit& hit, int areaMask);

    // ---- obstacles; changes reach the mesh at Flush
    bool AddBox(const Vector3& center, const Vector3& halfExtents, float yawRadians, dtObstacleRef& ref);
    bool AddCylinder(const Vector3& bottom, float radius, float height, dtObstacleRef& ref);
    void Remove(dtObstacleRef ref);
    void Flush();

    // ---- crowd
    CrowdHandle AddAgent(const Vector3& position, const dtCrowdAgentParams& params);
    void RemoveAgent(CrowdHandle& handle);
    // The agent behind a handle, or nullptr when the handle is stale.
    const dtCrowdAgent* Agent(const CrowdHandle& handle) const;
    dtCrowd& crowd() { return *crowd_; }
    int crowdCapacity() const { return capacity_; }
    bool CrowdFull() const { return agentCount_ >= capacity_; }
    dtNavMeshQuery& query() { return *query_; }

  private:
    dtQueryFilter Filter(int areaMask) const;
    // Runs a tile-cache obstacle request; when the request queue is full, works it off first.
    template <class Request>
    bool Queue(Request request);
    uint64_t serial_;
    RunLengthCompressor compressor_;
    WalkableAreaProcess process_;
    dtTileCacheAlloc allocator_;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh_;
    std::unique_ptr<dtTileCache, NavMeshDeleter> cache_;
    std::unique_ptr<dtNavMeshQuery, NavMeshDeleter> query_;
    std::unique_ptr<dtCrowd, NavMeshDeleter> crowd_;
    std::vector<uint64_t> slotGeneration_;
    int capacity_ = kDefaultCrowdCapacity;
    int agentCount_ = 0;
    bool dirty_ = false;
};

}  // namespace engine::detail
