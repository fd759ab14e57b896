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

}  // namespace
}  // namespace stash::testing
