/*
 * Turns a navigation graph into bytes and back, and supplies the helpers that Detour's tile cache
 * calls: a run-length compressor and a step that gives polygons their area and flag. WriteNavGraph
 * and ReadNavGraph walk the same fields in the same order, so a change to one needs the same
 * change in the other, and a new layout needs a new kVersion. Reading goes in stages, header,
 * parameters, then tile by tile, and later checks lean on limits set by earlier ones. Bad input
 * ends in std::invalid_argument; a partly read graph is not returned.
 */
#include "engine/nav/nav_format.h"

#include <DetourCommon.h>
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace engine::detail {

namespace {

constexpr char kMagic[4] = {'S', 'D', 'N', 'V'};
constexpr uint32_t kVersion = 1;

// Appends to `out` low byte first, whatever the machine's byte order: 0x01020304 goes out as 04 03
// 02 01.
class Writer {
  public:
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    // The bit pattern is written, so a value reads back exactly, with no rounding.
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    void Bytes(std::span<const uint8_t> b) { out.insert(out.end(), b.begin(), b.end()); }
    std::vector<uint8_t> out;
};

// Reads forward through bytes it does not own; they must outlive the reader and the spans that
// Bytes hands out. Running short throws, so callers need no length checks of their own.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> b) : bytes(b) {}
    uint32_t U32() {
        Need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(bytes[at + i]) << (8 * i);
        at += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::span<const uint8_t> Bytes(size_t n) {
        Need(n);
        auto s = bytes.subspan(at, n);
        at += n;
        return s;
    }
    size_t left() const { return bytes.size() - at; }

  private:
    // Compares with what is left instead of adding n to `at`, since a huge n could wrap the sum.
    // `at` moves only after a check and so stays within the data, which keeps the subtraction from
    // wrapping too.
    void Need(size_t n) const {
        if (bytes.size() - at < n)
            throw std::invalid_argument("navigation data is truncated at byte " + std::to_string(at));
    }
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

// What a graph may hold. The path-finding library trusts its data completely (it indexes with
// every header field and connection bit), so each is checked here, against the tile's own size
// and against what the baker writes, before any tile reaches it.
constexpr int kMaxGraphTiles = 1 << 14;
// With all 16384 tiles this leaves 256 polygons per tile. Detour packs the tile, the polygon and a
// salt into one reference, so more of one leaves less room for the others.
constexpr int64_t kMaxPolyRefSpace = int64_t(1) << 22;  // tiles x polygons a reference can name
// Far above what a full tile needs: 255 x 255 cells at 3 bytes are 195075 bytes before packing.
constexpr uint32_t kMaxTileBytes = 1u << 20;
constexpr float kMaxCoordinate = 1e6f;
constexpr int kMaxTileCoordinate = 1 << 15;
constexpr int kMaxTileLayers = 255;
constexpr float kMinCell = 0.01f;
constexpr float kMinTileWidth = 0.25f;
constexpr float kMaxAgentCells = 1000;

[[noreturn]] void Invalid(const std::string& what) {
    throw std::invalid_argument("the navigation graph's " + what + " is out of range");
}

// Refuses NaN and infinity as well; the limit holds for both signs and is itself allowed.
bool Finite(float f, float limit = kMaxCoordinate) {
    return std::isfinite(f) && std::fabs(f) <= limit;
}

bool Positive(float f, float limit) {
    return std::isfinite(f) && f > 0 && f <= limit;
}

// Has to run before any tile is read: CheckTile compares tile sizes with the width and height
// accepted here and divides by the cell height. `count` is the number of tiles the header claims.
void CheckParameters(const dtNavMeshParams& mesh, const dtTileCacheParams& c, uint32_t count) {
    for (float f : mesh.orig)
        if (!Finite(f)) Invalid("mesh origin");
    if (mesh.maxTiles <= 0 || mesh.maxTiles > kMaxGraphTiles) Invalid("tile capacity");
    // Multiplied in 64 bits, because 16384 times a large maxPolys would overflow an int.
    if (mesh.maxPolys <= 0 || int64_t(mesh.maxTiles) * mesh.maxPolys > kMaxPolyRefSpace)
        Invalid("polygon capacity");
    for (float f : c.orig)
        if (!Finite(f)) Invalid("tile cache origin");
    // Cells too small make the library's own divisions overflow and its searches walk millions of
    // tiles; a tile is a whole number of cells, as baked.
    if (!Positive(c.cs, 100) || !Positive(c.ch, 100) || c.cs < kMinCell || c.ch < kMinCell)
        Invalid("cell size");
    // A layer header keeps each side in one byte, hence 255.
    if (c.width <= 0 || c.width > 255 || c.height <= 0 || c.height > 255) Invalid("tile size in cells");
    // The tolerance is a thousandth of the size, but at least 0.001, as the product is rounded: 48
    // cells of 0.2 are 9.6, and a stored width may be about 0.0096 off.
    auto matches = [](float world, float cells) {
        return std::isfinite(world) && std::fabs(world - cells) <= 1e-3f * std::max(1.0f, cells);
    };
    if (!matches(mesh.tileWidth, float(c.width) * c.cs) ||
        !matches(mesh.tileHeight, float(c.height) * c.cs) || mesh.tileWidth < kMinTileWidth ||
        mesh.tileHeight < kMinTileWidth)
        Invalid("tile size");
    // Measured in cells: a height of 2.0 with cells 0.1 high is 20. Zero is allowed. The cell
    // sizes have passed their check by now, so this cannot divide by zero.
    auto agent = [](float f, float cell) { return std::isfinite(f) && f >= 0 && f / cell <= kMaxAgentCells; };
    if (!agent(c.walkableHeight, c.ch) || !agent(c.walkableClimb, c.ch) || !agent(c.walkableRadius, c.cs))
        Invalid("agent size");
    if (!Finite(c.maxSimplificationError, 1000) || c.maxSimplificationError < 0)
        Invalid("simplification error");
    if (c.maxTiles <= 0 || c.maxTiles > kMaxGraphTiles) Invalid("tile cache capacity");
    // Both capacities are known to be positive here, so the casts keep their values.
    if (count > static_cast<uint32_t>(c.maxTiles) || count > static_cast<uint32_t>(mesh.maxTiles))
        Invalid("tile count");
}

// A direction's neighbour cell, as the library walks them (0: -x, 1: +z, 2: +x, 3: -z).
constexpr int kDirX[4] = {-1, 0, 1, 0};
constexpr int kDirY[4] = {0, 1, 0, -1};

// The library parts a layer into monotone regions, and lists each region's neighbours in a fixed
// array of 16 (counting a neighbour again each time the run along a row alternates), without a
// bound check. This is the same partition and count: false when a list would overflow.
bool RegionNeighboursFit(const uint8_t* heights, const uint8_t* areas, int w, int d, int climb) {
    constexpr int kMaxNeighbours = 16;
    const int cells = w * d;
    // 0xff means no region, and cells of the null area keep it. While a row is being swept its
    // cells hold sweep numbers; the last step for the row turns them into region ids, so the row
    // above holds ids whenever it is read.
    std::vector<uint8_t> regs(static_cast<size_t>(cells), 0xff);
    auto connected = [&](int a, int b) {
        return areas[a] == areas[b] && std::abs(int(heights[a]) - int(heights[b])) <= climb;
    };
    // A run of connected cells within one row. `nei` is the one region it touches in the row
    // above, or 0xff when there is none or more than one; `ns` counts the cells that touch it;
    // `id` is the region the run ends up in.
    struct Sweep {
        uint8_t ns = 0, id = 0, nei = 0xff;
    };
    std::vector<Sweep> sweeps(static_cast<size_t>(w));
    // For the current row, how many cells touch each region of the row above.
    uint8_t prevCount[256];
    int regId = 0;
    for (int y = 0; y < d; ++y) {
        std::memset(prevCount, 0, sizeof prevCount);
        int sweepId = 0;
        for (int x = 0; x < w; ++x) {
            const int i = x + y * w;
            if (areas[i] == DT_TILECACHE_NULL_AREA) continue;
            int sid = 0xff;
            if (x > 0 && connected(i, i - 1) && regs[i - 1] != 0xff) sid = regs[i - 1];
            if (sid == 0xff) {
                sid = sweepId++;
                sweeps[sid].nei = 0xff;
                sweeps[sid].ns = 0;
            }
            if (y > 0 && connected(i, i - w)) {
                const uint8_t nr = regs[i - w];
                if (nr != 0xff) {
                    // The first contact picks the region. Once a second one is met `nei` stays
                    // 0xff, because ns is no longer 0 and no region has that number.
                    if (sweeps[sid].ns == 0) sweeps[sid].nei = nr;
                    if (sweeps[sid].nei == nr) {
                        ++sweeps[sid].ns;
                        ++prevCount[nr];
                    } else {
                        sweeps[sid].nei = 0xff;
                    }
                }
            }
            regs[i] = static_cast<uint8_t>(sid);
        }
        for (int k = 0; k < sweepId; ++k) {
            // A run joins the region above only if it has all of that region's contacts in this
            // row. If region 4 touches 3 cells of one run and 2 of another, prevCount[4] is 5,
            // neither run matches, and both start new regions.
            if (sweeps[k].nei != 0xff && prevCount[sweeps[k].nei] == sweeps[k].ns) {
                sweeps[k].id = sweeps[k].nei;
            } else {
                if (regId == 255) return true;  // the library refuses this layer itself
                sweeps[k].id = static_cast<uint8_t>(regId++);
            }
        }
        for (int x = 0; x < w; ++x)
            if (regs[x + y * w] != 0xff) regs[x + y * w] = sweeps[regs[x + y * w]].id;
    }
    std::vector<int> count(static_cast<size_t>(regId), 0);
    std::vector<int> last(static_cast<size_t>(regId), -1);
    // Only the last neighbour is remembered, so neighbours met in the order 5, 5, 6, 5 count as
    // three. False means that the list would need a 17th entry.
    auto add = [&](int region, int neighbour) {
        if (count[region] > 0 && last[region] == neighbour) return true;
        last[region] = neighbour;
        return ++count[region] <= kMaxNeighbours;
    };
    // The row above is enough to look at: connected cells side by side always share a run, so
    // different regions touch only between rows.
    for (int y = 1; y < d; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = x + y * w;
            const uint8_t ri = regs[i];
            if (ri == 0xff || !connected(i, i - w)) continue;
            const uint8_t rai = regs[i - w];
            if (rai != 0xff && rai != ri && (!add(ri, rai) || !add(rai, ri))) return false;
        }
    return true;
}

// The caller must have made sure that the tile holds at least a layer header, which is copied out
// first. It is copied because the span can start at any byte offset, where a header may not be
// aligned.
void CheckTile(std::span<const uint8_t> tile, const dtTileCacheParams& c, uint32_t index) {
    const std::string name = "navigation tile " + std::to_string(index);
    auto bad = [&](const std::string& what) { throw std::invalid_argument(name + ": " + what); };
    dtTileCacheLayerHeader h;
    std::memcpy(&h, tile.data(), sizeof h);
    if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION) bad("not a tile-cache layer");
    if (std::abs(h.tx) >= kMaxTileCoordinate || std::abs(h.ty) >= kMaxTileCoordinate || h.tlayer < 0 ||
        h.tlayer > kMaxTileLayers)
        bad("its place is out of range");
    for (int k = 0; k < 3; ++k)
        if (!Finite(h.bmin[k]) || !Finite(h.bmax[k]) || h.bmin[k] > h.bmax[k])
            bad("its bounds are out of range");
    // The baker's layers are exactly one tile of cells, with the used part inside.
    if (h.width != c.width || h.height != c.height) bad("its size is not the graph's tile size");
    if (h.minx > h.maxx || h.maxx >= h.width || h.miny > h.maxy || h.maxy >= h.height)
        bad("its used part is outside it");
    if (h.hmin > h.hmax) bad("its height range is reversed");

    const int w = h.width, d = h.height;
    const int cells = w * d;
    const int headerSize = dtAlign4(sizeof(dtTileCacheLayerHeader));
    if (tile.size() < static_cast<size_t>(headerSize)) bad("too small");
    // One byte per cell in three planes: heights, areas, connections. A 48 x 48 tile has 2304
    // cells, so its areas start at 2304 and its connections at 4608.
    std::vector<uint8_t> grid(static_cast<size_t>(cells) * 3);
    int unpacked = 0;
    RunLengthCompressor packer;
    // More cells than the grid holds make decompress fail; fewer show up in `unpacked`.
    if (dtStatusFailed(packer.decompress(tile.data() + headerSize, static_cast<int>(tile.size()) - headerSize,
                                         grid.data(), static_cast<int>(grid.size()), &unpacked)) ||
        unpacked != cells * 3)
        bad("its cells do not unpack to " + std::to_string(cells) + " cells");
    const uint8_t* heights = grid.data();
    const uint8_t* areas = grid.data() + cells;
    const uint8_t* cons = grid.data() + 2 * cells;
    // Connections as the baker makes them: inside the tile, between walkable cells, both ways, and
    // never also a portal (an edge to another layer) in the same direction.
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = x + y * w;
            if (areas[i] > DT_TILECACHE_WALKABLE_AREA) bad("a cell has an unknown area");
            if (areas[i] == DT_TILECACHE_NULL_AREA && cons[i] != 0) bad("an empty cell has connections");
            // The low four bits are links and the high four portals, one bit per direction. 0x21
            // is a link in direction 0 (-x) and a portal in direction 1 (+z).
            const int links = cons[i] & 0xf, portals = cons[i] >> 4;
            if (links & portals) bad("a cell is both connected and a portal in one direction");
            for (int dir = 0; dir < 4; ++dir) {
                if (!(links & (1 << dir))) continue;
                const int nx = x + kDirX[dir], ny = y + kDirY[dir];
                if (nx < 0 || ny < 0 || nx >= w || ny >= d) bad("a cell connects past the tile's edge");
                const int j = nx + ny * w;
                if (areas[j] == DT_TILECACHE_NULL_AREA) bad("a cell connects to an empty one");
                // Adding 2 modulo 4 gives the opposite direction: 0 and 2 are a pair, 1 and 3 are
                // the other.
                if (!(cons[j] & (1 << ((dir + 2) & 3))))
                    bad("a cell connects to one that does not connect back");
            }
        }
    // The fraction is dropped: a climb of 0.5 with cells 0.2 high is 2.
    const int climb = static_cast<int>(c.walkableClimb / c.ch);  // as the library rounds it
    if (!RegionNeighboursFit(heights, areas, w, d, climb))
        bad("a region has more neighbours than the library keeps");
}

}  // namespace

// Checks no values: whatever lies outside ReadNavGraph's limits is written and refused only on
// reading. The cache's maxObstacles is not stored, as the runtime sets its own.
std::vector<uint8_t> WriteNavGraph(const NavGraphData& data) {
    Writer w;
    w.Bytes(std::span(reinterpret_cast<const uint8_t*>(kMagic), 4));
    w.U32(kVersion);
    w.U32(static_cast<uint32_t>(data.tiles.size()));
    for (float f : data.mesh.orig) w.F32(f);
    w.F32(data.mesh.tileWidth);
    w.F32(data.mesh.tileHeight);
    w.I32(data.mesh.maxTiles);
    w.I32(data.mesh.maxPolys);
    const dtTileCacheParams& c = data.cache;
    for (float f : c.orig) w.F32(f);
    w.F32(c.cs);
    w.F32(c.ch);
    w.I32(c.width);
    w.I32(c.height);
    w.F32(c.walkableHeight);
    w.F32(c.walkableRadius);
    w.F32(c.walkableClimb);
    w.F32(c.maxSimplificationError);
    w.I32(c.maxTiles);
    for (const auto& tile : data.tiles) {
        w.U32(static_cast<uint32_t>(tile.size()));
        w.Bytes(tile);
    }
    // `out` is a member, so without the move the whole buffer would be copied.
    return std::move(w.out);
}

NavGraphData ReadNavGraph(std::span<const uint8_t> bytes) {
    // Eight bytes cover the magic and the version, so an unsupported version is reported as such
    // even if the rest is cut short.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 4) != 0)
        throw std::invalid_argument("the data is not a navigation graph (no graph header)");
    Reader r(bytes.subspan(4));
    const uint32_t version = r.U32();
    if (version != kVersion)
        throw std::invalid_argument("navigation graph version " + std::to_string(version) +
                                    " is not supported");
    const uint32_t count = r.U32();
    NavGraphData data;
    for (float& f : data.mesh.orig) f = r.F32();
    data.mesh.tileWidth = r.F32();
    data.mesh.tileHeight = r.F32();
    data.mesh.maxTiles = r.I32();
    data.mesh.maxPolys = r.I32();
    dtTileCacheParams& c = data.cache;
    for (float& f : c.orig) f = r.F32();
    c.cs = r.F32();
    c.ch = r.F32();
    c.width = r.I32();
    c.height = r.I32();
    c.walkableHeight = r.F32();
    c.walkableRadius = r.F32();
    c.walkableClimb = r.F32();
    c.maxSimplificationError = r.F32();
    c.maxTiles = r.I32();
    CheckParameters(data.mesh, c, count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = r.U32();
        // CheckTile relies on this, as it copies a whole header before it looks at anything else.
        if (size < sizeof(dtTileCacheLayerHeader))
            throw std::invalid_argument("navigation tile " + std::to_string(i) + " is too small");
        if (size > kMaxTileBytes)
            throw std::invalid_argument("navigation tile " + std::to_string(i) + " is larger than " +
                                        std::to_string(kMaxTileBytes) + " bytes");
        // A view into the caller's bytes; the tile is copied only after it has passed.
        auto tile = r.Bytes(size);
        CheckTile(tile, c, i);
        data.tiles.emplace_back(tile.begin(), tile.end());
    }
    if (r.left() != 0) throw std::invalid_argument("navigation data has bytes after its last tile");
    return data;
}

// ---- run-length packing: [n < 128] n+1 literal bytes; [n >= 128] the next byte repeated n-125 times

int RunLengthCompressor::maxCompressedSize(int bufferSize) {
    // The worst case is data without runs, where every 128 literals cost one count byte more. 6912
    // bytes give 6912 + 54 + 2 = 6968.
    return bufferSize + bufferSize / 128 + 2;
}

// The bytes 7 7 7 7 1 2 become 129 7 (four sevens), then 1 1 2 (two literals). *compressedSize is
// set only on success.
dtStatus RunLengthCompressor::compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                                       int maxCompressedSize, int* compressedSize) {
    int in = 0, out = 0;
    auto room = [&](int n) { return out + n <= maxCompressedSize; };
    while (in < bufferSize) {
        int run = 1;
        while (in + run < bufferSize && run < 130 && buffer[in + run] == buffer[in]) ++run;
        // Runs of 3 to 130 map to the codes 128 to 255. A pair stays with the literals, since as a
        // run it would save nothing and could split a literal block.
        if (run >= 3) {
            if (!room(2)) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
            compressed[out++] = static_cast<unsigned char>(run + 125);
            compressed[out++] = buffer[in];
            in += run;
            continue;
        }
        // Literals up to the next run of three.
        int n = 0;
        // The run test has ruled out three equal bytes at `in`, so the break cannot come on the
        // first pass: n ends at 1 or more, and n - 1 fits the codes 0 to 127.
        while (in + n < bufferSize && n < 128) {
            if (in + n + 2 < bufferSize && buffer[in + n] == buffer[in + n + 1] &&
                buffer[in + n] == buffer[in + n + 2])
                break;
            ++n;
        }
        if (!room(n + 1)) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        compressed[out++] = static_cast<unsigned char>(n - 1);
        std::memcpy(compressed + out, buffer + in, static_cast<size_t>(n));
        out += n;
        in += n;
    }
    *compressedSize = out;
    return DT_SUCCESS;
}

// Each block is checked against the ends of both buffers before it is copied. On failure
// *bufferSize is not set, and the buffer may be partly filled. Empty input succeeds with size 0.
dtStatus RunLengthCompressor::decompress(const unsigned char* compressed, int compressedSize,
                                         unsigned char* buffer, int maxBufferSize, int* bufferSize) {
    int in = 0, out = 0;
    while (in < compressedSize) {
        const int code = compressed[in++];
        if (code < 128) {
            const int n = code + 1;
            if (in + n > compressedSize || out + n > maxBufferSize) return DT_FAILURE | DT_INVALID_PARAM;
            std::memcpy(buffer + out, compressed + in, static_cast<size_t>(n));
            in += n;
            out += n;
        } else {
            const int n = code - 125;
            if (in >= compressedSize || out + n > maxBufferSize) return DT_FAILURE | DT_INVALID_PARAM;
            std::memset(buffer + out, compressed[in++], static_cast<size_t>(n));
            out += n;
        }
    }
    *bufferSize = out;
    return DT_SUCCESS;
}

// Runs for each tile as it is built, and ties areas to the masks queries use: area n gets flag 1
// << n, so area 3 gets 8. Detour's walkable value becomes area 0 first, or it would fall outside
// the 16 flag bits. Areas from 16 up get no flag, and a query filter then never accepts them.
void WalkableAreaProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                                  unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
        polyFlags[i] = polyAreas[i] < 16 ? static_cast<unsigned short>(1u << polyAreas[i]) : 0;
    }
}

}  // namespace engine::detail
