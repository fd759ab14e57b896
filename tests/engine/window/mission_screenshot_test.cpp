// The game's own screenshot command on the shipped mission scene, as CI takes it.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/data/resources.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "tests/engine/window/drawing_support.h"
#include "tests/engine/window/run_support.h"

namespace stash::testing {
namespace {

// The colour a material shows under white light: its tint times its texture's mean colour.
Color SurfaceColor(const engine::Material& material) {
    const std::string tint = material.mainColorProperty();
    Color c = material.HasColor(tint) ? material.GetColor(tint) : Color::white;
    if (const auto texture = material.mainTexture(); texture && texture->HasPixels()) {
        Vector3 sum(0.0f);
        const auto pixels = texture->GetPixels();
        for (const Color& p : pixels) sum += Vector3(p.r, p.g, p.b);
        sum /= float(pixels.size());
        c = Color(c.r * sum.x, c.g * sum.y, c.b * sum.z, c.a);
    }
    return c;
}

class MissionScreenshotTest : public WorldTest {
  protected:
    void SetUp() override {
        if (!VirtualDisplay::Ensure()) GTEST_SKIP() << "no display, and no Xvfb to start one";
        WorldTest::SetUp();
    }
    // The game's screenshot of a mission level on the default screen, after 30 frames.
    std::shared_ptr<engine::Texture> Shoot(int level, const std::string& name) {
        TempDir data;
        std::ofstream(data.path() / "prefs.json")
            << R"({"version": 1, "ints": {"LevelIndex": )" << level << R"(}, "strings": {}})";
        const auto file = ScreenshotDir() / name;
        std::filesystem::remove(file);
        // The game closes the window system as it exits, and the libraries that unloads leave
        // allocations the leak checker cannot name; the drawing tests check the same code for
        // leaks with the libraries held open.
        const RunResult run = RunCommand(
            "ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" " + std::string(STASHDASH_EXE) +
            " --scene mission --frames 30 --fixed-dt 0.02 --screenshot " + Quoted(file.string()) +
            " --data-dir " + Quoted(data.path().string()) + " --content " + Quoted(STASH_CONTENT_DIR));
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("Load level index = " + std::to_string(level)), std::string::npos)
            << run.output;
        if (run.exitCode != 0) return nullptr;
        return engine::Texture::LoadFromFile(file);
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
        const auto shot = Shoot(level, "mission-level" + std::to_string(level) + ".png");
        ASSERT_TRUE(shot);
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
        const Color wallColor = SurfaceColor(*wall), floorColor = SurfaceColor(*floor);
        EXPECT_GT(count(wallColor, 0, 4, 0, h), 20) << "the west wall reaches the left edge";
        EXPECT_GT(count(wallColor, w - 4, w, 0, h), 20) << "the east wall reaches the right edge";
        // The walls enclose the room (the grey floor is told apart from the white letters by
        // being inside them).
        EXPECT_EQ(count(wallColor, 0, w, 0, 85), 0) << "a wall under the step and level texts";
        EXPECT_EQ(count(wallColor, 0, w, 665, h), 0) << "a wall under the stick";
        EXPECT_GT(count(floorColor, 0, w, 85, 665), w * h / 5);
        EXPECT_GT(count(player->color(), 0, w, 85, 665), 100) << "the player's figure is in view";
    }
}

// The light comes from the south-east, 50 degrees up: the 2-unit south wall of the first level
// shades the floor up to about 1.45 units north of it.
TEST_F(MissionScreenshotTest, TheFloorInAWallsBakedShadowIsDarkerThanOpenFloor) {
    const auto shot = Shoot(1, "mission-level1-shadow.png");
    ASSERT_TRUE(shot);
    engine::Screen::SetResolution(shot->width(), shot->height());
    const auto level = engine::Resources::Load<engine::Prefab>("Levels/Level1 Variant");
    ASSERT_TRUE(level);
    // The level's one camera, at the foot of its rig.
    const engine::Camera* camera = level->root().GetComponentInChildren<engine::Camera>(true);
    ASSERT_NE(camera, nullptr);
    // The mean brightness of the 7 x 7 pixels around where a floor point shows.
    auto brightness = [&](const Vector3& world) {
        const Vector3 at = camera->WorldToScreenPoint(world);
        float sum = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const Color c = shot->GetPixel(int(at.x) + dx, int(at.y) + dy);
                sum += (c.r + c.g + c.b) / 3.0f;
            }
        return sum / 49.0f;
    };
    // The south wall's inner face is at z = -7, and from the camera it hides the floor next to it;
    // the figure starts at x = 0.
    const Vector3 inShadow(-4.0f, 0.0f, -5.8f), inLight(-4.0f, 0.0f, -4.5f);
    ASSERT_GT(camera->WorldToScreenPoint(inShadow).y, camera->WorldToScreenPoint({-4.0f, 2.0f, -7.0f}).y + 4)
        << "the shaded point shows above the wall's top";
    const float shaded = brightness(inShadow), open = brightness(inLight);
    EXPECT_LT(shaded, open * 0.7f) << "shaded " << shaded << ", open " << open;
    EXPECT_GT(shaded, 0.1f) << "the ambient light still reaches it";
    engine::Screen::Reset();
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
