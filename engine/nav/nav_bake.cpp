/*
 * Turns scene colliders into the bytes of a tiled navigation graph, using Recast and Detour's tile
 * cache format. CollectNavGeometry flattens the objects under the given roots into world-space
 * triangles, and BakeNavGraph takes those with the settings and works through a grid of square
 * tiles. Each tile is voxelised, filtered, shrunk by the agent's radius and split into layers,
 * which are compressed and gathered for the final write. Bad settings or geometry with nothing
 * walkable throw invalid_argument and failed Recast steps throw runtime_error, so no partial graph
 * is returned.
 */
#include "engine/nav/nav_bake.h"

#include <DetourCommon.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

#include "engine/data/registry.h"
#include "engine/nav/nav_format.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace engine {

// ---- geometry ----------------------------------------------------------------------------------

void NavBakeGeometry::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c) {
    // Taken before the insert, since it is the index the first new vertex will get: with 6
    // vertices present, the triangle is 6, 7, 8. Vertices are not shared between triangles.
    const int first = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c});
    triangles.insert(triangles.end(), {first, first + 1, first + 2});
}

namespace {

// A polygon of a capsule from cap centre a to cap centre b (a sphere when a == b): rings of the
// lower cap around a, then of the upper cap around b; the gap between the two is the side.
void AddCapsule(NavBakeGeometry& g, const Vector3& a, const Vector3& b, float r) {
    // Two caps of 5 rings make 10 rings and 9 bands, so a shape costs 9 * 12 * 2 = 216 triangles.
    // Those that touch a pole along a collapsed edge have practically no area.
    constexpr int kSides = 12, kRings = 4;
    constexpr float kPi = std::numbers::pi_v<float>;
    Vector3 axis = b - a;
    // For a sphere the centres coincide and any axis will do, but a zero one would give the
    // rotation no direction to aim at.
    if (SqrMagnitude(axis) < 1e-10f) axis = Vec3::up;
    const Quaternion q = FromToRotation(Vec3::up, Normalized(axis));
    std::vector<std::vector<Vector3>> rings;
    for (int cap = 0; cap < 2; ++cap)
        for (int i = 0; i <= kRings; ++i) {
            // The latitude runs from -90 to 0 degrees for the lower cap and from 0 to 90 for the
            // upper. At i = 1 that is -67.5 and 22.5 degrees.
            const float phi = kPi / 2 * (static_cast<float>(i) / kRings - (cap == 0 ? 1.0f : 0.0f));
            const Vector3& c = cap == 0 ? a : b;
            std::vector<Vector3> ring;
            for (int k = 0; k < kSides; ++k) {
                const float theta = 2 * kPi * static_cast<float>(k) / kSides;
                ring.push_back(c + q * (Vector3(std::cos(phi) * std::cos(theta), std::sin(phi),
                                                std::cos(phi) * std::sin(theta)) *
                                        r));
            }
            rings.push_back(std::move(ring));
        }
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (size_t k = 0; k < kSides; ++k) {
            // Wraps from side 11 back to side 0, which closes the ring.
            const size_t n = (k + 1) % kSides;
            g.AddTriangle(rings[i][k], rings[i + 1][k], rings[i][n]);
            g.AddTriangle(rings[i][n], rings[i + 1][k], rings[i + 1][n]);
        }
}

void AddBox(NavBakeGeometry& g, const Transform& t, const Vector3& center, const Vector3& size) {
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the side on x, y and z: corner 5 is binary 101, so +x, -y, +z. The
        // offset is applied in local space, before the transform.
        const Vector3 sign(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
        corners[i] = t.TransformPoint(center + size * sign);
    }
    // Faces in the order -x, +x, -y, +y, -z, +z. Each lists its corners going round the edge, so
    // the two triangles made below share the diagonal from the first corner to the third and cover
    // the whole face.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : kFaces) {
        g.AddTriangle(corners[f[0]], corners[f[1]], corners[f[2]]);
        g.AddTriangle(corners[f[0]], corners[f[2]], corners[f[3]]);
    }
}

void Collect(NavBakeGeometry& g, const GameObject& o, LayerMask walkable) {
    // An inactive object ends the walk for its whole branch. One on another layer is merely left
    // out itself, and its children are still visited.
    if (!o.activeInHierarchy()) return;
    if (walkable.Contains(o.layer())) {
        for (Collider* c : o.GetComponents<Collider>()) {
            // Bodies and characters can move after the bake, so their present place must not be
            // frozen into the graph; triggers do not block movement.
            if (!c->enabled() || c->isTrigger() || dynamic_cast<CharacterController*>(c) ||
                c->attachedRigidbody())
                continue;
            const Transform& t = c->transform();
            // The shape is picked by its dynamic type; a collider that is none of these four adds
            // nothing.
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                AddBox(g, t, box->center(), box->size());
            } else if (auto* sphere = dynamic_cast<SphereCollider*>(c)) {
                const Vector3 p = t.TransformPoint(sphere->center());
                AddCapsule(g, p, p, sphere->WorldRadius());
            } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c)) {
                const auto [a, b] = capsule->WorldCapCentres();
                AddCapsule(g, a, b, capsule->WorldRadius());
            } else if (auto* mesh = dynamic_cast<MeshCollider*>(c)) {
                const auto& v = mesh->vertices();
                const auto& tris = mesh->triangles();
                // The bound drops an incomplete triple at the end of the index list. The centre is
                // added in local space, so it is scaled and rotated along with the vertex.
                for (size_t i = 0; i + 2 < tris.size(); i += 3)
                    g.AddTriangle(t.TransformPoint(v[static_cast<size_t>(tris[i])] + mesh->center()),
                                  t.TransformPoint(v[static_cast<size_t>(tris[i + 1])] + mesh->center()),
                                  t.TransformPoint(v[static_cast<size_t>(tris[i + 2])] + mesh->center()));
            }
        }
    }
    for (const auto& child : o.childObjects()) Collect(g, *child, walkable);
}

// ---- Recast ------------------------------------------------------------------------------------

struct RecastDeleter {
    // Recast objects come from its own allocator and must go back through the matching free
    // function; the overload is chosen by pointer type.
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Throws rather than returning a status, so the RecastPtr owners in the tile loop release their
// memory as the stack unwinds.
void Require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("navigation bake: " + what + " failed");
}

// Smallest power of two not below v: 5 gives 8, 8 stays 8, and anything up to 1 gives 1.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Rounds up, so 5 and 8 both give 3; on a power of two it is exact.
int Log2(int v) {
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
}

}  // namespace

// Null roots are skipped. Nothing filters duplicates, so a root that lies under another root has
// its triangles collected twice.
NavBakeGeometry CollectNavGeometry(std::span<GameObject* const> roots, LayerMask walkable) {
    NavBakeGeometry g;
    for (const GameObject* root : roots)
        if (root) Collect(g, *root, walkable);
    return g;
}

std::vector<uint8_t> BakeNavGraph(const NavBakeGeometry& geometry, const NavBakeSettings& s,
                                  const NavBakeProgress& progress) {
    if (geometry.empty()) throw std::invalid_argument("navigation bake: there is no walkable geometry");
    // Written as !(x > 0) so that a NaN size is rejected along with zero and negatives.
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0 ||
        s.agentMaxClimb < 0 || s.agentMaxSlope < 0 || s.agentMaxSlope > 90)
        throw std::invalid_argument("navigation bake: a cell size, agent size or slope is out of range");
    // Rounding goes against the agent: height and radius up, climb down. With cells 0.3 wide and
    // 0.15 high, a height of 2 becomes 14 cells, a climb of 0.4 becomes 2 and a radius of 0.5
    // becomes 2.
    const int walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    const int walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // The margin must exceed the radius, so that erosion at a tile's edge sees the neighbouring
    // ground and does not treat the edge as a wall.
    const int border = walkableRadius + 3;
    // Layer sizes and cell ranges are stored in single bytes further down, and this bound keeps
    // them from wrapping. With a radius of 2 cells the border is 5 and the largest tile is 245.
    if (s.tileSize < 8 || s.tileSize + 2 * border > 255)
        throw std::invalid_argument("navigation bake: tileSize " + std::to_string(s.tileSize) +
                                    " must lie between 8 and " + std::to_string(255 - 2 * border));
    // Recast needs at least 3 cells of headroom. At a cell height of 0.2, an agent 0.5 tall gives
    // 3 and passes, while one 0.4 tall gives 2 and is refused.
    if (walkableHeight < 3) throw std::invalid_argument("navigation bake: agentHeight is under 3 cells");

    // Bounds of everything, and the triangles as Recast takes them.
    std::vector<float> verts;
    verts.reserve(geometry.vertices.size() * 3);
    // Inverted infinities let the first vertex set both bounds. The geometry is known not to be
    // empty here.
    float bmin[3] = {Infinity, Infinity, Infinity}, bmax[3] = {-Infinity, -Infinity, -Infinity};
    for (const Vector3& v : geometry.vertices) {
        verts.insert(verts.end(), {v.x, v.y, v.z});
        for (int k = 0; k < 3; ++k) {
            bmin[k] = std::min(bmin[k], v[k]);
            bmax[k] = std::max(bmax[k], v[k]);
        }
    }
    const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
    // Walkable by the slope of either face, so a mesh's winding does not matter.
    const float cosSlope = std::cos(s.agentMaxSlope * Deg2Rad);
    // Steep triangles keep the null area but are still rasterised, so they act as obstacles
    // instead of vanishing.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    for (int i = 0; i < triangleCount; ++i) {
        const Vector3& a =
            geometry.vertices[static_cast<size_t>(geometry.triangles[static_cast<size_t>(i) * 3])];
        const Vector3& b =
            geometry.vertices[static_cast<size_t>(geometry.triangles[static_cast<size_t>(i) * 3 + 1])];
        const Vector3& c =
            geometry.vertices[static_cast<size_t>(geometry.triangles[static_cast<size_t>(i) * 3 + 2])];
        const Vector3 n = Normalized(Cross(b - a, c - a));
        // n.y is the cosine of the tilt. With a limit of 45 degrees the threshold is about 0.707:
        // a 30 degree slope has 0.866 and passes, a 60 degree one has 0.5 and fails.
        if (std::abs(n.y) >= cosSlope) areas[static_cast<size_t>(i)] = RC_WALKABLE_AREA;
    }

    int gridWidth = 0, gridDepth = 0;
    rcCalcGridSize(bmin, bmax, s.cellSize, &gridWidth, &gridDepth);
    // Division rounded up, so a partly filled last tile is kept: 100 cells in tiles of 48 give 147
    // / 48 = 3.
    const int tilesX = (gridWidth + s.tileSize - 1) / s.tileSize;
    const int tilesZ = (gridDepth + s.tileSize - 1) / s.tileSize;
    const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;

    // False turns off Recast's logging and timers.
    rcContext ctx(false);
    detail::RunLengthCompressor compressor;
    detail::NavGraphData data;
    const int total = tilesX * tilesZ;
    int done = 0;
    for (int tz = 0; tz < tilesZ; ++tz)
        for (int tx = 0; tx < tilesX; ++tx) {
            rcConfig cfg{};
            cfg.cs = s.cellSize;
            cfg.ch = s.cellHeight;
            cfg.walkableSlopeAngle = s.agentMaxSlope;
            cfg.walkableHeight = walkableHeight;
            cfg.walkableClimb = walkableClimb;
            cfg.walkableRadius = walkableRadius;
            cfg.tileSize = s.tileSize;
            cfg.borderSize = border;
            cfg.width = s.tileSize + border * 2;
            cfg.height = s.tileSize + border * 2;
            // The tile's own square widened by the border on each side. With 48 cells of 0.25 and
            // a border of 5, tile 1 runs from 10.75 to 25.25 past the origin, which is the 58
            // cells set as width.
            cfg.bmin[0] =
                bmin[0] + static_cast<float>(tx) * tileWorld - static_cast<float>(border) * s.cellSize;
            // Tiles divide only the ground plane; every one spans the full height, and stacked
            // floors are separated later as layers.
            cfg.bmin[1] = bmin[1];
            cfg.bmin[2] =
                bmin[2] + static_cast<float>(tz) * tileWorld - static_cast<float>(border) * s.cellSize;
            cfg.bmax[0] =
                bmin[0] + static_cast<float>(tx + 1) * tileWorld + static_cast<float>(border) * s.cellSize;
            cfg.bmax[1] = bmax[1];
            cfg.bmax[2] =
                bmin[2] + static_cast<float>(tz + 1) * tileWorld + static_cast<float>(border) * s.cellSize;

            RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
            Require(solid && rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                                 cfg.cs, cfg.ch),
                    "creating a heightfield");
            // Only the triangles over this tile.
            std::vector<int> tris;
            std::vector<unsigned char> triAreas;
            for (int i = 0; i < triangleCount; ++i) {
                // Index 0 holds x and index 1 holds z. The box test may keep a triangle that
                // misses the tile; the rasteriser clips it.
                float lo[2] = {Infinity, Infinity}, hi[2] = {-Infinity, -Infinity};
                for (int k = 0; k < 3; ++k) {
                    const Vector3& v = geometry.vertices[static_cast<size_t>(
                        geometry.triangles[static_cast<size_t>(i) * 3 + static_cast<size_t>(k)])];
                    lo[0] = std::min(lo[0], v.x), hi[0] = std::max(hi[0], v.x);
                    lo[1] = std::min(lo[1], v.z), hi[1] = std::max(hi[1], v.z);
                }
                if (hi[0] < cfg.bmin[0] || lo[0] > cfg.bmax[0] || hi[1] < cfg.bmin[2] || lo[1] > cfg.bmax[2])
                    continue;
                // Indices stay global because the full vertex array is passed on. One area is
                // pushed for three indices, which keeps the two lists in step.
                for (int k = 0; k < 3; ++k)
                    tris.push_back(geometry.triangles[static_cast<size_t>(i) * 3 + static_cast<size_t>(k)]);
                triAreas.push_back(areas[static_cast<size_t>(i)]);
            }
            // A tile that no triangle reaches skips this call but still runs the rest, so progress
            // counts it.
            if (!tris.empty())
                Require(rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(geometry.vertices.size()),
                                             tris.data(), triAreas.data(), static_cast<int>(triAreas.size()),
                                             *solid, cfg.walkableClimb),
                        "rasterising");
            // This filter can make spans walkable again, such as low kerbs within the climb. It
            // must run before the ledge filter, or it would undo part of that one's work.
            rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

            RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
            Require(
                chf && rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf),
                "compacting the heightfield");
            // Afterwards the walkable area is where the agent's centre may stand, so later path
            // queries can treat it as a point.
            Require(rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf), "eroding the walkable area");
            RecastPtr<rcHeightfieldLayerSet> layers(rcAllocHeightfieldLayerSet());
            Require(
                layers && rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *layers),
                "building layers");
            for (int i = 0; i < layers->nlayers; ++i) {
                const rcHeightfieldLayer& layer = layers->layers[i];
                dtTileCacheLayerHeader header{};
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                // Detour names the second axis of its tile grid y, which is z on the ground here.
                header.ty = tz;
                header.tlayer = i;
                dtVcopy(header.bmin, layer.bmin);
                dtVcopy(header.bmax, layer.bmax);
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* out = nullptr;
                int size = 0;
                // On success Detour allocates the buffer; the bytes are copied into data.tiles and
                // the buffer is then released with dtFree.
                Require(dtStatusSucceed(dtBuildTileCacheLayer(&compressor, &header, layer.heights,
                                                              layer.areas, layer.cons, &out, &size)),
                        "packing a tile layer");
                data.tiles.emplace_back(out, out + size);
                dtFree(out);
            }
            ++done;
            if (progress) progress(done, total);
        }
    // Known only now, because filtering and erosion can remove ground that passed the slope test.
    if (data.tiles.empty())
        throw std::invalid_argument("navigation bake: nothing in the geometry is walkable");

    // Room for four layers per grid square, or the real count if larger. A 3 by 3 grid with 11
    // layers gets 36.
    const int capacity = std::max(static_cast<int>(data.tiles.size()), total * 4);
    // Tile and polygon numbers share 22 bits of a 32-bit Detour reference, leaving 10 for the salt
    // that exposes stale references. A capacity of 36 rounds up to 64, so 6 bits go to tiles and
    // 16 to polygons, or 65536 per tile. The cap of 14 keeps at least 8 bits for polygons.
    const int tileBits = std::min(Log2(NextPow2(capacity)), 14);
    dtVcopy(data.mesh.orig, bmin);
    data.mesh.tileWidth = tileWorld;
    data.mesh.tileHeight = tileWorld;
    data.mesh.maxTiles = 1 << tileBits;
    data.mesh.maxPolys = 1 << (22 - tileBits);
    // Must match the mesh origin above, or the same tile coordinates would mean different places
    // in the two.
    dtVcopy(data.cache.orig, bmin);
    data.cache.cs = s.cellSize;
    data.cache.ch = s.cellHeight;
    data.cache.width = s.tileSize;
    data.cache.height = s.tileSize;
    // These three are in world units, unlike the cell counts given to Recast above.
    data.cache.walkableHeight = s.agentHeight;
    data.cache.walkableRadius = s.agentRadius;
    data.cache.walkableClimb = s.agentMaxClimb;
    data.cache.maxSimplificationError = s.edgeMaxError;
    data.cache.maxTiles = capacity;
    return detail::WriteNavGraph(data);
}

}  // namespace engine

// The empty body adds no operations to the registered type.
ENGINE_REGISTER(engine::NavBakeConfig) {}
