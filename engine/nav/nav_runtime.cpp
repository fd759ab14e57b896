/*
 * Keeps a loaded graph in live form: Detour's mesh, the tile cache that rebuilds its tiles around
 * obstacles, a query object and a crowd. The constructor builds them in that order from bytes
 * checked by ReadNavGraph. Obstacle changes are only queued and mark the runtime dirty; Flush
 * applies them, and both the point search that starts each query and AddAgent call it first.
 * Agents are named by handles with a generation, so an old handle cannot reach a slot's next user.
 */
#include "engine/nav/nav_runtime.h"

#include <DetourCommon.h>

#include <atomic>
#include <cfloat>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/data/project_settings.h"

namespace engine::detail {

namespace {

// A longer path is cut at this many polygons. It then ends on another polygon than the target's
// and is reported as partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
// How far from a path's end points the graph is searched for them.
const Vector3 kEndSearch{2, 4, 2};
// The second try for a path's target only; a start must lie within kEndSearch.
const Vector3 kFarSearch{20, 20, 20};
// A path whose end lies further than this (across the ground) from its target is partial.
constexpr float kEndTolerance = 0.3f;

// Starts at 1, so 0 is never handed out. Atomic, so runtimes made on different threads still get
// different numbers.
uint64_t NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

void Check(dtStatus status, const std::string& what) {
    if (dtStatusFailed(status)) throw std::runtime_error("navigation graph: " + what + " failed");
}

// The crowd's size from the project settings; a bad value is reported and the default holds.
int CrowdCapacity() {
    // A missing section or key gives the default silently; one of the wrong kind or size, such as
    // 12.5 or 5000, is logged first.
    const nlohmann::json& doc = ProjectSettings::Get().document;
    if (!doc.is_object()) return NavMeshRuntime::kDefaultCrowdCapacity;
    const auto section = doc.find("navigation");
    if (section == doc.end()) return NavMeshRuntime::kDefaultCrowdCapacity;
    const auto value = section->is_object() ? section->find("crowdCapacity") : section->end();
    if (section->is_object() && value == section->end()) return NavMeshRuntime::kDefaultCrowdCapacity;
    // The range is tested in 64 bits before the value is narrowed to int.
    if (section->is_object() && value->is_number_integer() && value->get<int64_t>() >= 1 &&
        value->get<int64_t>() <= 4096)
        return value->get<int>();
    Log::Error(
        "ProjectSettings.json: /navigation/crowdCapacity must be a whole number from 1 to 4096; the crowd "
        "holds " +
        std::to_string(NavMeshRuntime::kDefaultCrowdCapacity) + " agents");
    return NavMeshRuntime::kDefaultCrowdCapacity;
}

}  // namespace

// Throws std::invalid_argument for bad data and std::runtime_error when Detour cannot be set up.
// NavGraph::LoadGraphs counts on this: it drops its old runtime only after this one is complete.
NavMeshRuntime::NavMeshRuntime(std::span<const uint8_t> bytes) : serial_(NextSerial()) {
    const NavGraphData data = ReadNavGraph(bytes);
    mesh_.reset(dtAllocNavMesh());
    cache_.reset(dtAllocTileCache());
    query_.reset(dtAllocNavMeshQuery());
    crowd_.reset(dtAllocCrowd());
    if (!mesh_ || !cache_ || !query_ || !crowd_) throw std::runtime_error("navigation graph: out of memory");
    Check(mesh_->init(&data.mesh), "creating the mesh");
    dtTileCacheParams params = data.cache;
    // The file does not carry this limit, so it has to be set before init.
    params.maxObstacles = kMaxObstacles;
    // The cache keeps pointers to these three members and calls them at every tile build, so they
    // must live as long as it does.
    Check(cache_->init(&params, &allocator_, &compressor_, &process_), "creating the tile cache");
    std::vector<dtCompressedTileRef> refs;
    for (size_t i = 0; i < data.tiles.size(); ++i) {
        const auto& tile = data.tiles[i];
        // With DT_COMPRESSEDTILE_FREE_DATA the cache takes ownership and releases the tile with
        // dtFree, so the memory must come from dtAlloc. If addTile fails the copy is still ours to
        // free.
        auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
        if (!copy) throw std::runtime_error("navigation graph: out of memory");
        std::memcpy(copy, tile.data(), tile.size());
        dtCompressedTileRef ref = 0;
        const dtStatus status =
            cache_->addTile(copy, static_cast<int>(tile.size()), DT_COMPRESSEDTILE_FREE_DATA, &ref);
        if (dtStatusFailed(status)) {
            dtFree(copy);
            throw std::invalid_argument("navigation tile " + std::to_string(i) + " is not valid tile data");
        }
        refs.push_back(ref);
    }
    for (size_t i = 0; i < refs.size(); ++i)
        if (dtStatusFailed(cache_->buildNavMeshTile(refs[i], mesh_.get())))
            throw std::invalid_argument("navigation tile " + std::to_string(i) + " does not build");
    // 4096 is the number of search nodes. A search that runs out of them yields a path only part
    // of the way.
    Check(query_->init(mesh_.get(), 4096), "creating the query");
    capacity_ = CrowdCapacity();
    if (!crowd_->init(capacity_, kMaxAgentRadius, mesh_.get()))
        throw std::runtime_error("navigation graph: crowd");
    // Avoidance of good quality (the crowd's type 0), as Detour's samples set it up.
    dtObstacleAvoidanceParams avoidance = *crowd_->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 7;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 3;
    crowd_->setObstacleAvoidanceParams(0, &avoidance);
    // 0 marks a free slot; generations start at 1.
    slotGeneration_.assign(static_cast<size_t>(capacity_), 0);
}

NavMeshRuntime::~NavMeshRuntime() = default;

// Bit n of the mask admits area n, matching the flags set by WalkableAreaProcess. A mask of 5
// admits areas 0 and 2, and 0 admits nothing.
dtQueryFilter NavMeshRuntime::Filter(int areaMask) const {
    dtQueryFilter filter;
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    return filter;
}

// Returns 0 when no polygon is in the box or the search fails, and then leaves onMesh untouched.
dtPolyRef NavMeshRuntime::Nearest(const Vector3& point, const Vector3& halfExtents, int areaMask,
                                  Vector3& onMesh) {
    Flush();
    const dtQueryFilter filter = Filter(areaMask);
    dtPolyRef ref = 0;
    float nearest[3] = {0, 0, 0};
    if (dtStatusFailed(query_->findNearestPoly(ToDt(point), ToDt(halfExtents), &filter, &ref, nearest)))
        return 0;
    if (ref) onMesh = FromDt(nearest);
    return ref;
}

dtPolyRef NavMeshRuntime::NearestOrFar(const Vector3& point, const Vector3& halfExtents, int areaMask,
                                       Vector3& onMesh) {
    if (const dtPolyRef ref = Nearest(point, halfExtents, areaMask, onMesh)) return ref;
    return Nearest(point, kFarSearch, areaMask, onMesh);
}

bool NavMeshRuntime::SamplePosition(const Vector3& point, NavHit& hit, float maxDistance, int areaMask) {
    hit = NavHit{};
    // Written this way round so that NaN is refused too.
    if (!(maxDistance > 0)) return false;
    Vector3 onMesh;
    if (!Nearest(point, Vector3(maxDistance), areaMask, onMesh)) return false;
    const float d = Distance(point, onMesh);
    // The search covers a box, whose corners lie further out than maxDistance: with 1, a point 0.9
    // away along both x and z is 1.27 away and is refused.
    if (d > maxDistance) return false;
    hit.hit = true;
    hit.position = onMesh;
    hit.normal = Vec3::up;
    hit.distance = d;
    return true;
}

bool NavMeshRuntime::CalculatePath(const Vector3& from, const Vector3& to, NavPath& path, int areaMask) {
    path.Clear();
    Vector3 start, end;
    const dtPolyRef startRef = Nearest(from, kEndSearch, areaMask, start);
    if (!startRef) return false;
    const dtPolyRef endRef = NearestOrFar(to, kEndSearch, areaMask, end);
    if (!endRef) return false;
    const dtQueryFilter filter = Filter(areaMask);
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int count = 0;
    const dtStatus status = query_->findPath(startRef, endRef, ToDt(start), ToDt(end), &filter, polys.data(),
                                             &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    // When the target cannot be reached, Detour returns the way to the polygon closest to it.
    bool partial = polys[static_cast<size_t>(count - 1)] != endRef;
    Vector3 target = end;
    // The corners must end on the last polygon reached, so the target moves there. This writes x,
    // y and z through one pointer.
    if (partial)
        query_->closestPointOnPoly(polys[static_cast<size_t>(count - 1)], ToDt(end), &target.x, nullptr);
    std::vector<float> corners(kMaxCorners * 3);
    int cornerCount = 0;
    if (dtStatusFailed(query_->findStraightPath(ToDt(start), ToDt(target), polys.data(), count,
                                                corners.data(), nullptr, nullptr, &cornerCount, kMaxCorners)))
        return false;
    for (int i = 0; i < cornerCount; ++i)
        path.corners.push_back(FromDt(&corners[static_cast<size_t>(i) * 3]));
    // Compared with the point asked for, not the one found. A target 3 units outside the graph
    // gives a path to the border that is partial, although its last polygon is the right one.
    // Height is ignored.
    const Vector2 offset(target.x - to.x, target.z - to.z);
    if (Magnitude(offset) > kEndTolerance) partial = true;
    path.status = partial ? NavPathStatus::PathPartial : NavPathStatus::PathComplete;
    return true;
}

// False both when nothing blocks the line and when the start is off the graph. Only in the first
// case is hit.position set to `to`.
bool NavMeshRuntime::Raycast(const Vector3& from, const Vector3& to, NavHit& hit, int areaMask) {
    hit = NavHit{};
    Vector3 start;
    const dtPolyRef startRef = Nearest(from, kEndSearch, areaMask, start);
    if (!startRef) return false;
    const dtQueryFilter filter = Filter(areaMask);
    float t = 0;
    float normal[3] = {0, 0, 0};
    dtPolyRef polys[256];
    int count = 0;
    if (dtStatusFailed(
            query_->raycast(startRef, ToDt(start), ToDt(to), &filter, &t, normal, polys, &count, 256)))
        return false;
    // Detour reports FLT_MAX when the line reaches its end without meeting an edge.
    if (t >= 1 || t == FLT_MAX) {
        hit.position = to;
        hit.distance = Distance(start, to);
        return false;
    }
    hit.hit = true;
    // t is a fraction of the line: from x = 0 to x = 10, 0.25 stops at 2.5. The height is
    // interpolated as well, not taken from the surface.
    hit.position = start + (to - start) * t;
    hit.normal = FromDt(normal);
    hit.distance = Distance(start, hit.position);
    return true;
}

// Detour's request queue has a fixed size. When it is full, the waiting requests are applied and
// this one is tried once more; other failures return false.
template <class Request>
bool NavMeshRuntime::Queue(Request request) {
    dtStatus status = request();
    if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
        // Flush returns at once unless this is set.
        dirty_ = true;
        Flush();
        status = request();
    }
    dirty_ = true;
    return dtStatusSucceed(status);
}

bool NavMeshRuntime::AddBox(const Vector3& center, const Vector3& halfExtents, float yawRadians,
                            dtObstacleRef& ref) {
    return Queue([&] { return cache_->addBoxObstacle(ToDt(center), ToDt(halfExtents), yawRadians, &ref); });
}

bool NavMeshRuntime::AddCylinder(const Vector3& bottom, float radius, float height, dtObstacleRef& ref) {
    return Queue([&] { return cache_->addObstacle(ToDt(bottom), radius, height, &ref); });
}

// A ref of 0, meaning no obstacle, is ignored.
void NavMeshRuntime::Remove(dtObstacleRef ref) {
    if (ref) Queue([&] { return cache_->removeObstacle(ref); });
}

void NavMeshRuntime::Flush() {
    if (!dirty_) return;
    dirty_ = false;
    bool upToDate = false;
    // One rebuilt tile per call; a change touches a handful.
    for (int i = 0; i < 10000 && !upToDate; ++i) cache_->update(0, mesh_.get(), &upToDate);
}

// A full crowd gives an empty handle, which Agent answers with null.
CrowdHandle NavMeshRuntime::AddAgent(const Vector3& position, const dtCrowdAgentParams& params) {
    Flush();
    const int index = crowd_->addAgent(ToDt(position), &params);
    if (index < 0) return {};
    ++agentCount_;
    // Shared by all runtimes, so a handle from a replaced graph does not match the same slot in
    // the new one.
    static std::atomic<uint64_t> generations{1};
    const uint64_t generation = generations++;
    slotGeneration_[static_cast<size_t>(index)] = generation;
    return {index, generation};
}

// A stale handle removes nothing, but is still emptied, so a second call is harmless.
void NavMeshRuntime::RemoveAgent(CrowdHandle& handle) {
    if (Agent(handle)) {
        crowd_->removeAgent(handle.index);
        slotGeneration_[static_cast<size_t>(handle.index)] = 0;
        --agentCount_;
    }
    handle = {};
}

// Null for an empty or stale handle. If slot 3 was given out with generation 7 and later again
// with 8, the handle {3, 7} no longer matches. The index is checked before it is used to look up
// the slot.
const dtCrowdAgent* NavMeshRuntime::Agent(const CrowdHandle& handle) const {
    if (handle.index < 0 || handle.index >= capacity_ || handle.generation == 0) return nullptr;
    if (slotGeneration_[static_cast<size_t>(handle.index)] != handle.generation) return nullptr;
    const dtCrowdAgent* agent = crowd_->getAgent(handle.index);
    return agent && agent->active ? agent : nullptr;
}

}  // namespace engine::detail
