#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/paths.h"
#include "engine/data/fields.h"
#include "tests/support/world_fixture.h"
#include "tools/levelcheck/content_checker.h"

namespace stash {
namespace {

using engine::Json;
using Strings = std::vector<std::string>;

// Level templates written into a content folder of their own, each with one figure "Player".
class FigureCheckTest : public testing::WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Paths::SetContentDir(dir.path());
        Write("Anim/Figure", R"({"type": "AnimatorController",
          "parameters": [{"name": "Move", "type": "Bool"}, {"name": "MoveSpeed", "type": "Float"},
                         {"name": "Fall", "type": "Trigger"}],
          "clips": [{"name": "Idle"}, {"name": "FallFlat", "length": 1.2}],
          "layers": [{"states": [{"name": "Idle", "clip": "Idle"}, {"name": "FallFlat", "clip": "FallFlat"}],
                      "anyStateTransitions": [{"to": "FallFlat", "conditions": [{"parameter": "Fall"}]}]}]})");
        Write("Anim/Walker", R"({"type": "AnimatorController",
          "parameters": [{"name": "Move", "type": "Bool"}, {"name": "MoveSpeed", "type": "Int"}],
          "clips": [{"name": "Idle"}], "layers": [{"states": [{"name": "Idle", "clip": "Idle"}]}]})");
        Write("Anim/Renamed", R"({"type": "AnimatorOverrideController", "controller": "Anim/Figure",
          "overrides": [{"original": "FallFlat", "clip": {"name": "Tumble", "length": 2}}]})");
    }
    void Write(const std::string& resource, const std::string& text) {
        const auto file = dir.path() / "Resources" / (resource + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // The figure's problems found by the checker in a level holding it.
    Strings Problems(const Json& figure) {
        const std::string path = "Levels/Case" + std::to_string(++written);
        Write(path, Json{{"name", "Level"}, {"components", Json::array({{{"type", "Level"}}})}, {"children", {figure}}}.dump());
        Strings found;
        for (const auto& p : CheckMissionLevel(path))
            if (p.message.starts_with("Player: ")) found.push_back(p.message.substr(8));
        return found;
    }
    testing::TempDir dir;
    int written = 0;
};

Json Body(const Json& animator) {
    return {{"name", "Body"}, {"components", animator.is_null() ? Json::array() : Json::array({animator})}};
}
Json Hand(bool active = true) {
    return {{"name", "Hand"}, {"active", active}, {"components", Json::array({{{"type", "Holder"}, {"character", {{"ref", 1}}}}})}};
}
Json Player(Json children, bool withCharacter = true) {
    Json components = Json::array({{{"type", "JoystickMover"}}});
    if (withCharacter) components.push_back({{"type", "Character"}, {"id", 1}, {"controlType", "player"}});
    return {{"name", "Player"}, {"components", components}, {"children", children}};
}
Json AnimatorWith(const char* controller) { return {{"type", "Animator"}, {"controller", controller}}; }

TEST_F(FigureCheckTest, AFigureNeedsAHolderAndAnAnimatorThatCanWalkAndFall) {
    const std::string walker = "the Character's animation controller Anim/Walker ";
    const std::string renamed = "the Character's animation controller Anim/Renamed ";
    const struct {
        const char* what;
        Json figure;
        Strings problems;
    } cases[] = {
        {"complete", Player({Body(AnimatorWith("Anim/Figure")), Hand()}), {}},
        {"no holder", Player({Body(AnimatorWith("Anim/Figure"))}), {"a Character without a Holder below it"}},
        {"its holder hidden", Player({Body(AnimatorWith("Anim/Figure")), Hand(false)}),
         {"a Character without a Holder below it"}},
        {"no animator", Player({Body(nullptr), Hand()}), {"a Character without an animation controller below it"}},
        {"an animator without a controller", Player({Body({{"type", "Animator"}}), Hand()}),
         {"a Character whose animator has no controller"}},
        {"a controller that cannot fall", Player({Body(AnimatorWith("Anim/Walker")), Hand()}),
         {walker + "has no float parameter \"MoveSpeed\"", walker + "has no trigger parameter \"Fall\"",
          walker + "has no clip \"FallFlat\"", walker + "enters no state \"FallFlat\" playing that clip on \"Fall\" from any state"}},
        {"an override set renaming the fall", Player({Body(AnimatorWith("Anim/Renamed")), Hand()}),
         {renamed + "has no clip \"FallFlat\"", renamed + "enters no state \"FallFlat\" playing that clip on \"Fall\" from any state"}},
        {"a player's mover without a Character", Player({Body(AnimatorWith("Anim/Figure"))}, false),
         {"the player's mover has no Character beside it"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Problems(c.figure), c.problems);
    }
}

}  // namespace
}  // namespace stash
