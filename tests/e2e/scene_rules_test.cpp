#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/paths.h"
#include "engine/data/fields.h"
#include "tests/support/world_fixture.h"
#include "tools/levelcheck/content_checker.h"

namespace stash {
namespace {

using engine::Json;

// The audio object as shipped: the manager, a sound source, a music source, the clip library;
// switching music binds the music source.
Json AudioObject() {
    return Json::parse(R"({"id": 1, "name": "AudioManager", "components": [
        {"type": "AudioManager", "audioSourceSounds": {"ref": 2}, "audioSourceMusic": {"ref": 3},
         "switchSoundEvent": [{"target": {"ref": 3}, "method": "Play"}]},
        {"type": "AudioSource", "id": 2}, {"type": "AudioSource", "id": 3}, {"type": "SFXLibrary"}]})");
}

Json Scene(std::vector<Json> objects) {
    return Json{{"objects", Json(std::move(objects))}};
}

class SceneRulesTest : public testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Paths::SetContentDir(dir.path());
        std::filesystem::create_directories(dir.path() / "scenes");
    }
    void Write(const std::string& name, const Json& scene) {
        std::ofstream(dir.path() / "scenes" / (name + ".json")) << scene.dump(2);
    }
    testing::TempDir dir;
};

TEST_F(SceneRulesTest, SceneRulesOfListenersAudioAndButtons) {
    struct Case {
        const char* name;
        Json scene;
        const char* problem;  // a fragment of the one problem expected; nullptr for none
    };
    Json withChild = AudioObject();
    withChild["children"] = Json::array({{{"name", "Extra"}}});
    Json withMore = AudioObject();
    withMore["components"].push_back({{"type", "EventHandler"}});
    Json boundOutside = AudioObject();
    boundOutside["components"][0]["switchSoundEvent"].push_back(
        {{"target", {{"ref", 9}}}, {"method", "SetActive"}, {"arg", true}});
    Json farSource = AudioObject();
    farSource["components"][0]["audioSourceMusic"] = {{"ref", 9}};
    farSource["components"].erase(2);
    farSource["components"][0]["switchSoundEvent"] = Json::array();
    const Json other = {
        {"id", 9}, {"name", "Other"}, {"components", Json::array({{{"type", "AudioSource"}}})}};
    const Json nested = {{"name", "Holder"}, {"children", Json::array({AudioObject()})}};
    const std::vector<Case> cases = {
        {"good",
         Scene(
             {AudioObject(),
              Json::parse(
                  R"({"name": "Listener", "components": [{"type": "EventHandler", "events": ["OnWin", "OnFail"]}]})"),
              Json::parse(
                  R"({"name": "Play", "components": [{"type": "Button"}, {"type": "ButtonSound"}]})")}),
         nullptr},
        {"repeated", Scene({Json::parse(R"({"name": "Panel", "children": [{"name": "Listener",
            "components": [{"type": "EventHandler", "events": ["OnWin", "OnFail", "OnWin"]}]}]})")}),
         "Panel/Listener: an EventHandler lists the event \"OnWin\" twice"},
        {"lonesound", Scene({Json::parse(R"({"name": "Mute", "components": [{"type": "ButtonSound"}]})")}),
         "Mute: a ButtonSound without a Button"},
        {"child", Scene({withChild}), "must have no children"},
        {"more", Scene({withMore}), "also holds EventHandler"},
        {"nested", Scene({nested}), "Holder/AudioManager: the AudioManager must be on a root object"},
        {"bound", Scene({boundOutside, other}), "switchSoundEvent calls \"SetActive\" on Other"},
        {"farsource", Scene({farSource, other}), "source on Other must be on the manager's own object"},
    };
    for (const auto& c : cases) Write(c.name, c.scene);
    int checked = 0;
    const auto problems = CheckScenes(&checked);
    EXPECT_EQ(checked, int(cases.size()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> found;
        for (const auto& p : problems)
            if (p.where == std::string("scenes/") + c.name) found.push_back(p.message);
        if (!c.problem) {
            EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
        EXPECT_NE(found[0].find(c.problem), std::string::npos) << found[0];
    }
}

}  // namespace
}  // namespace stash
