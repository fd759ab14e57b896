/*
 * Checks how layers get their names, how masks travel to and from JSON, and how the layer matrix
 * decides what collides. Names, gravity and ignored pairs are read from ProjectSettings.json in
 * the content directory when a World is built, so the settings tests write that file, point Paths
 * at its directory and replace the fixture's world. The collision tests drop spheres on a floor
 * and judge the filtering by the height they end at.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/project_settings.h"
#include "engine/physics/layer_mask.h"
#include "physics_fixture.h"

namespace stash::testing {
namespace {

using engine::LayerMask;
using engine::Physics;

class LayerTest : public PhysicsTest {};

TEST_F(LayerTest, NamesAndMasksComeFromTheProjectSettings) {
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
    EXPECT_EQ(LayerMask::NameToLayer("Nowhere"), -1);
    EXPECT_EQ(LayerMask::LayerToName(2), "Ignore Raycast");
    EXPECT_EQ(LayerMask::LayerToName(31), "");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // An unknown name adds no bit here: layers 0 and 4 give 1 + 16 = 17.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Water", "Nowhere"}), (1 << 0) | (1 << 4));
    EXPECT_TRUE(LayerMask(LayerMask::Everything).Contains(31));
    EXPECT_FALSE(LayerMask(1 << 3).Contains(2));
}

TEST_F(LayerTest, MasksReadFromNamesOrIntegersAndWriteBack) {
    struct Case {
        const char* json;
        int32_t expected;
    };
    // 4294967295 is 2^32 - 1, whose 32 bits are those of -1, so it reads as every layer. An empty
    // list is 0, no layer at all.
    const Case cases[] = {
        {R"(["Default", "Water"])", 17}, {"12", 12}, {"-1", -1}, {"[]", 0}, {"4294967295", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::LoadContext ctx;
        ctx.file = "test.json";
        LayerMask mask;
        engine::ValueIO<LayerMask>::Read(engine::Json::parse(c.json), mask, "/mask", ctx);
        EXPECT_EQ(mask.value, c.expected);
    }
    // A lone name outside a list is refused, and so is a number inside one. An unknown name throws
    // here, although GetMask skips it.
    const char* bad[] = {R"(["Nowhere"])", R"("Water")", "[3]"};
    for (const char* json : bad) {
        SCOPED_TRACE(json);
        engine::LoadContext ctx;
        ctx.file = "test.json";
        LayerMask mask;
        EXPECT_THROW(engine::ValueIO<LayerMask>::Read(engine::Json::parse(json), mask, "/mask", ctx),
                     engine::DataError);
    }
    engine::SaveContext save;
    engine::Json out;
    engine::ValueIO<LayerMask>::Write(out, LayerMask(17), save);
    EXPECT_EQ(out, engine::Json::parse(R"(["Default", "Water"])"));
    // Searches down from 31 for a layer without a name. The mask written next joins it with layer
    // 0, which has one: a single unnamed bit turns the whole mask into an integer.
    int unnamed = 31;
    while (unnamed > 0 && !LayerMask::LayerToName(unnamed).empty()) --unnamed;
    engine::ValueIO<LayerMask>::Write(out, LayerMask(1 | 1 << unnamed), save);
    EXPECT_EQ(out, 1 | 1 << unnamed) << "a layer without a name is written as the integer";
}

TEST_F(LayerTest, TheMatrixFiltersCollisions) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& ghost = Sphere("Ghost", {0, 1, 0}, 0.5f);
    ghost.setLayer(4);
    Body(ghost);
    auto& solid = Sphere("Solid", {3, 1, 0}, 0.5f);
    Body(solid);
    // The pair is set as (0, 4) and read back as (4, 0), so the matrix is symmetric. The solid
    // sphere stays on layer 0 and comes to rest at its radius, 0.5.
    Physics::IgnoreLayerCollision(0, 4);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 0));
    Steps(60);
    EXPECT_LT(ghost.transform().position().y, -2) << "fell through the floor";
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.05f);
    EXPECT_THROW(Physics::IgnoreLayerCollision(0, 32), std::out_of_range);
}

TEST_F(LayerTest, ChangingALayerAtRunTimeRefreshesFiltering) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto& ball = Sphere("Ball", {0, 0.5f, 0}, 0.5f);
    Body(ball);
    Steps(20);
    ASSERT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
    Physics::IgnoreLayerCollision(0, 6);
    // The ball already rests on the floor, so the standing contact has to end when the layer
    // changes. 30 steps of 0.02 s are 0.6 s of fall, about 1.8 down from 0.5, which clears -1.
    ball.setLayer(6);
    Steps(30);
    EXPECT_LT(ball.transform().position().y, -1) << "it no longer meets the floor";
}

TEST_F(LayerTest, SettingsSectionIsRead) {
    TempDir dir;
    {
        // The inner block closes the stream, so the text is in the file before the World reads it.
        std::ofstream out(dir.path() / "ProjectSettings.json");
        out << R"({"layers": {"0": "Default", "9": "Obstacle", "11": "Holding"},
                   "physics": {"gravity": [0, -15, 0], "queriesHitTriggers": false,
                               "ignoreCollisions": [["Obstacle", "Holding"], [11, 11]]}})";
    }
    // The old world goes first; assigning the new one directly would construct it while the old
    // one still lived.
    world.reset();
    engine::Paths::SetContentDir(dir.path());
    world = std::make_unique<engine::World>();
    EXPECT_EQ(Physics::gravity(), engine::Vector3(0, -15, 0));
    EXPECT_FALSE(Physics::queriesHitTriggers());
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 11));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(11, 11));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 9));
    EXPECT_EQ(LayerMask::NameToLayer("Obstacle"), 9);
}

TEST_F(LayerTest, ABadSettingsSectionIsReportedAndDefaultsHold) {
    struct Case {
        const char* section;
        const char* error;
    };
    const Case cases[] = {
        {R"({"ignoreCollisions": [["Nowhere", 1]]})", "Nowhere"},
        // These once gave an infinite pull without a word, or an error naming no place.
        {R"({"gravity": [0, -1e39, 0]})", "/physics/gravity/1: expected a number within a float's range"},
        {R"({"gravity": [0, "down", 0]})", "/physics/gravity/1: expected a number"},
        {R"({"queriesHitTriggers": "yes"})", "/physics/queriesHitTriggers: expected true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        TempDir dir;
        std::ofstream(dir.path() / "ProjectSettings.json") << R"({"physics": )" << c.section << "}";
        world.reset();
        engine::Paths::SetContentDir(dir.path());
        // The capture must exist before the World, since the error is logged while the World is
        // being built.
        engine::LogCapture log;
        world = std::make_unique<engine::World>();
        // Gravity keeps its default whichever key is bad. A float ends near 3.4e38, so -1e39 does
        // not fit.
        EXPECT_EQ(Physics::gravity(), engine::Vector3(0, -9.81f, 0));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
    }
}

}  // namespace
}  // namespace stash::testing
