/*
 * Tests baking, path queries, point sampling, straight-line casts and the loading of navigation
 * graphs, with bad input as well as good. Floors and boxes are baked to bytes or straight into a
 * graph component, and queries run on the result without any ticks. Two tests spoil freshly baked
 * data, one in the raw header bytes and one in the unpacked cells of a tile, which are packed
 * again before loading. A refused load must throw std::invalid_argument and leave the graph held
 * before in use.
 */
#include <DetourCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/core/base64.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/nav/nav_format.h"
#include "nav_fixture.h"

namespace stash::testing {
namespace {

using engine::NavGraph;
using engine::NavHit;
using engine::NavPath;
using engine::NavPathStatus;
using engine::Vector3;

class GraphTest : public NavTest {
  protected:
    // A 20 x 20 floor with a wall across its middle (x from -6 to 6), and an island beyond a gap.
    NavGraph& Level() {
        Floor("Floor", 0, 0, 20, 20);
        Box("Wall", {0, 1, 0}, {12, 2, 1});
        Floor("Island", 30, 0, 6, 6);
        return BakeGraph();
    }
};

TEST_F(GraphTest, APathAroundAWallIsComplete) {
    auto& graph = Level();
    NavPath path;
    ASSERT_TRUE(graph.CalculatePath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_EQ(path.status, NavPathStatus::PathComplete);
    // The least is a start, one turn and an end; a straight path through the wall would have two
    // corners.
    ASSERT_GE(path.corners.size(), 3u) << "it turns round an end of the wall";
    EXPECT_LT(Flat(path.corners.front(), {0, 0, -5}), 0.05f);
    EXPECT_LT(Flat(path.corners.back(), {0, 0, 5}), 0.05f);
    // From (0, -5) to the wall's end at (6, 0) is the root of 61, about 7.8, and the same again
    // beyond it. The path must therefore be longer than about 15.1, with the slack taken off.
    EXPECT_GT(path.Length(), 2 * std::sqrt(36.0f + 25.0f) - 0.5f);
    for (const Vector3& c : path.corners) {
        // The wall's half sizes, 6 and 0.5, are grown by 0.4, so corners have to keep that
        // clearance as well as stay out of the wall.
        const bool insideWall = std::abs(c.x) < 6 + 0.4f && std::abs(c.z) < 0.5f + 0.4f;
        EXPECT_FALSE(insideWall) << c.x << ", " << c.z;
    }
    EXPECT_EQ(NavGraph::active(), &graph);
}

TEST_F(GraphTest, APathToAnUnreachableIslandIsPartial) {
    auto& graph = Level();
    NavPath path;
    // The call succeeds even though the goal cannot be reached, so callers must read the status to
    // tell a partial path from a complete one. The island starts at x = 27 and the floor ends at x
    // = 10.
    ASSERT_TRUE(graph.CalculatePath({0, 0, -5}, {30, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::PathPartial);
    // The walkable area stops about 0.5 short of the floor's edge at 10, which puts the last
    // corner near 9.5.
    EXPECT_NEAR(path.corners.back().x, 10 - 0.5f, 0.3f) << "ends at the edge nearest the island";
}

TEST_F(GraphTest, EndsOffTheGraphMakeAnInvalidPath) {
    auto& graph = Level();
    NavPath path;
    // The start lies 40 units beyond the floor's edge at z = -10. Both ends need a place on the
    // graph, and a failure leaves no corners to follow.
    EXPECT_FALSE(graph.CalculatePath({0, 0, -50}, {0, 0, 5}, path));
    EXPECT_EQ(path.status, NavPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(GraphTest, NearestPointWithinARadius) {
    auto& graph = Level();
    struct Case {
        Vector3 point;
        float radius;
        bool found;
    };
    // The walkable area ends about 0.5 from the wall's face, near z = 1. From z = 0.2 that is some
    // 0.8 away, so a radius of 0.3 misses it and 1.5 finds it. The point at x = 13 is about 3.5
    // from the walkable edge.
    const Case cases[] = {
        {{2, 0.5f, 3}, 1, true},     {{2, 2.5f, 3}, 1, false},  // too high above the floor
        {{0, 0, 0.2f}, 0.3f, false},                            // inside the wall
        {{0, 0, 0.2f}, 1.5f, true},                             // but its side is near
        {{13, 0, 0}, 1, false},                                 // beyond the edge
    };
    for (const Case& c : cases) {
        // Folds the point into one number for the failure message: {2, 0.5, 3} gives 2 + 50 +
        // 30000 = 30052. Cases that differ only in radius share a number.
        SCOPED_TRACE(c.point.x + 100 * c.point.y + 10000 * c.point.z);
        NavHit hit;
        EXPECT_EQ(graph.SamplePosition(c.point, hit, c.radius), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (c.found) {
            EXPECT_LE(hit.distance, c.radius);
        }
    }
    NavHit hit;
    ASSERT_TRUE(graph.SamplePosition({2, 0.5f, 3}, hit, 1));
    // A point above open floor must come down without sliding sideways; only the height may be
    // off, by up to 0.2.
    EXPECT_LT(Flat(hit.position, {2, 0, 3}), 1e-3f);
    EXPECT_NEAR(hit.position.y, 0, 0.2f);
}

TEST_F(GraphTest, StraightLineWalkability) {
    auto& graph = Level();
    NavHit hit;
    // Raycast returns true when something blocks the line and false when the way is clear, so a
    // true result must not be read as walkable.
    EXPECT_TRUE(graph.Raycast({0, 0, -5}, {0, 0, 5}, hit)) << "the wall is in the way";
    // The line stops where the walkable area does, about 0.5 before the wall's face at z = -0.5,
    // so near z = -1.
    EXPECT_NEAR(hit.position.z, -0.5f - 0.5f, 0.3f);
    EXPECT_FALSE(graph.Raycast({-8, 0, -5}, {-8, 0, 5}, hit)) << "past the wall's end";
}

TEST_F(GraphTest, DataThatIsNotAGraphIsRefusedAndTheGraphStays) {
    auto& graph = Level();
    // The first entry lacks the opening letters that the other two have, so a check of the letters
    // alone would let those two through.
    const std::vector<std::vector<uint8_t>> bad = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9},
        {'S', 'D', 'N', 'V', 9, 0, 0, 0},
        {'S', 'D', 'N', 'V', 1, 0, 0, 0, 1},  // truncated
    };
    for (const auto& bytes : bad) {
        EXPECT_THROW(graph.LoadGraphs(bytes), std::invalid_argument);
        EXPECT_TRUE(graph.HasGraph());
    }
    // Nothing here fails if no exception comes, but the loop above has already required one for
    // these bytes; this part looks at the message.
    try {
        graph.LoadGraphs(bad[0]);
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("not a navigation graph"), std::string::npos) << e.what();
    }
    NavPath path;
    // A query shows that the old graph still works after the refusals, which HasGraph alone would
    // not.
    EXPECT_TRUE(graph.CalculatePath({0, 0, -5}, {0, 0, 5}, path));
}

// Each header field, count and offset is checked before a tile reaches the path-finding library,
// which trusts its data (these once overflowed its buffers, divided by zero or asked for 148 GB).
TEST_F(GraphTest, HostileGraphBytesAreRefusedBeforeTheLibrarySeesThem) {
    auto& graph = Level();
    const std::vector<uint8_t> good = Bake();
    // Writes the low byte first whatever the machine's own order, so 0x7fffffff is stored as ff ff
    // ff 7f.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto putFloat = [&](std::vector<uint8_t>& b, size_t at, float f) {
        uint32_t v;
        // Copying the bits avoids reading a float through an integer pointer, which the language
        // does not allow.
        std::memcpy(&v, &f, 4);
        put32(b, at, v);
    };
    // The graph's header is 88 bytes; the first tile's size follows, then its layer header.
    constexpr size_t kMeshMaxTiles = 32, kCellSize = 52, kCacheWidth = 60, kCacheMaxTiles = 84;
    // The tile's size fills bytes 88 to 91, so the layer header begins at 92. Its width is byte 48
    // and its maxx byte 51, giving offsets 140 and 143. These follow Detour's struct layout and
    // must change with it.
    constexpr size_t kLayer = 92, kLayerWidth = kLayer + 48, kLayerMaxX = kLayer + 51;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"an 88-byte graph asking for 2^31 tiles",
         [&](auto& b) {
             // With the data cut down to the header, the refusal has to come from the capacity the
             // header claims.
             b.resize(88);
             put32(b, 8, 0);
             put32(b, kMeshMaxTiles, 0x7fffffff);
         },
         "tile capacity"},
        {"a tile cache of 2^31 tiles", [&](auto& b) { put32(b, kCacheMaxTiles, 0x7fffffff); },
         "tile cache capacity"},
        {"cells of no size", [&](auto& b) { putFloat(b, kCellSize, 0); }, "cell size"},
        {"cells of NaN size", [&](auto& b) { putFloat(b, kCellSize, std::nanf("")); }, "cell size"},
        {"tiles of no cells", [&](auto& b) { put32(b, kCacheWidth, 0); }, "tile size in cells"},
        {"a layer wider than its tile", [&](auto& b) { b[kLayerWidth] = 255; }, "not the graph's tile size"},
        {"a used part outside the layer", [&](auto& b) { b[kLayerMaxX] = 255; }, "used part"},
        {"a packed body that unpacks short",
         [&](auto& b) {
             // Reads the tile's size low byte first. The top byte is widened before the shift
             // because it could otherwise run into the sign bit of an int.
             const uint32_t size = b[88] | b[89] << 8 | b[90] << 16 | uint32_t(b[91]) << 24;
             // The packed body starts after the 56-byte layer header and the size counts both.
             // Each byte now yields three zeros, so a body of 100 bytes would unpack to 300, short
             // of what the grid needs.
             for (size_t i = kLayer + 56; i < kLayer + size; ++i) b[i] = 0x80;  // runs of three zeros
         },
         "do not unpack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a fresh copy, so no damage carries over from the case before.
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        try {
            graph.LoadGraphs(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            // Matching the message makes sure that the intended check refused the bytes and not
            // some other one that happened to fail first.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(graph.HasGraph()) << "the graph held so far stays";
    }
}

// The cells of a tile are checked as the baker makes them: connections that walk off the tile or
// one way only, and regions with more neighbours than the library's fixed lists hold, overflowed
// its buffers.
TEST_F(GraphTest, TileCellsThatWouldOverflowTheLibraryAreRefused) {
    auto& graph = Level();
    const engine::detail::NavGraphData good = engine::detail::ReadNavGraph(Bake());
    engine::detail::RunLengthCompressor packer;
    // The packed cells start after the layer header, rounded up to a multiple of four.
    const int headerSize = dtAlign4(sizeof(dtTileCacheLayerHeader));
    struct Case {
        const char* what;
        // The unpacked grid is three planes of w * d bytes, one after another: heights, areas and
        // connections. A cell's index in each is x + z * w.
        std::function<void(uint8_t* heights, uint8_t* areas, uint8_t* cons, int w, int d)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"a connection off the tile's edge",
         [](uint8_t*, uint8_t* areas, uint8_t* cons, int, int) {
             areas[0] = DT_TILECACHE_WALKABLE_AREA;
             cons[0] |= 1;  // -x from x = 0
         },
         "connects past the tile's edge"},
        {"a connection one way only",
         [](uint8_t*, uint8_t* areas, uint8_t* cons, int, int) {
             areas[0] = areas[1] = DT_TILECACHE_WALKABLE_AREA;
             // Bit 2 of cell 0 points to cell 1, whose bits are cleared. A sound pair would also
             // have bit 0 set in cell 1, pointing back.
             cons[0] = 1 << 2;  // +x, with no -x back
             cons[1] = 0;
         },
         "does not connect back"},
        {"a row under a row of alternating areas",
         [](uint8_t* heights, uint8_t* areas, uint8_t* cons, int w, int d) {
             // Equal heights and no connections leave the areas alone to divide the cells.
             std::fill(heights, heights + w * d, 0);
             std::fill(cons, cons + w * d, 0);
             for (int x = 0; x < w; ++x) {
                 // Neighbours in row 0 differ in area, so the row falls into pieces one cell wide,
                 // while row 1 is one long piece beside them all. The contacts grow with the
                 // width: at 40 cells, 20 of those pieces share the long row's area.
                 areas[x] = x % 2 ? 1 : DT_TILECACHE_WALKABLE_AREA;
                 areas[x + w] = DT_TILECACHE_WALKABLE_AREA;
             }
         },
         "more neighbours than the library keeps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::detail::NavGraphData data = good;
        auto& tile = data.tiles[0];
        dtTileCacheLayerHeader header;
        // The tile is a plain byte vector, so the header is copied out instead of being read
        // through a cast pointer.
        std::memcpy(&header, tile.data(), sizeof header);
        const int w = header.width, d = header.height, cells = w * d;
        std::vector<uint8_t> grid(size_t(cells) * 3);
        int size = 0;
        ASSERT_TRUE(dtStatusSucceed(packer.decompress(tile.data() + headerSize, int(tile.size()) - headerSize,
                                                      grid.data(), int(grid.size()), &size)));
        c.spoil(grid.data(), grid.data() + cells, grid.data() + 2 * cells, w, d);
        // The buffer is sized for the worst case of the packer; the call below sets size to the
        // bytes really used.
        std::vector<uint8_t> packed(size_t(packer.maxCompressedSize(int(grid.size()))));
        ASSERT_TRUE(dtStatusSucceed(
            packer.compress(grid.data(), int(grid.size()), packed.data(), int(packed.size()), &size)));
        // The layer header stays as baked and only the body is replaced, so a refusal can only
        // come from the changed cells. The new body may differ in length from the old one.
        tile.resize(size_t(headerSize));
        tile.insert(tile.end(), packed.begin(), packed.begin() + size);
        try {
            graph.LoadGraphs(engine::detail::WriteNavGraph(data));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(graph.HasGraph());
    }
}

TEST_F(GraphTest, LoadGraphsReplacesTheGraph) {
    Floor("Left", -20, 0, 10, 10);
    const auto left = Bake();
    // A new scene keeps the left floor out of the second bake. The floors do not overlap, so each
    // sample point belongs to just one of the two graphs.
    engine::SceneManager::CreateScene("right");
    Floor("Right", 20, 0, 10, 10);
    const auto right = Bake();
    auto& graph = Make("Navigation").AddComponent<NavGraph>();
    NavHit hit;
    graph.LoadGraphs(left);
    EXPECT_TRUE(graph.SamplePosition({-20, 0, 0}, hit, 1));
    EXPECT_FALSE(graph.SamplePosition({20, 0, 0}, hit, 1));
    graph.LoadGraphs(right);
    EXPECT_FALSE(graph.SamplePosition({-20, 0, 0}, hit, 1));
    EXPECT_TRUE(graph.SamplePosition({20, 0, 0}, hit, 1));
    // Empty data is no error: it drops the graph without throwing, unlike malformed bytes, which
    // leave the old one in place.
    graph.LoadGraphs({});
    EXPECT_FALSE(graph.HasGraph());
}

TEST_F(GraphTest, TheGraphLoadsFromItsBase64Field) {
    Floor("Floor", 0, 0, 10, 10);
    const std::string text = engine::Base64Encode(Bake());
    auto document = [](const std::string& bytes) {
        const engine::Json component = {{"type", "NavGraph"}, {"bytes", bytes}};
        return engine::Json{{"name", "Navigation"}, {"components", engine::Json::array({component})}};
    };
    const auto doc = document(text);
    // LoadGraphs is not called here; making the object from its template has to decode the field
    // and load the graph.
    auto& copy = engine::Instantiate(*engine::BuildTemplateObject(doc, "navigation.json"));
    auto* graph = copy.GetComponent<NavGraph>();
    ASSERT_TRUE(graph->HasGraph());
    NavHit hit;
    EXPECT_TRUE(graph->SamplePosition({1, 0, 1}, hit, 1));

    engine::LogCapture log;
    // The asterisk is outside the Base64 alphabet. The failure is logged rather than thrown, so
    // the object is still created, with a component that holds no graph.
    const auto broken = document("no*base64");
    auto& other = engine::Instantiate(*engine::BuildTemplateObject(broken, "broken.json"));
    EXPECT_FALSE(other.GetComponent<NavGraph>()->HasGraph());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Base64")) << "the bad text is reported when it wakes";
}

TEST_F(GraphTest, BakeRefusesEmptyGeometryAndBadSettings) {
    EXPECT_THROW(engine::BakeNavGraph({}, {}), std::invalid_argument);
    Floor("Floor", 0, 0, 10, 10);
    engine::NavBakeSettings settings;
    // Detour keeps a layer's width and height in one byte each, so 500 cells a side would not fit.
    settings.tileSize = 500;
    EXPECT_THROW(Bake(settings), std::invalid_argument);
    // Going back to the defaults before each change leaves one bad setting at a time.
    settings = {};
    settings.cellSize = 0;
    EXPECT_THROW(Bake(settings), std::invalid_argument);
    settings = {};
    settings.walkableLayers = 1 << 7;  // nothing is on it
    EXPECT_THROW(Bake(settings), std::invalid_argument);
}

TEST_F(GraphTest, ManyTilesJoinUp) {
    Floor("Floor", 0, 0, 60, 8);
    engine::NavBakeSettings settings;
    settings.tileSize = 16;  // 3.2 units: about twenty tiles along the floor
    int calls = 0, total = 0;
    auto roots = engine::SceneManager::GetActiveScene().GetRootGameObjects();
    const auto bytes =
        engine::BakeNavGraph(engine::CollectNavGeometry(roots, -1), settings, [&](int done, int all) {
            ++calls;
            total = all;
            // Progress must count up from 1 without gaps or repeats, and the last call must report
            // the total.
            EXPECT_EQ(done, calls);
        });
    EXPECT_EQ(calls, total);
    // 60 / 3.2 is 18.75, so at least 19 tiles are needed to cover the floor's length.
    EXPECT_GE(total, 19);
    auto& graph = Make("Navigation").AddComponent<NavGraph>();
    graph.LoadGraphs(bytes);
    NavPath path;
    ASSERT_TRUE(graph.CalculatePath({-28, 0, 0}, {28, 0, 0}, path));
    // Tiles that failed to link at a seam would leave the far end out of reach and the path
    // partial.
    EXPECT_EQ(path.status, NavPathStatus::PathComplete);
    // The ends are 56 units apart with nothing between them, so a longer path would mean a detour
    // at the seams.
    EXPECT_NEAR(path.Length(), 56, 0.5f);
}

}  // namespace
}  // namespace stash::testing
