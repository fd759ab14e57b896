// The crowd's capacity comes from the project settings; agents beyond it wait, quietly after one
// warning each, and are placed as soon as an agent leaves.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "nav_fixture.h"

namespace stash::testing {
namespace {

// Rebuilds the world with a chosen settings file, then counts how many of a row of agents found a
// place on the graph.
class CrowdTest : public NavTest {
  protected:
    void Settings(const std::string& json) {
        {
            // The inner block closes the stream, so the text is on disk before the new world is
            // made.
            std::ofstream out(dir.path() / "ProjectSettings.json");
            out << json;
        }
        // The old world goes first, and the content directory is set before the new one is built,
        // so it finds this file.
        world.reset();
        engine::Paths::SetContentDir(dir.path());
        world = std::make_unique<engine::World>();
        Floor("Floor", 0, 0, 20, 20);
        BakeGraph();
    }
    // Agents stand 2 units apart from x = -6, so five reach x = 2 and all are over the floor.
    std::vector<engine::NavAgent*> Agents(int count) {
        std::vector<engine::NavAgent*> out;
        for (int i = 0; i < count; ++i)
            out.push_back(&Agent("Agent" + std::to_string(i), {static_cast<float>(i) * 2 - 6, 0, 0}));
        return out;
    }
    static int Placed(const std::vector<engine::NavAgent*>& agents) {
        int n = 0;
        for (auto* a : agents) n += a->IsOnNavMesh() ? 1 : 0;
        return n;
    }
    TempDir dir;
};

TEST_F(CrowdTest, AgentsBeyondTheCapacityWarnOnceAndArePlacedWhenThereIsRoom) {
    Settings(R"({"navigation": {"crowdCapacity": 3}})");
    engine::LogCapture log;
    auto agents = Agents(5);
    // Ten ticks separate one warning per agent from one per tick, which would give 20.
    Tick(10);
    EXPECT_EQ(Placed(agents), 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"Agent3\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"Agent4\""));

    engine::DestroyImmediate(agents[0]->gameObject());
    // The destroyed agent's pointer must go before Placed reads the list again. Agent3 moves to
    // index 2.
    agents.erase(agents.begin());
    Tick();
    EXPECT_EQ(Placed(agents), 3);
    EXPECT_TRUE(agents[2]->IsOnNavMesh());  // the first to wait goes first
    Tick(10);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
}

TEST_F(CrowdTest, ABadCapacityIsReportedAndTheDefaultHolds) {
    for (const char* json : {R"({"navigation": {"crowdCapacity": 0}})",
                             R"({"navigation": {"crowdCapacity": "many"}})", R"({"navigation": 3})"}) {
        SCOPED_TRACE(json);
        // Capturing starts before Settings so that errors logged while the world is built count
        // too.
        engine::LogCapture log;
        Settings(json);
        auto agents = Agents(4);
        Tick();
        EXPECT_EQ(Placed(agents), 4);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "crowdCapacity"));
    }
}

}  // namespace
}  // namespace stash::testing
