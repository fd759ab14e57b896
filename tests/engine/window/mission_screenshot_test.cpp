// The game's own screenshot command on the shipped mission scene, as CI takes it.
#include <gtest/gtest.h>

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

TEST_F(MissionScreenshotTest, TheFloorFillsTheViewAndThePlayerStandsInTheMiddle) {
    TempDir data;
    const auto file = ScreenshotDir() / "mission.png";
    std::filesystem::remove(file);
    // The game closes the window system as it exits, and the libraries that unloads leave
    // allocations the leak checker cannot name; the drawing tests check the same code for leaks
    // with the libraries held open.
    const RunResult run =
        RunCommand("ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " + std::string(STASHDASH_EXE) +
                   " --scene mission --frames 30 --fixed-dt 0.02 --screenshot " + Quoted(file.string()) +
                   " --data-dir " + Quoted(data.path().string()) + " --content " + Quoted(STASH_CONTENT_DIR));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto shot = engine::Texture::LoadFromFile(file);
    EXPECT_EQ(shot->width(), 540);
    EXPECT_EQ(shot->height(), 960);

    const auto floor = engine::Resources::Load<engine::Material>("Materials/Floor");
    const auto player = engine::Resources::Load<engine::Material>("Materials/Player");
    ASSERT_TRUE(floor && player);
    int floorPixels = 0;
    for (int y = 0; y < shot->height(); ++y)
        for (int x = 0; x < shot->width(); ++x)
            if (SameHue(shot->GetPixel(x, y), floor->color())) ++floorPixels;
    EXPECT_GT(double(floorPixels) / (shot->width() * shot->height()), 0.3) << "floor pixels: " << floorPixels;

    // The camera follows the player: its figure is in the middle fifth of the picture.
    int playerPixels = 0;
    const int x0 = shot->width() * 2 / 5, x1 = shot->width() * 3 / 5;
    const int y0 = shot->height() * 2 / 5, y1 = shot->height() * 3 / 5;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (SameHue(shot->GetPixel(x, y), player->color())) ++playerPixels;
    EXPECT_GT(playerPixels, 400);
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
    // scene below has none.
    auto lightPixels = [&](int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < shot->width(); ++x)
                if (const auto c = shot->GetPixel(x, y); c.r + c.g + c.b > 1.8f) ++count;
        return count;
    };
    EXPECT_GT(lightPixels(shot->height() - 100, shot->height()), 500);
    EXPECT_EQ(lightPixels(0, shot->height() - 200), 0);
}

}  // namespace
}  // namespace stash::testing
