// The game's own screenshot command on the shipped mission scene, as CI takes it.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/data/resources.h"
#include "engine/render/material.h"
#include "tests/engine/window/drawing_support.h"
#include "tests/engine/window/run_support.h"

namespace stash::testing {
namespace {

class MissionScreenshotTest : public WorldTest {
  protected:
    void SetUp() override {
        if (!VirtualDisplay::Ensure()) GTEST_SKIP() << "no display, and no Xvfb to start one";
        WorldTest::SetUp();
    }
};

// Every shipped level on the default screen: the room fills the width, whole, in the rows between
// the texts at the top and the stick's circle at the bottom.
TEST_F(MissionScreenshotTest, EveryLevelShowsWholeBetweenTheInterfaceElements) {
    const auto floor = engine::Resources::Load<engine::Material>("Materials/Floor");
    const auto wall = engine::Resources::Load<engine::Material>("Materials/Wall");
    const auto player = engine::Resources::Load<engine::Material>("Materials/Player");
    ASSERT_TRUE(floor && wall && player);
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        TempDir data;
        std::ofstream(data.path() / "prefs.json")
            << R"({"version": 1, "ints": {"LevelIndex": )" << level << R"(}, "strings": {}})";
        const auto file = ScreenshotDir() / ("mission-level" + std::to_string(level) + ".png");
        std::filesystem::remove(file);
        // The game closes the window system as it exits, and the libraries that unloads leave
        // allocations the leak checker cannot name; the drawing tests check the same code for
        // leaks with the libraries held open.
        const RunResult run = RunCommand(
            "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " + std::string(STASHDASH_EXE) +
            " --scene mission --frames 30 --fixed-dt 0.02 --screenshot " + Quoted(file.string()) +
            " --data-dir " + Quoted(data.path().string()) + " --content " + Quoted(STASH_CONTENT_DIR));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_NE(run.output.find("Load level index = " + std::to_string(level)), std::string::npos)
            << run.output;
        const auto shot = engine::Texture::LoadFromFile(file);
        ASSERT_EQ(shot->width(), 540);
        ASSERT_EQ(shot->height(), 960);

        // Rows counted from the top; the texture counts them from the bottom.
        auto count = [&](const engine::Color& color, int x0, int x1, int row0, int row1) {
            int n = 0;
            for (int row = row0; row < row1; ++row)
                for (int x = x0; x < x1; ++x)
                    if (SameHue(shot->GetPixel(x, shot->height() - 1 - row), color)) ++n;
            return n;
        };
        const int w = shot->width(), h = shot->height();
        EXPECT_GT(count(wall->color(), 0, 4, 0, h), 20) << "the west wall reaches the left edge";
        EXPECT_GT(count(wall->color(), w - 4, w, 0, h), 20) << "the east wall reaches the right edge";
        // The walls enclose the room (the grey floor is told apart from the white letters by
        // being inside them).
        EXPECT_EQ(count(wall->color(), 0, w, 0, 85), 0) << "a wall under the step and level texts";
        EXPECT_EQ(count(wall->color(), 0, w, 665, h), 0) << "a wall under the stick";
        EXPECT_GT(count(floor->color(), 0, w, 85, 665), w * h / 5);
        EXPECT_GT(count(player->color(), 0, w, 85, 665), 100) << "the player's figure is in view";
    }
}

TEST_F(MissionScreenshotTest, AStartWithoutTheLevelShowsWhyOnScreenAndExitsWithOne) {
    TempDir data, content;
    std::filesystem::copy(STASH_CONTENT_DIR, content.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(content.path() / "Resources/Levels/Level1 Variant.json");
    const auto file = ScreenshotDir() / "mission-without-level.png";
    std::filesystem::remove(file);
    const RunResult run =
        RunCommand("ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " + std::string(STASHDASH_EXE) +
                   " --frames 10 --fixed-dt 0.02 --screenshot " + Quoted(file.string()) + " --data-dir " +
                   Quoted(data.path().string()) + " --content " + Quoted(content.path().string()));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const auto shot = engine::Texture::LoadFromFile(file);
    ASSERT_TRUE(shot);
    // The notice's light letters at the top (textures count rows from the bottom); the empty
    // scene below the notice and the purchase buttons has none.
    auto lightPixels = [&](int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < shot->width(); ++x)
                if (const auto c = shot->GetPixel(x, y); c.r + c.g + c.b > 1.8f) ++count;
        return count;
    };
    EXPECT_GT(lightPixels(shot->height() - 100, shot->height()), 500);
    EXPECT_EQ(lightPixels(0, shot->height() - 300), 0);
}

}  // namespace
}  // namespace stash::testing
