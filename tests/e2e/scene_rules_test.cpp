/*
 * Writes small scenes, run levels, resources and settings into a temporary content folder and runs
 * the content checker over them. Most tests pair a sound document, which must raise no problem,
 * with copies spoiled in one place, whose message must contain a given fragment. The builder
 * functions return Json that the cases alter by index or field name, so the order of objects,
 * children and components in them matters, as do the ids their references use. Scenes go through
 * ExpectProblems, and run levels through CheckRunLevel, mostly by way of ExpectRunLevelProblem.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/base64.h"
#include "engine/core/paths.h"
#include "engine/data/fields.h"
#include "engine/nav/nav_bake.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/png_writer.h"
#include "engine/scene/world.h"
#include "tests/support/world_fixture.h"
#include "tools/levelcheck/content_checker.h"

namespace stash {
namespace {

using engine::Json;

// The audio object as shipped: the manager, a sound source, a music source, the clip library;
// switching music binds the music source.
Json AudioObject() {
    // The tests alter this object by position: components[0] is the manager, [1] the source for
    // sounds, [2] the one for music. Keep that order, or the edits in the audio test hit another
    // component.
    return Json::parse(R"({"id": 1, "name": "AudioManager", "components": [
        {"type": "AudioManager", "audioSourceSounds": {"ref": 2}, "audioSourceMusic": {"ref": 3},
         "switchSoundEvent": [{"target": {"ref": 3}, "method": "Play"}]},
        {"type": "AudioSource", "id": 2}, {"type": "AudioSource", "id": 3}, {"type": "SFXLibrary"}]})");
}

// The root objects keep the order given here, and load errors count by it: the first root's fields
// are reported under /objects/0, the second's under /objects/1.
Json Scene(std::vector<Json> objects) {
    return Json{{"objects", Json(std::move(objects))}};
}

// The name doubles as the scene's file name and as the failure trace, so it must be unique within
// a table: two cases of one name would write one file, and the count of checked scenes would fall
// short. Some names also choose rules, as "mission" and "run" do for the no-ads product.
struct SceneCase {
    const char* name;
    Json scene;
    const char* problem;  // a fragment of the one problem expected; nullptr for none
};

// Gives each test a content folder of its own with an empty scenes directory. Tests add the
// resources or settings they need before they call the checker.
class SceneRulesTest : public testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        // From here on content is read from the temporary folder, so a shipped asset that a case
        // needs has to be copied in from STASH_CONTENT_DIR first, as the figure animator and the
        // step sound are.
        engine::Paths::SetContentDir(dir.path());
        std::filesystem::create_directories(dir.path() / "scenes");
    }
    void Write(const std::string& name, const Json& scene) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before the checker opens it.
        std::ofstream(dir.path() / "scenes" / (name + ".json")) << scene.dump(2);
    }
    // Writes every case's scene, checks them all and compares each scene's problems, leaving out
    // those containing `ignored`.
    void ExpectProblems(const std::vector<SceneCase>& cases, const char* ignored = nullptr) {
        // All scenes are written first and checked in one go. A second call in the same test with
        // other names would find the earlier scenes still in the folder and fail on the count
        // below.
        for (const auto& c : cases) Write(c.name, c.scene);
        int checked = 0;
        const auto problems = CheckScenes(&checked);
        // Guards the cases that expect nothing: a scene the checker passed over would have no
        // problems either and would look sound.
        EXPECT_EQ(checked, int(cases.size()));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<std::string> found;
            // A problem belongs to a case when its place is exactly "scenes/" and the case's name,
            // without ".json". Problems reported for other places are not compared here.
            for (const auto& p : problems)
                if (p.where == std::string("scenes/") + c.name &&
                    (!ignored || p.message.find(ignored) == std::string::npos))
                    found.push_back(p.message);
            if (!c.problem) {
                EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
                continue;
            }
            // Exactly one problem is asked for, so a spoiled scene must break a single rule and
            // nothing beside it. A wrong count leaves this function at once, because the next line
            // reads found[0]; the cases after it are then not compared.
            ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
            EXPECT_NE(found[0].find(c.problem), std::string::npos) << found[0];
        }
    }
    testing::TempDir dir;
};

TEST_F(SceneRulesTest, SceneRulesOfListenersAudioAndButtons) {
    // Each variant starts from a fresh copy of the shipped object and breaks one rule, so the
    // builder's result is never shared between them.
    Json withChild = AudioObject();
    withChild["children"] = Json::array({{{"name", "Extra"}}});
    Json withMore = AudioObject();
    withMore["components"].push_back({{"type", "EventHandler"}});
    // The added call targets id 9, which belongs to the object "Other". The case puts that object
    // into the scene too, so the reference resolves and the rule on outside targets is what
    // reports it.
    Json boundOutside = AudioObject();
    boundOutside["components"][0]["switchSoundEvent"].push_back(
        {{"target", {{"ref", 9}}}, {"method", "SetActive"}, {"arg", true}});
    Json farSource = AudioObject();
    farSource["components"][0]["audioSourceMusic"] = {{"ref", 9}};
    // Removes the object's own music source, id 3, now that the manager points at id 9 instead.
    farSource["components"].erase(2);
    // The shipped binding calls Play on id 3, which has just been erased. Left in place it would
    // be a dangling reference, and the scene would fail to load before the rule on far sources
    // could be tried.
    farSource["components"][0]["switchSoundEvent"] = Json::array();
    const Json other = {
        {"id", 9}, {"name", "Other"}, {"components", Json::array({{{"type", "AudioSource"}}})}};
    const Json nested = {{"name", "Holder"}, {"children", Json::array({AudioObject()})}};
    // In "repeated" the second "OnWin" stands at index 2 with "OnFail" between the two, so a
    // comparison of neighbours alone would miss it. The messages name an object by its path from
    // the root, such as Panel/Listener.
    ExpectProblems({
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
    });
}

// A label "Level Text" as the mission scene ships it, with one field changed.
Json Label(const char* field, Json value) {
    // The FormattedText is components[1], after the Text it fills, which is why errors in its
    // fields are reported under /objects/0/components/1. Its one value, "1", fits the one
    // placeholder {0}.
    Json label = Json::parse(R"({"name": "Level Text", "components": [{"type": "Text", "id": 1},
        {"type": "FormattedText", "text": {"ref": 1}, "format": "Level {0}", "values": ["1"]}]})");
    // Assigning also adds a field that was not there. That is how the case with "formats" gets its
    // unknown field while the right "format" stays in place.
    if (field) label["components"][1][field] = std::move(value);
    return label;
}
Json Tutorial(const char* field, Json value) {
    // Both arrow ends point at the same child, which is enough here: the rule asked about is that
    // each of them is set.
    Json tutorial = Json::parse(R"({"name": "Tutorial", "children": [{"id": 5, "name": "Arrow"}],
        "components": [{"type": "GamePlayTutorial", "arrowFrom": {"ref": 5}, "arrowTo": {"ref": 5}}]})");
    // A null value keeps the field but leaves its reference empty. The "noarrow" case does this to
    // arrowTo, and it is reported as a tutorial without arrowTo, not as a document that fails to
    // load.
    if (field) tutorial["components"][0][field] = std::move(value);
    return tutorial;
}
// Builds an object with a single component and names it after that component's type, so its
// messages begin with the type, as in "FadePanel: a FadePanel without an animator clip". Without a
// field the component has nothing but its type.
Json One(const char* type, const char* field, Json value) {
    Json component = {{"type", type}};
    if (field) component[field] = std::move(value);
    return {{"name", type}, {"components", Json::array({component})}};
}

TEST_F(SceneRulesTest, LabelsTutorialsLibrariesAndPanelsAreCompleteAndWellFormed) {
    // The label holds one value, so "Level {0} of {1}" has nothing to put at index 1, and "Level
    // {0" opens a placeholder that is not closed. The first problems come from rules on loaded
    // scenes, the later ones from loading itself, which is why those name a path into the document
    // instead of an object.
    ExpectProblems({
        {"shipped", Scene({Label(nullptr, {}), Tutorial(nullptr, {}), One("GameOverPanel", nullptr, {})}),
         nullptr},
        {"novalues", Scene({Label("values", Json::array())}),
         "Level Text: a FormattedText with an empty values list"},
        {"toofew", Scene({Label("format", "Level {0} of {1}")}),
         "Level Text: a FormattedText whose format \"Level {0} of {1}\" fails with its own values"},
        {"unbalanced", Scene({Label("format", "Level {0")}), "whose format \"Level {0\" fails"},
        {"noarrow", Scene({Tutorial("arrowTo", nullptr)}), "Tutorial: a GamePlayTutorial without arrowTo"},
        // Bad documents fail to load, naming the file and the path inside it.
        {"labelfield", Scene({Label("formats", "{0}")}),
         "labelfield.json: /objects/0/components/1/formats: unknown field"},
        {"labeldangling", Scene({Label("text", {{"ref", 99}})}),
         "/objects/0/components/1/text: dangling reference"},
        {"tutorialvalue", Scene({Tutorial("onGetObject", "SetActive")}),
         "/objects/0/components/0/onGetObject: expected"},
        {"tutorialdangling", Scene({Tutorial("arrowFrom", {{"ref", 98}})}),
         "/objects/0/components/0/arrowFrom: dangling reference"},
        {"libraryvalue", Scene({One("Library", "character", 3)}),
         "/objects/0/components/0/character: expected"},
        {"libraryfield", Scene({One("Library", "figure", {{"ref", 1}})}),
         "/objects/0/components/0/figure: unknown field"},
        {"panelfield", Scene({One("GameOverPanel", "title", "Game over")}),
         "/objects/0/components/0/title: unknown field"},
    });
}

// The start-up component fails off the root, so analytics would never start.
TEST_F(SceneRulesTest, TheAnalyticsStartUpComponentSitsOnARootObject) {
    // The same component is used twice, on a root and one level down, so the place alone decides
    // between the two cases. The root case also has an AnalyticsEventHandler on a second root,
    // which must raise nothing.
    const Json startUp = One("SaltmarshBehaviour", nullptr, {});
    ExpectProblems({
        {"root", Scene({startUp, One("AnalyticsEventHandler", nullptr, {})}), nullptr},
        {"nested", Scene({{{"name", "Services"}, {"children", Json::array({startUp})}}}),
         "Services/SaltmarshBehaviour: a SaltmarshBehaviour must sit on a root object"},
    });
}

// A purchase controller over the given products ({name, kind}), with its log on or off.
Json Purchases(std::vector<std::pair<const char*, const char*>> products, bool log = false) {
    Json objects = Json::array();
    Json refs = Json::array();
    // Products are numbered from 10 in the order given: two of them get ids 10 and 11, and the
    // controller's list refers to 10 and 11 in that order.
    int id = 10;
    for (const auto& [name, kind] : products) {
        objects.push_back(
            {{"name", name},
             {"components", {{{"type", "IAP"}, {"id", id}, {"iapName", name}, {"productType", kind}}}}});
        // The id moves on only here, after the object above has used it, so a product and its
        // reference share one number. Raising it earlier would leave each reference pointing at
        // the next product.
        refs.push_back({{"ref", id++}});
    }
    // The controller is a sibling of its products under "Shop", hence the path Shop/IAPController
    // in the messages.
    objects.push_back({{"name", "IAPController"},
                       {"components", {{{"type", "IAPController"}, {"iaps", refs}, {"log", log}}}}});
    return {{"name", "Shop"}, {"children", objects}};
}

// The mission and run scenes restore a payer's no-ads state, so they must sell it.
TEST_F(SceneRulesTest, PlayedScenesSellTheNoAdsProductOnceWithTheLogOff) {
    // The scene's name decides whether the no-ads product is required: the shop that sells only
    // gems is refused as "run" and accepted as "other". The "twice" and "logged" cases use names
    // outside that rule, so the duplicate or the log is the one problem each has.
    ExpectProblems({
        {"mission", Scene({Purchases({{"noads", "NonConsumable"}, {"gems", "Consumable"}})}), nullptr},
        {"run", Scene({Purchases({{"gems", "Consumable"}})}), "sells no no-ads product"},
        {"other", Scene({Purchases({{"gems", "Consumable"}})}), nullptr},
        {"twice", Scene({Purchases({{"gems", "Consumable"}, {"gems", "Consumable"}})}),
         "Shop/IAPController: the iapName \"gems\" is listed twice"},
        {"logged", Scene({Purchases({{"gems", "Consumable"}}, true)}),
         "Shop/IAPController: an IAPController with log on"},
    });
}

// Shipped settings may hold the shape of each key, never a value.
TEST_F(SceneRulesTest, ShippedAnalyticsSettingsHoldNoKey) {
    // Put where a key would be. It is distinctive, so the last check of the loop can tell whether
    // a message repeats the value it complains about.
    const std::string marker = "SecretMarker1234";
    // Writes both files for a case, the settings record under Resources and the example under
    // settings. Both are replaced every time, so nothing of the case before remains.
    const auto write = [&](const std::string& record, const std::string& example) {
        std::filesystem::create_directories(dir.path() / "Resources" / "Saltmarsh");
        std::filesystem::create_directories(dir.path() / "settings");
        std::ofstream(dir.path() / "Resources" / "Saltmarsh" / "Settings.json") << record;
        std::ofstream(dir.path() / "settings" / "analytics.example.json") << example;
        // Every case writes the record to the same path, so loaded resources are cleared to have
        // the next check read the new text and not a record it already holds.
        engine::Resources::Clear();
    };
    const std::string emptyRecord =
        R"({"type": "SaltmarshSettings", "androidGameKey": "", "iosSecretKey": ""})";
    const std::string example = R"({"consent": true, "gameKey": "<game key>", "secretKey": "<secret key>",
        "appId": "<app id>", "attributionApiKey": "<attribution API key>"})";
    struct Case {
        const char* name;
        std::string record, example;
        const char* problem;  // nullptr: none
    };
    // The replaced "<secret key>" is 12 characters long, brackets included, hence the 12. In
    // {"consent": 1e999} the number starts at column 13, and it is beyond what a double can hold
    // (about 1.8e308), so the whole example counts as unreadable: the keys it lacks add no further
    // problem.
    const Case cases[] = {
        {"as shipped", emptyRecord, example, nullptr},
        {"record with a key", R"({"type": "SaltmarshSettings", "iosSecretKey": ")" + marker + "\"}", example,
         "Saltmarsh/Settings.json: /iosSecretKey: holds a value"},
        {"example with a key", emptyRecord,
         std::string(example).replace(example.find("<secret key>"), 12, marker), "secretKey holds a value"},
        {"example without consent", emptyRecord, R"({"gameKey": "<g>", "secretKey": "<s>", "appId": "<a>",
            "attributionApiKey": "<k>"})",
         "consent must be true or false"},
        {"example with a number out of range", emptyRecord, R"({"consent": 1e999})",
         "is not JSON: a number out of range at line 1, column 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.record, c.example);
        const auto problems = CheckAnalyticsSettings();
        if (!c.problem) {
            // The streamed text is evaluated only when the expectation fails, which means the list
            // has an entry, so front() is not reached on an empty list.
            EXPECT_TRUE(problems.empty()) << problems.front().where << ": " << problems.front().message;
            continue;
        }
        // Ends the test on a wrong count, since the checks below read the first problem.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].message.find(c.problem), std::string::npos) << problems[0].message;
        // The message may name the field but must not repeat its value; otherwise a key found by
        // the checker would end up in its output.
        EXPECT_EQ(problems[0].message.find(marker), std::string::npos) << problems[0].message;
    }
}

// A shop over the records of one folder, one page per skin type given.
Json ShopOver(const std::string& folder, std::vector<std::string> pages) {
    // The order of the types sets the page numbers in the messages: the first becomes "page 0".
    // The sections hold nothing but a type, and the records come from the folder.
    Json merch = Json::array();
    for (const auto& type : pages) merch.push_back({{"scinType", type}});
    return {
        {"name", "Shop"},
        {"components", Json::array({{{"type", "ShopPanel"}, {"resourcesPath", folder}, {"merch", merch}}})}};
}

TEST_F(SceneRulesTest, EveryShopPageHasADefaultAndUniqueNamesAndEveryRecordLoadsAndIsSold) {
    // Writes one record. The path may contain subfolders, which are made as needed, and its last
    // part is the name by which the shop rules know the record.
    auto record = [this](const std::string& path, const char* type, bool isDefault) {
        const auto file = dir.path() / "Resources" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << Json{
            {"type", "ShopItemScriptable"},
            {"scinType", type},
            {"isDefault", isDefault},
            {"iconSprite", "Icon"}}.dump();
    };
    // Every folder starts out with a default, Plain, and a second record, Red. NoDefault differs
    // at once, as its Plain is not a default; the lines below add to the others what makes them
    // differ.
    for (const char* folder : {"Good", "NoDefault", "Twice", "Unsold", "Broken"}) {
        record(std::string(folder) + "/Plain", "scin", std::string(folder) != "NoDefault");
        record(std::string(folder) + "/Red", "scin", false);
    }
    // A default for the second page of the good shop, one folder further down: records in
    // subfolders count too, and each page needs a default of its own type.
    record("Good/Hats/Cap", "hat", true);
    // The name clashes with Twice/Red although the folders differ, because only the last part of
    // the path is compared.
    record("Twice/More/Red", "scin", false);
    // A record of type "hat" in a folder whose shop has just a "scin" page, so no page can sell
    // it.
    record("Unsold/Cap", "hat", true);
    // Every record names "Icon" as its sprite, so this must exist for the sound ones to load.
    std::ofstream(dir.path() / "Resources" / "Icon.json") << R"({"type": "Sprite"})";
    std::ofstream(dir.path() / "Resources" / "Broken" / "Bad.json")
        << R"({"type": "ShopItemScriptable", "cost": 5})";
    ExpectProblems({
        {"shopgood", Scene({ShopOver("Good", {"scin", "hat"})}), nullptr},
        {"shopnodefault", Scene({ShopOver("NoDefault", {"scin"})}),
         "Shop: page 0 (\"scin\") has no default record"},
        {"shoptwice", Scene({ShopOver("Twice", {"scin"})}),
         "page 0 (\"scin\") sells two records named \"Red\""},
        {"shopunsold", Scene({ShopOver("Unsold", {"scin"})}),
         "the record Unsold/Cap (\"hat\") is sold by no page"},
        {"shopbroken", Scene({ShopOver("Broken", {"scin"})}), "a shop record does not load: "},
        {"shopnofolder", Scene({ShopOver("", {"scin"})}), "a ShopPanel without a resourcesPath"},
    });
}

// The run scene's stick on a canvas scaled to its reference screen: ring 30, knob 31, the area 20.
Json Stick(const std::function<void(Json&)>& change = {}) {
    // The cases reach into the canvas by position: children[0] is the stick, with the ring as its
    // child 0 and the knob as its child 1. Ids 40 and 41 are two more elements beside the stick,
    // the first with a UIBlocker, the second without, for the cases on blockers.
    Json canvas = Json::parse(R"({"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920]}],
      "children": [{"id": 20, "name": "Stick", "transform": {"type": "RectTransform", "sizeDelta": [1080, 900]},
        "components": [{"type": "Image"}, {"type": "Joystick2", "border": {"ref": 30}, "joystick": {"ref": 31}}],
        "children": [{"id": 30, "name": "Ring", "transform": {"type": "RectTransform", "sizeDelta": [200, 200]}},
                     {"id": 31, "name": "Knob", "transform": {"type": "RectTransform", "sizeDelta": [100, 100]}}]},
       {"id": 40, "name": "Button", "components": [{"type": "Image"}, {"type": "UIBlocker"}]},
       {"id": 41, "name": "Label", "components": [{"type": "Text"}]}]})");
    // The change is made to the finished canvas, so it can touch any part of it, including the
    // component that StickComponent returns.
    if (change) change(canvas);
    return canvas;
}
// Returns a reference into the canvas passed in, so assigning through it alters that canvas. The
// Joystick2 is components[1], behind the Image.
Json& StickComponent(Json& canvas) {
    return canvas["children"][0]["components"][1];
}
// Builds a tutorial panel whose button makes one call per method, in the order given, all on the
// panel with id 50.
Json TutorialButton(std::vector<const char*> methods) {
    Json panel =
        Json::parse(R"({"name": "Tutorial Panel", "components": [{"type": "TutorialPanel", "id": 50}],
        "children": [{"name": "Got It", "components": [{"type": "Image"}, {"type": "Button"}]}]})");
    Json& onClick = panel["children"][0]["components"][1]["onClick"];
    // Starts from an empty list, so the button has exactly the calls in `methods`.
    onClick = Json::array();
    for (const char* m : methods) onClick.push_back({{"target", {{"ref", 50}}}, {"method", m}});
    return panel;
}
Json Fade(const char* controller) {
    return {{"name", "Blink"},
            {"components",
             Json::array({{{"type", "Animator"}, {"controller", controller}}, {{"type", "FadePanel"}}})}};
}

TEST_F(SceneRulesTest, SticksBlockersFadesAndTutorialButtonsHaveTheirParts) {
    // Writes an animator controller with one clip of length 1 and places the given event entries
    // in it as raw JSON. The text has to be a comma-separated list of objects, or the resource
    // cannot be parsed.
    auto anim = [&](const char* name, const char* events) {
        std::filesystem::create_directories(dir.path() / "Resources" / "Anim");
        std::ofstream(dir.path() / "Resources" / "Anim" / (std::string(name) + ".json"))
            << R"({"type": "AnimatorController", "clips": [{"name": "Fade", "length": 1, "events": [)"
            << events
            << R"(]}], "layers": [{"name": "Base Layer", "defaultState": "Fade", "states": [{"name": "Fade", "clip": "Fade"}]}]})";
    };
    anim("Fade", R"({"time": 0.5, "function": "OnFadeIn"}, {"time": 1, "function": "OnFadeOut"})");
    // Lacks the OnFadeOut event, so a fade that uses it would report only one of its two moments.
    anim("HalfFade", R"({"time": 0.5, "function": "OnFadeIn"})");
    ExpectProblems({
        {"shipped",
         Scene({Stick([](Json& c) {
                    // Id 40 carries a UIBlocker, so this reference is a valid blocker and the case
                    // must stay without a problem.
                    StickComponent(c)["blockers"] = Json::array({{{"ref", 40}}});
                }),
                TutorialButton({"ActivateContinue", "Continue"}), Fade("Anim/Fade")}),
         nullptr},
        {"noknob", Scene({Stick([](Json& c) { StickComponent(c)["joystick"] = nullptr; })}),
         "Canvas/Stick: a Joystick2 without its ring (border) or knob (joystick)"},
        {"zeroknob", Scene({Stick([](Json& c) {
             // The knob is the stick's child 1. With no sizeType given, a knob of 0 by 0 makes the
             // radius 0.
             c["children"][0]["children"][1]["transform"]["sizeDelta"] = {0, 0};
         })}),
         "Canvas/Stick: a Joystick2 whose radius is 0 at the reference resolution"},
        {"zeroset", Scene({Stick([](Json& c) {
             // With "set" the radius follows the number in "size": the knob is still 100 by 100
             // here, yet the radius is 0.
             StickComponent(c)["sizeType"] = "set";
             StickComponent(c)["size"] = 0;
         })}),
         "whose radius is 0"},
        {"autosize", Scene({Stick([](Json& c) {
             // The same 0 by 0 knob that fails above is accepted with "auto", where the knob's
             // size is not what gives the radius.
             StickComponent(c)["sizeType"] = "auto";
             c["children"][0]["children"][1]["transform"]["sizeDelta"] = {0, 0};
         })}),
         nullptr},
        // A reference to an object without a blocker does not load.
        {"notblocker", Scene({Stick([](Json& c) {
             // Id 41 has only a Text. The joystick's list wants a blocker itself, so loading
             // already refuses the reference and the rules are not reached.
             StickComponent(c)["blockers"] = Json::array({{{"ref", 41}}});
         })}),
         "/objects/0/children/0/components/1/blockers/0: the reference points to"},
        {"lookobjects", Scene({Stick([](Json& c) {
             // Puts a SwipeLook in the joystick's place. Its blockersObjects accepts plain
             // objects, so the reference to the label loads, and it takes a rule of its own to
             // find that the label has no IBlocker. Id 40 in the same list is valid and must not
             // be named.
             c["children"][0]["components"][1] = {
                 {"type", "SwipeLook"},
                 {"zone", {{"ref", 20}}},
                 {"blockersObjects", Json::array({{{"ref", 40}}, {{"ref", 41}}})}};
         })}),
         "Canvas/Stick: a SwipeLook lists Canvas/Label among its blockers, which has no IBlocker"},
        {"halffade", Scene({Fade("Anim/HalfFade")}),
         "Blink: a FadePanel without an animator clip whose events call OnFadeIn and OnFadeOut"},
        {"noanimator", Scene({One("FadePanel", nullptr, {})}),
         "FadePanel: a FadePanel without an animator clip"},
        {"halfbutton", Scene({TutorialButton({"ActivateContinue"})}),
         "Tutorial Panel/Got It: a tutorial button must call both ActivateContinue and Continue"},
    });
}

// A run scene as shipped, reduced: its state alone on a root object, the controller with its runs
// and one Player racer.
Json RunScene(bool state = true, const char* stateCompanion = nullptr,
              Json rows = Json::parse(R"([{"numPlayers": 5,
    "numWinners": 3}])"),
              int players = 1) {
    // Builds the roots in a fixed order: the state if asked for, then the controller, then the
    // racers. With the state present the controller is root 1, which is why the bad row is
    // reported under /objects/1.
    std::vector<Json> objects;
    if (state) {
        Json o = {{"name", "GameState"}, {"components", Json::array({{{"type", "GameState"}}})}};
        // Adds a second component beside GameState, which breaks the rule that the state has its
        // object to itself.
        if (stateCompanion) o["components"].push_back({{"type", stateCompanion}});
        objects.push_back(o);
    }
    objects.push_back(
        {{"name", "GameController"},
         {"components", Json::array({{{"type", "GameControllerMax"}, {"runSettings", rows}}})}});
    for (int i = 0; i < players; ++i) {
        Json racer = Json::parse(R"({"name": "Racer", "components": [{"type": "CharacterControllerMax"},
            {"type": "Rigidbody"}, {"type": "Player"}],
            "children": [{"name": "Body", "components": [{"type": "Animator", "controller": "Animators/Character"}]}]})");
        // Each racer gets an id of its own, 70 for the first and 71 for the second, and its Player
        // refers to that same number. With one shared id the two-racer scene could not say which
        // controller a Player drives.
        racer["components"][0]["id"] = 70 + i;
        racer["components"][2]["controller"] = {{"ref", 70 + i}};
        objects.push_back(racer);
    }
    return Scene(std::move(objects));
}

TEST_F(SceneRulesTest, ARunSceneHasOnePlayerRacerARunAndItsStateAlone) {
    // The racers run with the shipped figure animator.
    const auto animators = dir.path() / "Resources" / "Animators";
    // The racer's Body names "Animators/Character", which is not in the temporary folder, so the
    // shipped one is copied there. Without it the references in the sound scene would not resolve.
    std::filesystem::create_directories(animators);
    std::filesystem::copy_file(
        std::filesystem::path(STASH_CONTENT_DIR) / "Resources" / "Animators" / "Character.json",
        animators / "Character.json");
    // Named apart from the shipped run scene, which must also sell the no-ads product.
    ExpectProblems({
        {"race", RunScene(), nullptr},
        {"noplayer", RunScene(true, nullptr, Json::parse(R"([{"numPlayers": 5, "numWinners": 3}])"), 0),
         "exactly one racer with a Player, not 0"},
        {"twoplayers", RunScene(true, nullptr, Json::parse(R"([{"numPlayers": 5, "numWinners": 3}])"), 2),
         "exactly one racer with a Player, not 2"},
        {"norun", RunScene(true, nullptr, Json::array()), "GameController: runSettings has no row"},
        {"shared", RunScene(true, "EventManager"), "GameState: GameState must sit alone on a root object"},
        {"badrow", RunScene(true, nullptr, Json::parse(R"([{"numPlayers": "five"}])")),
         "/objects/1/components/0/runSettings/0/numPlayers"},
    });
}

// The graph of floors (centre, size) baked as navbake would, as the level's "bytes" hold it.
std::string FloorsGraph(const std::vector<std::pair<engine::Vector3, engine::Vector3>>& floors) {
    // Bakes through real objects: each floor becomes a GameObject with a BoxCollider in the
    // current world, the graph is baked from their geometry, and the result is returned as Base64
    // text that fits in a JSON string.
    std::vector<engine::GameObject*> roots;
    for (const auto& [centre, size] : floors) {
        auto& floor = engine::GameObject::Create("Floor");
        // The position is the centre of the box, so a floor 1 high has to be centred at y -0.5 for
        // its top to lie at y 0, where the levels' parts stand.
        floor.transform().setPosition(centre);
        floor.AddComponent<engine::BoxCollider>().setSize(size);
        roots.push_back(&floor);
    }
    const auto bytes =
        engine::BakeNavGraph(engine::CollectNavGeometry(roots, engine::LayerMask::Everything), {});
    // The baked bytes no longer need the floors. They are destroyed at once so that they do not
    // stand in the world while the checker examines levels.
    for (auto* root : roots) engine::DestroyImmediate(*root);
    return engine::Base64Encode(bytes);
}

// A floor around the origin, where the reduced run levels' parts stand.
std::string FloorGraph() {
    // Baked once, on the first call, and then shared, since every reduced run level uses the same
    // floor. It covers x and z from -5 to 5 with its top at y 0. The first call creates objects,
    // so it has to come from a test whose world is set up.
    static const std::string graph = FloorsGraph({{{0, -0.5f, 0}, {10, 1, 10}}});
    return graph;
}

// A run level as the generator writes it, reduced to two spawn points, with one part left out.
Json RunLevel(const char* without) {
    // The parts are removed by position below: components[0] is the level and [1] the graph; the
    // children are the two spawn points, Finish at 2 and Way at 3. A new child belongs at the end,
    // or the wrong part is erased.
    Json level = Json::parse(R"({"name": "RunLevel", "components": [
        {"type": "MaxLevel", "aiTemplate": {"asset": "Racers/Racer"}, "spawnPoints": [{"ref": 1}, {"ref": 2}]},
        {"type": "NavGraph"}],
      "children": [{"name": "Spawn 1", "transform": {"id": 1}}, {"name": "Spawn 2", "transform": {"id": 2}},
        {"name": "Finish", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Finish"}]},
        {"name": "Way", "components": [{"type": "ChooseWay"}]}]})");
    level["components"][1]["bytes"] = FloorGraph();
    // A null argument asks for the whole level; std::string must not be built from a null pointer.
    const std::string part = without ? without : "";
    // At most one of these five applies to a call, so no removal shifts the positions that another
    // one counts on.
    if (part == "aiTemplate") level["components"][0].erase("aiTemplate");
    if (part == "spawn") level["components"][0]["spawnPoints"].erase(1);
    if (part == "graph") level["components"][1].erase("bytes");
    if (part == "Finish") level["children"].erase(2);
    if (part == "ChooseWay") level["children"].erase(3);
    // A false-doors level with one door, its trigger bound; then each fault of its parts.
    if (part.rfind("door", 0) == 0) {
        // Every name that begins with "door" gets the same sound door level first, and plain
        // "door" stops there and must pass. The other door cases then damage one thing in it, so
        // their problem cannot come from the door level as such.
        level["components"][0]["type"] = "FalseDoorsLevel";
        // One row that lists the door with id 50. The rule counts the rows a door appears in and
        // wants exactly one.
        level["components"][0]["settings"] = Json::parse(R"([{"doors": [{"ref": 50}], "numTrue": 1}])");
        level["children"].push_back(
            Json::parse(R"({"name": "Door", "components": [{"type": "FalseDoor", "id": 50}]})"));
        // Appended after the door, so that it is the last child when "door-unbound" takes the
        // collider away from its TriggerEvent.
        level["children"].push_back(Json::parse(R"({"name": "Door Trigger", "components": [
            {"type": "BoxCollider", "isTrigger": true, "id": 51},
            {"type": "TriggerEvent", "myCollider": {"ref": 51},
             "onTriggerEnter": [{"target": {"ref": 50}, "method": "OnEnter", "dynamic": true}]}]})"));
    }
    // With the rows emptied the door itself remains in the level but is in 0 rows.
    if (part == "door-norow") level["components"][0]["settings"] = Json::array();
    // A second row lists the same door again, which makes it 2 rows where 1 is allowed.
    if (part == "door-tworows")
        level["components"][0]["settings"].push_back(
            Json::parse(R"({"doors": [{"ref": 50}], "numTrue": 0})"));
    // components[1] of the last child is the TriggerEvent. The call to OnEnter is still listed,
    // but with no collider of its own the event does not count as bound.
    if (part == "door-unbound") level["children"].back()["components"][1].erase("myCollider");
    // The spin door's own trigger is complete; the fault is in its one obstacles entry, which has
    // an obstacle but no trigger. The obstacle refers to id 2, the second spawn point, simply as
    // something that exists.
    if (part == "spin")
        level["children"].push_back(Json::parse(R"({"name": "Spin", "components": [
            {"type": "SpinDoor", "id": 60, "obstacles": [{"obstacle": {"ref": 2}}]},
            {"type": "BoxCollider", "isTrigger": true, "id": 61},
            {"type": "TriggerEvent", "myCollider": {"ref": 61},
             "onTriggerEnter": [{"target": {"ref": 60}, "method": "OnEnter", "dynamic": true}]}]})"));
    return level;
}

// Writes `level` as a run level of the two-racer test run and checks it: no problem, or the one
// problem whose message holds `problem`.
void ExpectRunLevelProblem(const std::filesystem::path& resources, const std::string& name, const Json& level,
                           const char* problem) {
    std::ofstream(resources / "RunLevels" / (name + ".json")) << level.dump();
    // The resource is named without its folder Resources and without ".json". The 2 is the number
    // of racers in the run, which the level's spawn points must match.
    const auto problems = CheckRunLevel("RunLevels/" + name, 2);
    if (!problem) {
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0].message);
        return;
    }
    // Both the first and the last message are shown on a wrong count, so two problems are seen in
    // full. Returning here also protects the read of problems[0] below.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty()
                                           ? ""
                                           : problems[0].message + " / " + problems.back().message);
    EXPECT_NE(problems[0].message.find(problem), std::string::npos) << problems[0].message;
}

TEST_F(SceneRulesTest, ARunLevelHasItsRacerSpawnPointsFinishRespawnPointAndGraph) {
    const auto resources = dir.path() / "Resources";
    std::filesystem::create_directories(resources / "RunLevels");
    std::filesystem::create_directories(resources / "Racers");
    // Every reduced level names this prefab as its aiTemplate, so it has to exist for the whole
    // level to pass and for each damaged one to have just its own problem.
    std::ofstream(resources / "Racers" / "Racer.json")
        << R"({"name": "Racer", "components": [{"type": "CharacterControllerMax"}, {"type": "Rigidbody"}]})";
    struct Case {
        const char* without;
        const char* problem;
    };
    // The first field is handed to RunLevel and names the part to leave out or damage. Two of the
    // cases must pass: the whole level and the sound door level. In "spawn" one of two points is
    // left for a run of two racers.
    const Case cases[] = {{nullptr, nullptr},
                          {"aiTemplate", "no aiTemplate"},
                          {"spawn", "1 spawn points for a run of 2 racers"},
                          {"graph", "no baked navigation graph"},
                          {"Finish", "no Finish"},
                          {"ChooseWay", "no respawn point"},
                          {"door", nullptr},
                          {"door-norow", "the door Door is in 0 rows, not 1"},
                          {"door-tworows", "the door Door is in 2 rows, not 1"},
                          {"door-unbound", "the door Door has no trigger bound to its OnEnter"},
                          {"spin", "has an Obstacle without trigger or obstacle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.without ? c.without : "whole");
        // The part's name goes into the file name, so each case has a level of its own.
        ExpectRunLevelProblem(resources, std::string("Level ") + (c.without ? c.without : "whole"),
                              RunLevel(c.without), c.problem);
    }
    // Missing run levels are named.
    const auto missing = CheckRunLevels();
    // CheckRunLevels looks for its own three names, and the levels written above bear none of
    // them, so each of the three is reported, in order.
    ASSERT_EQ(missing.size(), 3u);
    EXPECT_EQ(missing[0].where, "RunLevels/Level1 Variant");
    EXPECT_EQ(missing[0].message, "no such run level");
}

// A laid-out false-doors level on a floor from z -2 to 12: spawn points at the start, a press at
// z 5 with a marker behind it and one past it, a door at z 9; then one fault of its layout.
Json LaidOutLevel(const std::string& fault) {
    // The first floor spans x -5 to 5 and z -2 to 12, the second x 37 to 43 and z 2 to 8, both
    // with their tops at y 0. The 32 units between them leave the second an island on the graph.
    // Baked once and shared by all the cases.
    static const std::string floors =
        FloorsGraph({{{0, -0.5f, 5}, {10, 1, 14}}, {{40, -0.5f, 5}, {6, 1, 6}}});
    Json level = Json::parse(R"({"name": "RunLevel", "components": [
        {"type": "FalseDoorsLevel", "aiTemplate": {"asset": "Racers/Racer"}, "spawnPoints": [{"ref": 1}, {"ref": 2}],
         "settings": [{"doors": [{"ref": 50}], "numTrue": 1}]},
        {"type": "NavGraph"}],
      "children": [
        {"name": "Spawn 1", "transform": {"id": 1, "position": [0, 0, 0]}},
        {"name": "Spawn 2", "transform": {"id": 2, "position": [1, 0, 0]}},
        {"name": "Finish", "transform": {"position": [0, 2, 11]},
         "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Finish"}]},
        {"name": "Way Before", "transform": {"position": [0, 0, 3]}, "components": [{"type": "ChooseWay"}]},
        {"name": "Way After", "transform": {"position": [0, 0, 7]}, "components": [{"type": "ChooseWay"}]},
        {"name": "Press", "transform": {"position": [0, 0, 5]},
         "components": [{"type": "Press", "id": 60}, {"type": "Animator", "controller": "Animators/Plates"}],
         "children": [{"name": "Plate", "components": [
           {"type": "BoxCollider", "isTrigger": true, "id": 61},
           {"type": "TriggerEvent", "myCollider": {"ref": 61},
            "onTriggerEnter": [{"target": {"ref": 60}, "method": "OnEnter", "dynamic": true}],
            "onTriggerExit": [{"target": {"ref": 60}, "method": "OnExit", "dynamic": true}]}]}]},
        {"name": "Door", "transform": {"position": [2, 0, 9]}, "components": [{"type": "FalseDoor", "id": 50}],
         "children": [{"name": "Door Trigger", "components": [
           {"type": "BoxCollider", "isTrigger": true, "id": 51},
           {"type": "TriggerEvent", "myCollider": {"ref": 51},
            "onTriggerEnter": [{"target": {"ref": 50}, "method": "OnEnter", "dynamic": true}]}]}]}]})");
    level["components"][1]["bytes"] = floors;
    // The faults count children by position: 0 and 1 spawn points, 2 Finish, 3 Way Before, 4 Way
    // After, 5 Press, 6 Door. Extra objects are added at the end so that these positions hold.
    auto& children = level["children"];
    // Takes away the marker at z 3. The one at z 7 stays, so the level still has a respawn point,
    // but it lies past the press at z 5 and none is left behind it.
    if (fault == "press-unbacked") children.erase(3);
    // The pillar fills x 1.5 to 2.5, y -0.5 to 1.5 and z 8.5 to 9.5, which encloses the door's
    // node at (2, 0, 9).
    if (fault == "door-buried")
        children.push_back(Json::parse(R"({"name": "Pillar", "transform": {"position": [2, 0.5, 9]},
            "components": [{"type": "BoxCollider", "size": [1, 2, 1]}]})"));
    // The marker stands in the middle of the second floor. It is on the graph, but no way leads
    // there from the first spawn point.
    if (fault == "island-marker")
        children.push_back(Json::parse(
            R"({"name": "Way Island", "transform": {"position": [40, 0, 5]}, "components": [{"type": "ChooseWay"}]})"));
    // The first floor ends at z 12, so z 30 has no graph beneath it and the door cannot be
    // reached.
    if (fault == "off-graph-door") children[6]["transform"]["position"] = Json::array({2, 0, 30});
    // The Ghost controller moves a node called "Upper Plate", while the press has only a child
    // called "Plate".
    if (fault == "curve-nowhere") children[5]["components"][1]["controller"] = "Animators/Ghost";
    return level;
}

TEST_F(SceneRulesTest, ARunLevelsLayoutBacksItsPressesClearsItsDoorsAndIsReachedAndAnimated) {
    const auto resources = dir.path() / "Resources";
    std::filesystem::create_directories(resources / "RunLevels");
    std::filesystem::create_directories(resources / "Racers");
    std::filesystem::create_directories(resources / "Animators");
    std::ofstream(resources / "Racers" / "Racer.json")
        << R"({"name": "Racer", "components": [{"type": "CharacterControllerMax"}, {"type": "Rigidbody"}]})";
    // Returns a controller with one looping clip that moves the node at `path`: its local y goes
    // from 3 down to 1 after one second and back to 3 after two. The path is looked up below the
    // object with the animator, so it must match a child's name.
    auto controller = [](const char* path) {
        return std::string(
                   R"({"type": "AnimatorController", "clips": [{"name": "Shut", "length": 2, "loop": true,
            "curves": [{"path": ")") +
               path + R"(", "property": "localPosition", "y": {"keys": [[0, 3], [1, 1], [2, 3]]}}]}],
            "layers": [{"name": "Base Layer", "defaultState": "Shut", "states": [{"name": "Shut", "clip": "Shut"}]}]})";
    };
    // Both controllers are there for every case, so the "curve-nowhere" level fails for the name
    // in the curve and not for a missing resource.
    std::ofstream(resources / "Animators" / "Plates.json") << controller("Plate");
    std::ofstream(resources / "Animators" / "Ghost.json") << controller("Upper Plate");
    struct Case {
        const char* fault;
        const char* problem;
    };
    // The press is reported for having no marker behind it, the island marker and the distant door
    // for not being reached from the first spawn point. The buried door stands on the main floor,
    // so only the collider around it is at fault.
    const Case cases[] = {
        {"", nullptr},
        {"press-unbacked", "the press Press has no respawn point behind it"},
        {"door-buried", "the door Door's node is inside the collider of Pillar"},
        {"island-marker",
         "the marker Way Island is not reached over the navigation graph from the spawn point Spawn 1"},
        {"off-graph-door", "the door Door is not reached"},
        {"curve-nowhere",
         "the clip Shut of Press has a curve for \"Upper Plate\", which names no node below it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        ExpectRunLevelProblem(resources, std::string("Laid out ") + c.fault, LaidOutLevel(c.fault),
                              c.problem);
    }
}

// A maze level: the whole run level, a 2 x 2 maze over water with a respawn point before it, and
// each of the maze's and the movers' faults.
Json MazeLevel(const std::string& fault) {
    // Starts from the whole run level, so whatever is reported comes from the maze, the water, the
    // marker or the mover added below.
    Json level = RunLevel(nullptr);
    Json maze = Json::parse(R"({"name": "Maze", "transform": {"position": [0, 0, 2]}, "components": [
        {"type": "MazeGenerator", "size": {"x": 2, "y": 2}, "cellTemplate": {"asset": "RunLevels/Tile"},
         "cellSize": [2, 2]}]})");
    // The trigger's box is centred at (1, -1.5, 3): the object's position plus the collider's own
    // centre. It reaches over x -2 to 4 and z 0 to 6, with its top at y -0.5, below the tiles.
    Json water = Json::parse(R"({"name": "Water", "transform": {"position": [1, -0.5, 3]}, "components": [
        {"type": "BoxCollider", "size": [6, 2, 6], "center": [0, -1, 0], "isTrigger": true},
        {"type": "Water", "layerMask": 1024, "waterEffect": {"ref": 81}}],
      "children": [{"name": "Splash", "components": [{"type": "ParticleSystem", "id": 81}]}]})");
    Json way = Json::parse(R"({"name": "Before", "transform": {"position": [0, 0, -1]},
        "components": [{"type": "ChooseWay"}]})");
    level["children"].erase(3);  // the level's own marker stands at the origin: inside row 0
    // One row is too few; the rule wants at least 2 in each direction.
    if (fault == "small") maze["components"][0]["size"]["y"] = 1;
    if (fault == "rotated") maze["transform"]["rotation"] = Json::array({0, 30, 0});
    if (fault == "scaled") maze["transform"]["scale"] = Json::array({2, 1, 2});
    if (fault == "bare tile") maze["components"][0]["cellTemplate"] = {{"asset", "RunLevels/Bare Tile"}};
    if (fault != "no water") level["children"].push_back(water);
    // Must come straight after the water is added, while that is still the last child. The strip
    // is then 2 deep, but two rows of cells 2 deep need 4, so it does not lie below the whole
    // maze.
    if (fault == "water short") level["children"].back()["components"][0]["size"] = Json::array({6, 2, 2});
    if (fault == "no respawn") way["transform"]["position"] = Json::array({0, 0, 3});  // over row 0
    level["children"].push_back(way);
    // The maze is the last child of a level without a mover. The test of the broken tile relies on
    // this when it changes the template through back().
    level["children"].push_back(maze);
    // Both belt cases share this conveyor, which has one material and a maxSpeed of 0. Plain
    // "belt" is reported for the speed.
    if (fault == "belt" || fault == "belt index")
        level["children"].push_back(Json::parse(R"({"name": "Belt", "components": [
            {"type": "MeshRenderer", "id": 70, "materials": ["Materials/Belt"]},
            {"type": "Accelerator", "rend": {"ref": 70}, "maxSpeed": 0}]})"));
    if (fault == "belt index") {
        // Gives the belt a valid speed first, so the material index is the only fault left. The
        // renderer has one material, whose index is 0, so index 1 is beyond it.
        level["children"].back()["components"][1]["maxSpeed"] = 3;
        level["children"].back()["components"][1]["materialIndex"] = 1;
    }
    // No pushForce is written, and the spring is reported with the value 0.
    if (fault == "spring")
        level["children"].push_back(Json::parse(R"({"name": "Pad", "components": [{"type": "Spring"}]})"));
    // Has two faults at once: a speed of 0 and no point2. The case for it therefore expects two
    // messages.
    if (fault == "shuttle")
        level["children"].push_back(Json::parse(R"({"name": "Shuttle", "components": [
            {"type": "RailBit", "speed": 0, "point1": {"ref": 1}}]})"));
    return level;
}

TEST_F(SceneRulesTest, MazeAndMoverRules) {
    const auto resources = dir.path() / "Resources";
    std::filesystem::create_directories(resources / "RunLevels");
    std::filesystem::create_directories(resources / "Racers");
    std::filesystem::create_directories(resources / "Materials");
    std::ofstream(resources / "Racers" / "Racer.json")
        << R"({"name": "Racer", "components": [{"type": "CharacterControllerMax"}, {"type": "Rigidbody"}]})";
    std::ofstream(resources / "Materials" / "Belt.json") << R"({"type": "Material", "shader": "Standard"})";
    // A complete tile: the MazeCell refers to its body, collider and renderer by ids within the
    // same prefab and names both materials. Both may be the same one; what counts is that they are
    // set.
    std::ofstream(resources / "RunLevels" / "Tile.json") << R"({"name": "Tile", "components": [
        {"type": "Rigidbody", "id": 2, "isKinematic": true}, {"type": "BoxCollider", "id": 3},
        {"type": "MeshRenderer", "id": 4, "materials": ["Materials/Belt"]},
        {"type": "MazeCell", "rend": {"ref": 4}, "activeMat": "Materials/Belt", "inactiveMat": "Materials/Belt",
         "rb": {"ref": 2}, "col": {"ref": 3}}]})";
    // The MazeCell loads with none of its references set. That makes three problems from one
    // template: the body, the collider and the renderer with its materials.
    std::ofstream(resources / "RunLevels" / "Bare Tile.json")
        << R"({"name": "Bare Tile", "components": [{"type": "MazeCell"}]})";
    // The word "yes" stands where falseCell takes true or false, so the prefab itself cannot be
    // loaded.
    std::ofstream(resources / "RunLevels" / "Broken Tile.json")
        << R"({"name": "Broken Tile", "components": [{"type": "MazeCell", "falseCell": "yes"}]})";
    // Unlike the other tables this one lists several problems for a case, in the order the checker
    // reports them, because one fault can break more than one rule.
    struct Case {
        const char* fault;
        std::vector<const char*> problems;
    };
    // "scaled" breaks two rules: scaling is refused as such, and a maze 4 wide becomes 8 wide,
    // more than the 6 of the water. "rotated" is reported only once.
    const Case cases[] = {
        {"", {}},
        {"small", {"the maze Maze is 2 x 1, below 2 x 2"}},
        {"rotated", {"the maze Maze is rotated or scaled"}},
        {"scaled", {"the maze Maze is rotated or scaled", "no water trigger below the whole maze"}},
        {"bare tile",
         {"its tile template has no body", "its tile template has no collider",
          "its tile template needs rend, activeMat and inactiveMat"}},
        {"no water", {"the maze Maze has no water trigger below the whole maze"}},
        {"water short", {"the maze Maze has no water trigger below the whole maze"}},
        {"no respawn", {"the maze Maze has no respawn point before its first row"}},
        {"belt", {"the conveyor Belt has maxSpeed 0.000000, not above 0"}},
        {"belt index", {"the conveyor Belt: materialIndex 1 is beyond its renderer's 1 materials"}},
        {"spring", {"the spring Pad has pushForce 0"}},
        {"shuttle", {"the shuttle Shuttle needs both point1 and point2", "the shuttle Shuttle has speed 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string name = std::string("Maze ") + c.fault;
        std::ofstream(resources / "RunLevels" / (name + ".json")) << MazeLevel(c.fault).dump();
        const auto problems = CheckRunLevel("RunLevels/" + name, 2);
        // The counts must agree before the loop, which reads both lists with the same index.
        ASSERT_EQ(problems.size(), c.problems.size())
            << (problems.empty() ? "" : problems[0].message + " / " + problems.back().message);
        // Messages are matched by position, so a change in the order of the checker's maze or
        // mover rules shows up here even if the texts stay the same.
        for (size_t i = 0; i < problems.size(); ++i)
            EXPECT_NE(problems[i].message.find(c.problems[i]), std::string::npos) << problems[i].message;
    }
    // A tile template that does not load fails the level, naming the file and the field.
    Json broken = MazeLevel("");
    // Exchanges the template on the maze, the last child. The level itself still parses; the
    // failure lies one resource further in, and the message has to lead there.
    broken["children"].back()["components"][0]["cellTemplate"] = {{"asset", "RunLevels/Broken Tile"}};
    std::ofstream(resources / "RunLevels" / "Maze broken.json") << broken.dump();
    const auto problems = CheckRunLevel("RunLevels/Maze broken", 2);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("Broken Tile"), std::string::npos) << problems[0].message;
    EXPECT_NE(problems[0].message.find("falseCell"), std::string::npos) << problems[0].message;
}

// The advert object as shipped: a root with the controller, its banner and one provider child.
Json AdvertObject() {
    // The cases rely on these positions: components[0] is the controller, whose id 2 the button
    // refers to, components[1] the banner, and the only child holds the provider with id 4.
    return Json::parse(R"({"id": 1, "name": "AdsController", "components": [
        {"type": "AdsController", "id": 2, "providers": [{"ref": 4}]}, {"type": "AutoBanner"}],
        "children": [{"id": 3, "name": "VideoAdsProvider", "components": [
            {"type": "VideoAdsProvider", "id": 4, "provider": "Video"}]}]})");
}

TEST_F(SceneRulesTest, AdvertRules) {
    Json nested = {{"name", "Holder"}, {"children", Json::array({AdvertObject()})}};
    Json emptyEntry = AdvertObject();
    // Adds an empty entry behind the valid provider. Entries are counted from 0, so it is reported
    // as provider 1.
    emptyEntry["components"][0]["providers"].push_back(nullptr);
    Json bannerElsewhere = AdvertObject();
    // Removes the banner from the controller's object. The case puts one on an object of its own
    // instead, so the fault is where the banner sits and not that there is none.
    bannerElsewhere["components"].erase(1);
    const Json banner = {{"name", "Banner"}, {"components", Json::array({{{"type", "AutoBanner"}}})}};
    Json identifier = AdvertObject();
    // Gives the provider an identifier in the scene, which must be reported under the field's
    // name.
    identifier["children"][0]["components"][0]["videoGameId"] = "12345";
    // The button is on another root and reaches the controller through id 2, so the rule has to
    // look through the calls of the whole scene and not just the advert object's own.
    const Json disabling = {
        {"name", "Off"},
        {"components",
         Json::array({{{"type", "Button"},
                       {"onClick", Json::array({{{"target", {{"ref", 2}}}, {"method", "Disable"}}})}}})}};
    ExpectProblems({
        {"advert-shipped", Scene({AdvertObject()}), nullptr},
        {"advert-nested", Scene({nested}), "the AdsController must be on a root object"},
        {"advert-empty-entry", Scene({emptyEntry}), "provider 1 is empty"},
        {"advert-banner-elsewhere", Scene({bannerElsewhere, banner}),
         "an AutoBanner must sit on the AdsController"},
        {"advert-identifier", Scene({identifier}), "videoGameId"},
        {"advert-disable", Scene({AdvertObject(), disabling}), "call the AdsController's Disable"},
    });
}

TEST_F(SceneRulesTest, TheAdvertNetworkScriptMustBeSound) {
    std::filesystem::create_directories(dir.path() / "settings");
    // Only the folder exists so far, and the missing file must itself be reported.
    EXPECT_NE(CheckAdNetworkScript()[0].message.find("is missing"), std::string::npos);
    // A word where a truth value belongs: the message has to give the path to the field and the
    // kind expected.
    std::ofstream(dir.path() / "settings" / "ad-networks.json") << R"({"mobile": {"fill": "yes"}})";
    const auto problems = CheckAdNetworkScript();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].message.find("/mobile/fill: expected true or false"), std::string::npos)
        << problems[0].message;
    // Opening the file again replaces its text. A script that sets just one field of one network
    // is accepted, so the rest may be left out.
    std::ofstream(dir.path() / "settings" / "ad-networks.json") << R"({"video": {"outcome": "skipped"}})";
    EXPECT_TRUE(CheckAdNetworkScript().empty());
}

// A broken store script once passed the checker; the shipped game then sold nothing.
TEST_F(SceneRulesTest, TheStoreAndAnalyticsScriptsMustBeSound) {
    std::filesystem::create_directories(dir.path() / "settings");
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir.path() / "settings" / name) << text;
    };
    const std::string store = R"({"products": [{"id": "noads", "price": 2.99}]})";
    const std::string analytics = R"({"record": true})";
    struct Case {
        const char* name;
        std::string store, analytics;
        const char* problem;  // nullptr: none
    };
    // Each case damages at most one of the two scripts, so the one problem shows which file the
    // checker blames. In the price case the number begins at column 40 of its line, and 1e999 is
    // beyond the range of a double.
    const Case cases[] = {
        {"sound", store, analytics, nullptr},
        {"store empty", "", analytics, "settings/store.json: Store script settings/store.json: /: not JSON"},
        {"store price out of range", R"({"products": [{"id": "noads", "price": 1e999}]})", analytics,
         "/: not JSON: a number out of range at line 1, column 40"},
        {"store wrong kind", R"({"products": [{"id": 3}]})", analytics, "/products/0/id: expected a string"},
        {"analytics wrong kind", store, R"({"record": "yes"})",
         "settings/analytics-services.json: Analytics services script settings/analytics-services.json: "
         "/record: expected true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("store.json", c.store);
        write("analytics-services.json", c.analytics);
        const auto problems = CheckStoreAndAnalyticsScripts();
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << problems.front().where << ": " << problems.front().message;
            continue;
        }
        ASSERT_EQ(problems.size(), 1u);
        // The place and the text are joined so that a case can ask for the file's name, for the
        // message or for both in a single fragment.
        const std::string said = problems[0].where + ": " + problems[0].message;
        EXPECT_NE(said.find(c.problem), std::string::npos) << said;
    }
    // The last case left a broken analytics script behind. It is made sound again, so that
    // removing the store script is the only thing left to report.
    write("analytics-services.json", analytics);
    std::filesystem::remove(dir.path() / "settings" / "store.json");
    ASSERT_EQ(CheckStoreAndAnalyticsScripts().size(), 1u);
    EXPECT_EQ(CheckStoreAndAnalyticsScripts()[0].message, "is missing");
}

TEST_F(SceneRulesTest, CoinAwardsNeedTheShopTheFlyingCoinsAndARectCoinTemplate) {
    // Writes any document as a resource under the path by which scenes name it, that is, without
    // Resources and ".json".
    auto resource = [this](const std::string& path, const Json& doc) {
        const auto file = dir.path() / "Resources" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << doc.dump();
    };
    resource(
        "Good/Plain",
        {{"type", "ShopItemScriptable"}, {"scinType", "scin"}, {"isDefault", true}, {"iconSprite", "Icon"}});
    resource("Icon", {{"type", "Sprite"}});
    // The two coins differ only in their transform: this one has a rect transform, FlatCoin below
    // has none given. That difference alone makes the second unfit as a template.
    resource("RectCoin", Json::parse(R"({"name": "RectCoin", "transform": {"type": "RectTransform"},
        "components": [{"type": "FlyingCoin"}]})"));
    resource("FlatCoin", Json::parse(R"({"name": "FlatCoin", "components": [{"type": "FlyingCoin"}]})"));
    auto coins = [](const char* coinTemplate) {
        // Without a template the pool is written as an empty object, so the manager and its pool
        // are there and only the template is absent.
        Json pool = Json::object();
        if (coinTemplate) pool["pooledObject"] = {{"asset", coinTemplate}};
        return Json{{"name", "Coins"},
                    {"components", Json::array({{{"type", "FlyingCoinsManager"}, {"coinsPool", pool}}})}};
    };
    const Json awards = One("CoinsForAdsManager", nullptr, {});
    const Json shop = ShopOver("Good", {"scin"});
    // The sound scene has all three parts, and each "awards" case takes one of them away. The two
    // "coins" cases have no CoinsForAdsManager, so they need no shop, and the rules on the
    // template apply to them all the same.
    ExpectProblems({
        {"awardsgood", Scene({shop, coins("RectCoin"), awards}), nullptr},
        {"awardsnoshop", Scene({coins("RectCoin"), awards}), "a CoinsForAdsManager without a ShopPanel"},
        {"awardsnocoins", Scene({shop, awards}), "a CoinsForAdsManager without a FlyingCoinsManager"},
        {"coinsflat", Scene({coins("FlatCoin")}), "Coins: the coin template FlatCoin has no rect transform"},
        {"coinsnone", Scene({coins(nullptr)}), "Coins: the FlyingCoinsManager's coin pool has no template"},
    });
}

TEST_F(SceneRulesTest, TheRouletteHasAPriceAButtonAndSomethingToWin) {
    auto record = [this](const std::string& path, bool isDefault) {
        const auto file = dir.path() / "Resources" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << Json{
            {"type", "ShopItemScriptable"},
            {"scinType", "scin"},
            {"isDefault", isDefault},
            {"iconSprite", "Icon"}}.dump();
    };
    record("Roulette/Plain", true);
    record("Roulette/Red", false);
    // This folder has a default and nothing else. A default does not count as something to win, so
    // the roulette over it has no prize, while the shop page by itself is complete.
    record("OnlyDefault/Plain", true);
    std::ofstream(dir.path() / "Resources" / "Icon.json") << R"({"type": "Sprite"})";
    // A shop with its roulette; the button is the shop's own object's.
    auto shopWithRoulette = [](const std::string& folder, int cost, bool button) {
        // The shop has one page, so the prize has to come from page 0.
        Json shop = ShopOver(folder, {"scin"});
        shop["children"] = Json::array(
            {{{"name", "Unlock"}, {"components", Json::array({{{"type", "ExtendedButton"}, {"id", 2}}})}}});
        Json roulette = {{"type", "UnlockRoulette"}, {"unlockCost", cost}};
        // The button with id 2 stays among the shop's children either way; without this line the
        // roulette just does not refer to it.
        if (button) roulette["unlockButton"] = {{"ref", 2}};
        // The roulette goes on the same object as the ShopPanel, so its problems are reported for
        // "Shop".
        shop["components"].push_back(roulette);
        return shop;
    };
    // The sound case costs 500 and has Red to win beside the default. Each of the others changes
    // one of the three arguments: the price, the button or the folder.
    ExpectProblems({
        {"roulettegood", Scene({shopWithRoulette("Roulette", 500, true)}), nullptr},
        {"roulettefree", Scene({shopWithRoulette("Roulette", 0, true)}),
         "Shop: the UnlockRoulette costs 0; it must cost above 0"},
        {"roulettenobutton", Scene({shopWithRoulette("Roulette", 500, false)}),
         "Shop: the UnlockRoulette has no unlockButton"},
        {"roulettenothing", Scene({shopWithRoulette("OnlyDefault", 500, true)}),
         "the UnlockRoulette has no record to win: page 0 (\"scin\") sells no record but its default"},
    });
}

// The two mission panels with their templates: a marker with the bool "Active", an icon with its
// count text, image and both triggers; `marker` and `icon` name the templates the panels copy.
Json MissionPanels(Json marker, Json icon, const std::function<void(Json&)>& change = {}) {
    // Lives is children[0] of the canvas and Steps children[1]; the case that keeps its marker
    // inside the panel reaches Lives by that position. A null template is written as it is and
    // leaves the reference empty.
    Json canvas = {
        {"id", 10},
        {"name", "Canvas"},
        {"components", Json::array({{{"type", "Canvas"}}})},
        {"children", Json::array({{{"id", 20},
                                   {"name", "Lives"},
                                   {"components",
                                    Json::array({{{"type", "LivesPanel"}, {"livePanelTemplate", marker}}})}},
                                  {{"id", 30},
                                   {"name", "Steps"},
                                   {"components", Json::array({{{"type", "MissionStepPanel"},
                                                                {"missionStepIconTemplate", icon},
                                                                {"stepsContainer", {{"ref", 31}}},
                                                                {"newStepSound", "Audio/Step"}}})},
                                   {"children", Json::array({{{"id", 31}, {"name", "Row"}}})}}})}};
    if (change) change(canvas);
    return canvas;
}

TEST_F(SceneRulesTest, TheMissionPanelsCopyWholeResourceTemplates) {
    // Takes the file name with its extension, unlike the resource names in the scenes, and makes
    // the folders it needs.
    auto write = [&](const std::string& resource, const std::string& text) {
        const auto file = dir.path() / "Resources" / resource;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    };
    // Writes a controller with one idle state and the given parameters. `parameters` is raw JSON
    // and may be left empty for an animator without any.
    auto controller = [&](const char* name, const char* parameters) {
        write(
            std::string("Anim/") + name + ".json",
            std::string(R"({"type": "AnimatorController", "parameters": [)") + parameters +
                R"(], "clips": [{"name": "Idle"}], "layers": [{"states": [{"name": "Idle", "clip": "Idle"}]}]})");
    };
    controller("Marker", R"({"name": "Active", "type": "Bool"})");
    controller("Plain", "");
    controller("Icon",
               R"({"name": "Activate", "type": "Trigger"}, {"name": "Disactivate", "type": "Trigger"})");
    // Has "Activate" but not "Disactivate", so the check must look for each trigger and report the
    // one that is absent.
    controller("HalfIcon", R"({"name": "Activate", "type": "Trigger"})");
    // A marker template is an animator and a LivePanel that refers to it. Only the controller
    // differs between the two written below, so "DullMarker" is whole except for the missing bool.
    auto marker = [&](const char* name, const char* anim) {
        write(std::string("UI/") + name + ".json",
              std::string(R"({"name": "M", "components": [{"type": "Animator", "id": 1, "controller": ")") +
                  anim + R"("}, {"type": "LivePanel", "anim": {"ref": 1}}]})");
    };
    marker("Marker", "Anim/Marker");
    marker("DullMarker", "Anim/Plain");
    // The Picture child is always there; without the image it is only the reference in
    // MissionStepIcon that is null. The rule is about what the icon refers to, not about what it
    // contains.
    auto icon = [&](const char* name, const char* anim, bool withImage) {
        write(
            std::string("UI/") + name + ".json",
            std::string(R"({"name": "I", "components": [{"type": "Animator", "id": 1, "controller": ")") +
                anim +
                R"("}, {"type": "MissionStepIcon", "iconAnimation": {"ref": 1}, "countText": {"ref": 3}, "iconImage": )" +
                (withImage ? R"({"ref": 5})" : "null") +
                R"(}], "children": [{"name": "Count", "components": [{"type": "Text", "id": 3}]},
                                     {"name": "Picture", "components": [{"type": "Image", "id": 5}]}]})");
    };
    icon("Icon", "Anim/Icon", true);
    icon("BlindIcon", "Anim/Icon", false);
    icon("HalfIcon", "Anim/HalfIcon", true);
    // An object without components, so a reference to it finds no LivePanel and the scene does not
    // load.
    write("UI/Bare.json", R"({"name": "Bare"})");
    std::filesystem::create_directories(dir.path() / "Resources" / "Audio");
    // The step panel names this sound, so it must exist for the sound scene to pass.
    std::filesystem::copy_file(std::filesystem::path(STASH_CONTENT_DIR) / "Resources" / "Audio" / "Step.wav",
                               dir.path() / "Resources" / "Audio" / "Step.wav");
    const Json markerT = {{"asset", "UI/Marker"}}, iconT = {{"asset", "UI/Icon"}};
    // A marker kept in the scene, under the lives panel.
    auto markerInside = [](Json& c) {
        // Builds the marker as a child of the lives panel, with its own animator. It is a complete
        // template, so the only fault is that it sits inside the panel that would copy it.
        c["children"][0]["children"] = Json::array(
            {{{"id", 21},
              {"name", "Kept"},
              {"components", Json::array({{{"type", "Animator"}, {"id", 22}, {"controller", "Anim/Marker"}},
                                          {{"type", "LivePanel"}, {"id", 23}, {"anim", {{"ref", 22}}}}})}}});
        // Points at the LivePanel component by id within the scene, in place of the resource the
        // shipped panel uses.
        c["children"][0]["components"][0]["livePanelTemplate"] = {{"ref", 23}};
    };
    // Every case keeps one of the two panels whole, so a message naming Canvas/Lives or
    // Canvas/Steps also shows that the other panel raised nothing.
    ExpectProblems({
        {"panels", Scene({MissionPanels(markerT, iconT)}), nullptr},
        {"markerinside", Scene({MissionPanels(markerT, iconT, markerInside)}),
         "Canvas/Lives: a LivesPanel that keeps its template inside it"},
        // A template without the panel's component does not load.
        {"nomarker", Scene({MissionPanels({{"asset", "UI/Bare"}}, iconT)}),
         "livePanelTemplate: the reference points to Bare (GameObject), which has no LivePanel"},
        {"emptymarker", Scene({MissionPanels(nullptr, iconT)}),
         "Canvas/Lives: a LivesPanel without livePanelTemplate"},
        {"dullmarker", Scene({MissionPanels({{"asset", "UI/DullMarker"}}, iconT)}),
         "Canvas/Lives: a LivesPanel with a marker template whose animator has no bool parameter \"Active\""},
        {"blindicon", Scene({MissionPanels(markerT, {{"asset", "UI/BlindIcon"}})}),
         "Canvas/Steps: a MissionStepPanel with an icon template without its count text or image"},
        {"halficon", Scene({MissionPanels(markerT, {{"asset", "UI/HalfIcon"}})}),
         "Canvas/Steps: a MissionStepPanel with an icon template whose animator has no trigger parameter "
         "\"Disactivate\""},
        {"noicon", Scene({MissionPanels(markerT, nullptr)}),
         "Canvas/Steps: a MissionStepPanel without missionStepIconTemplate"},
    });
}

// ---- baked lighting ----------------------------------------------------------------------------

// A baked ground as lightbake leaves it: one cube lit, its UVs one per vertex, one lightmap.
Json BakedGround(const std::function<void(Json& data)>& change = {}) {
    Json uv = Json::array();
    // The count is taken from the cube itself, so that there is exactly one pair for each vertex.
    // A cube has 24, four for each of its six faces, and not 8, as corners are not shared between
    // faces.
    for (int i = 0; i < engine::Mesh::CreatePrimitive(engine::PrimitiveType::Cube)->vertexCount(); ++i)
        uv.push_back({0.5, 0.5});
    // The entry refers to the floor's filter (3200) and renderer (3201) by id, and its lightmap by
    // position in m_Lightmaps. With a single lightmap the only valid index is 0.
    Json data = {{"type", "TemplateLightmapData"},
                 {"lightMappedMaterial", "Materials/Lightmapped"},
                 {"m_Lightmaps", {"Lightmaps/Ground"}},
                 {"m_RendererInfo",
                  {{{"renderer", {{"ref", 3201}}},
                    {"meshFilter", {{"ref", 3200}}},
                    {"lightmapIndex", 0},
                    {"uv", uv}}}}};
    // Changes only the lightmap data. The floor with its mesh and material is the same in every
    // case.
    if (change) change(data);
    return {{"name", "Ground"},
            {"components", {data}},
            {"children",
             {{{"name", "Floor"},
               {"components",
                {{{"type", "MeshFilter"}, {"id", 3200}, {"mesh", "Meshes/Cube"}},
                 {{"type", "MeshRenderer"}, {"id", 3201}, {"materials", {"Materials/Lightmapped"}}}}}}}}};
}

TEST_F(SceneRulesTest, BakedLightmapDataMatchesItsArraysAndMeshes) {
    const auto resources = dir.path() / "Resources";
    std::filesystem::create_directories(resources / "Meshes");
    std::filesystem::create_directories(resources / "Materials");
    // The floor's mesh is the same primitive the UVs were counted from; another mesh here would
    // make the sound case fail on the number of vertices.
    std::ofstream(resources / "Meshes/Cube.json") << R"({"type": "Mesh", "primitive": "Cube"})";
    std::ofstream(resources / "Materials/Lightmapped.json")
        << R"({"type": "Material", "shader": "Lightmapped"})";
    // A tiny picture is enough: it is there so that the reference in m_Lightmaps has something to
    // load.
    engine::Texture lightmap(2, 2);
    engine::WritePng(resources / "Lightmaps/Ground.png", lightmap);
    // Index 1 is out of range with one lightmap, and index 0 is out of range once the list is
    // empty. Erasing a single pair leaves 23 UVs for 24 vertices, so the numbers must be equal and
    // not merely close.
    ExpectProblems({
        {"baked", Scene({BakedGround()}), nullptr},
        {"pastlightmaps", Scene({BakedGround([](Json& d) { d["m_RendererInfo"][0]["lightmapIndex"] = 1; })}),
         "Ground: TemplateLightmapData m_RendererInfo[0]: lightmapIndex 1 is outside m_Lightmaps (1)"},
        {"nolightmaps", Scene({BakedGround([](Json& d) { d["m_Lightmaps"] = Json::array(); })}),
         "m_RendererInfo[0]: lightmapIndex 0 is outside m_Lightmaps (0)"},
        {"shortuv", Scene({BakedGround([](Json& d) { d["m_RendererInfo"][0]["uv"].erase(0); })}),
         "m_RendererInfo[0]: 23 uv for the 24 vertices of Ground/Floor's mesh"},
        {"norenderer", Scene({BakedGround([](Json& d) { d["m_RendererInfo"][0].erase("renderer"); })}),
         "m_RendererInfo[0] names no renderer"},
        {"nomaterial", Scene({BakedGround([](Json& d) { d.erase("lightMappedMaterial"); })}),
         "Ground: TemplateLightmapData has no lightMappedMaterial"},
        // Without UVs an entry is left alone in play, so nothing need match.
        {"nouv", Scene({BakedGround([](Json& d) {
             // With no UVs the index 7 passes as well, although there is just one lightmap; the
             // same index with UVs would be refused.
             d["m_RendererInfo"][0]["uv"] = Json::array();
             d["m_RendererInfo"][0]["lightmapIndex"] = 7;
         })}),
         nullptr},
    });
}

}  // namespace
}  // namespace stash

namespace stash {
namespace {

// The options panel with an animator of the given parameters.
Json Options(const char* controller) {
    // The panel refers to the animator beside it, so the controller named here decides which
    // parameters it finds.
    return {{"name", "Options"},
            {"components", Json::array({{{"type", "Animator"}, {"id", 2}, {"controller", controller}},
                                        {{"type", "OptionsPanel"}, {"anim", {{"ref", 2}}}}})}};
}
// Arrow buttons: a driver on "Horizontal" with a right (10) and a left (11) helper.
Json Arrows(const std::function<void(Json& right, Json& left)>& change = {}) {
    // Each helper writes an axis of its own, "Horizontal Right" and "Horizontal Left", and the
    // driver reads both to write "Horizontal". In this form each of the three axes has one writer.
    Json right = {
        {"type", "AxisControllerUIButton"}, {"id", 10}, {"axisName", "Horizontal Right"}, {"sens", 1}};
    Json left = {
        {"type", "AxisControllerUIButton"}, {"id", 11}, {"axisName", "Horizontal Left"}, {"sens", -1}};
    // Applied before the helpers are placed in the object, so a case works on the two components
    // directly and needs no positions.
    if (change) change(right, left);
    return {{"name", "Arrows"},
            {"components", Json::array({{{"type", "AxisControllerUIButton"},
                                         {"axisName", "Horizontal"},
                                         {"positive", {{"ref", 10}}},
                                         {"negative", {{"ref", 11}}}}})},
            {"children", Json::array({{{"name", "Right"}, {"components", Json::array({right})}},
                                      {{"name", "Left"}, {"components", Json::array({left})}}})}};
}
// The axis becomes part of the object's name, so a message that lists writers shows which keys are
// meant, as in "Keys Horizontal".
Json Keys(const char* axis) {
    return {{"name", std::string("Keys ") + axis},
            {"components", Json::array({{{"type", "AxisController"},
                                         {"axisName", axis},
                                         {"range", {-1, 1}},
                                         {"keys", Json::array({"RightArrow", "LeftArrow"})}}})}};
}
// A figure with the shower on its root, with or without a character there.
Json Figure(bool withCharacter) {
    // The marker the shower points at is always present; only the character beside the shower can
    // be absent.
    Json components = Json::array({{{"type", "CharacterDirectionShower"}, {"dirTarget", {{"ref", 5}}}}});
    if (withCharacter) components.push_back({{"type", "Character"}});
    return {{"name", "Figure"},
            {"components", components},
            {"children", Json::array({{{"name", "Marker"}, {"transform", {{"id", 5}}}}})}};
}

TEST_F(SceneRulesTest, OptionsPanelsShowersHelpersAndOneWriterPerAxis) {
    // Writes a controller with the given parameters, as raw JSON, and one idle state, which is all
    // that a check of parameters needs.
    const auto controller = [&](const char* name, const char* parameters) {
        std::filesystem::create_directories(dir.path() / "Resources" / "Anim");
        std::ofstream(dir.path() / "Resources" / "Anim" / (std::string(name) + ".json"))
            << R"({"type": "AnimatorController", "parameters": [)" << parameters
            << R"(], "clips": [{"name": "Idle"}], "layers": [{"states": [{"name": "Idle", "clip": "Idle"}]}]})";
    };
    controller("Options", R"({"name": "Show", "type": "Trigger"}, {"name": "Hide", "type": "Trigger"})");
    controller("ShowOnly", R"({"name": "Show", "type": "Trigger"})");
    // "Hide" exists here but as a bool. It is refused like a missing one, so the name and the type
    // must both fit.
    controller("HideBool", R"({"name": "Show", "type": "Trigger"}, {"name": "Hide", "type": "Bool"})");
    // In "controls" the arrows write "Horizontal" and the keys "Vertical", one writer each.
    // Putting the keys on "Horizontal" gives that axis two, and the stick collides with keys on
    // "Vertical" because it writes both axes. The arrow message lists the driver alone, as its
    // helpers are on axes of their own.
    ExpectProblems({
        {"controls", Scene({Options("Anim/Options"), Arrows(), Keys("Vertical"), Figure(true)}), nullptr},
        {"nohide", Scene({Options("Anim/ShowOnly")}),
         "Options: an OptionsPanel whose animator has no trigger parameter \"Hide\""},
        {"hidebool", Scene({Options("Anim/HideBool")}), "whose animator has no trigger parameter \"Hide\""},
        {"noanimator",
         Scene({Json::parse(R"({"name": "Options", "components": [{"type": "OptionsPanel"}]})")}),
         "Options: an OptionsPanel without an animator"},
        {"nofigure", Scene({Figure(false)}), "Figure: a CharacterDirectionShower with no ICharacter"},
        {"namelesshelper", Scene({Arrows([](Json& right, Json&) { right["axisName"] = ""; })}),
         "Arrows/Right: the positive helper of Arrows has no axis name"},
        {"helperondriver", Scene({Arrows([](Json&, Json& left) {
             // With a step of 0 the helper on its driver's axis is refused; the case below keeps
             // the step at -1 on the same axis and is allowed. The step therefore decides, not the
             // shared name alone.
             left["axisName"] = "Horizontal";
             left["sens"] = 0;
         })}),
         "Arrows/Left: the negative helper of Arrows writes its driver's axis \"Horizontal\" too"},
        // On its driver's axis with a negative step it writes nothing: allowed.
        {"negativeondriver", Scene({Arrows([](Json&, Json& left) { left["axisName"] = "Horizontal"; })}),
         nullptr},
        {"twowriters", Scene({Arrows(), Keys("Horizontal")}),
         "the axis \"Horizontal\" has 2 writers, and the last write wins: Arrows (AxisControllerUIButton), "
         "Keys Horizontal (AxisController)"},
        {"stickandkeys", Scene({Stick(), Keys("Vertical")}), "the axis \"Vertical\" has 2 writers"},
    });
}

// The end panels of a mission or run scene as shipped, each part open to one change.
struct EndScene {
    // The defaults describe a whole mission scene. A case changes only the fields it is about, and
    // EndPanels turns the result into a document.
    bool run = false;
    // Must have one entry for each result, as must `statuses`: one in a mission, and four in the
    // run scene the test builds with three runs.
    Json rewards = Json::array({50});
    int statuses = 1;
    const char* unsetWin = nullptr;   // a win panel field left out
    const char* unsetFail = nullptr;  // a fail panel field left out
    // Read for a mission only, as is gameOverReload, because a run scene is built without a fail
    // panel and without these listeners.
    bool failListener = true;
    // When false the listener is still in the scene but inactive, which must count the same as
    // having none.
    bool winListenerActive = true;
    bool gameOverReload = true;
    // Read for a run scene only, where a reload after the win panel is a fault; in a mission that
    // reload is always included.
    bool runReload = false;
};

Json EndPanels(const EndScene& e) {
    // Builds one bound call. The argument is written only when there is one, so calls such as
    // Activate carry no "arg" at all.
    auto call = [](int target, const char* method, Json arg = nullptr) {
        Json c = {{"target", {{"ref", target}}}, {"method", method}};
        if (!arg.is_null()) c["arg"] = arg;
        return c;
    };
    // Builds an object that listens to one event. Without a delay neither useDelay nor delayTime
    // is written.
    auto handler = [](const char* name, const char* event, Json actions, std::optional<float> delay = {}) {
        Json c = {{"type", "EventHandler"}, {"events", Json::array({event})}, {"action", actions}};
        if (delay) c.update({{"useDelay", true}, {"delayTime", *delay}});
        return Json{{"name", name}, {"components", Json::array({c})}};
    };
    // The same sprite is repeated, since the rule compares only how many there are.
    Json statuses = Json::array();
    for (int i = 0; i < e.statuses; ++i) statuses.push_back("Sprites/Status");
    // Every reference leads to a part built below: 14 is the award's label, 15 its rect transform,
    // used for both ends of the flight, 16 the Continue object and 17 the status image.
    Json win = {{"type", "WinPanel"},
                {"id", 11},
                {"awardText", {{"ref", 14}}},
                {"flyingFrom", {{"ref", 15}}},
                {"flyingTo", {{"ref", 15}}},
                {"levelDoneSound", "Audio/Step"},
                {"continueHandler", {{"ref", 16}}},
                {"status", {{"ref", 17}}},
                {"statuses", statuses},
                {"rewards", e.rewards}};
    // Leaves the field out altogether; the part it referred to stays in the scene.
    if (e.unsetWin) win.erase(e.unsetWin);
    Json fail = {{"type", "FailPanel"},
                 {"id", 21},
                 {"countDownProgressImage", {{"ref", 22}}},
                 {"countDownProgressText", {{"ref", 23}}}};
    if (e.unsetFail) fail.erase(e.unsetFail);
    // The win panel starts inactive, so something has to show it first. Ids 10 and 11 are its
    // object and its WinPanel component, and the listener below needs both.
    Json children = Json::array(
        {{{"id", 10},
          {"name", "Win"},
          {"active", false},
          {"components", Json::array({win})},
          {"children", Json::array({{{"id", 12},
                                     {"name", "Award"},
                                     {"transform", {{"type", "RectTransform"}, {"id", 15}}},
                                     {"components", Json::array({{{"type", "Text"}, {"id", 13}},
                                                                 {{"type", "FormattedText"},
                                                                  {"id", 14},
                                                                  {"text", {{"ref", 13}}},
                                                                  {"values", Json::array({"0"})}}})}},
                                    {{"id", 16}, {"name", "Continue"}},
                                    {{"name", "Status"},
                                     {"components", Json::array({{{"type", "Image"}, {"id", 17}}})}}})}}});
    Json objects =
        Json::array({{{"name", "EventManager"}, {"components", Json::array({{{"type", "EventManager"}}})}}});
    if (e.run) {
        // Three empty rows make three runs. The end panel cases show that four rewards and four
        // statuses belong to them.
        objects.push_back(
            {{"name", "GameController"},
             {"components", Json::array({{{"type", "GameControllerMax"},
                                          {"runSettings", Json::array({Json::object(), Json::object(),
                                                                       Json::object()})}}})}});
    } else {
        objects.push_back(
            {{"name", "GameController"}, {"components", Json::array({{{"type", "GameController"}}})}});
        // Only a mission has a fail panel. Like the win panel it is inactive, with id 20 for its
        // object and 21 for its component.
        children.push_back(
            {{"id", 20},
             {"name", "Fail"},
             {"active", false},
             {"components", Json::array({fail})},
             {"children",
              Json::array(
                  {{{"name", "Ring"}, {"components", Json::array({{{"type", "Image"}, {"id", 22}}})}},
                   {{"name", "Seconds"}, {"components", Json::array({{{"type", "Text"}, {"id", 23}}})}}})}});
        // The reloader has id 31, which both reload listeners below call. A run scene gets one
        // only when a case asks for the reload.
        objects.push_back(
            {{"name", "Reloader"}, {"components", Json::array({{{"type", "SceneReloader"}, {"id", 31}}})}});
    }
    objects.push_back({{"name", "Canvas"}, {"children", children}});
    // Shows the object first and then activates the panel on it. Both calls are part of what the
    // rule looks for: the panel must be shown and activated.
    Json winListener =
        handler("Win Listener", "OnWin", Json::array({call(10, "SetActive", true), call(11, "Activate")}));
    if (!e.winListenerActive) winListener["active"] = false;
    objects.push_back(winListener);
    if (!e.run) {
        // The listener for "OnFail" mirrors the one for "OnWin". Leaving it out keeps the fail
        // panel in the scene with nothing to open it.
        if (e.failListener)
            objects.push_back(handler("Fail Listener", "OnFail",
                                      Json::array({call(20, "SetActive", true), call(21, "Activate")})));
        // A mission has to reload after a lost game as well as after the win panel. This listener
        // can be left out to show that the one below does not make up for it.
        if (e.gameOverReload)
            objects.push_back(
                handler("Game Over Reload", "OnGameOver", Json::array({call(31, "ReloadActiveScene")}), 2));
        objects.push_back(
            handler("Finish Reload", "OnWinPanelFinish", Json::array({call(31, "ReloadActiveScene")}), 1));
    } else if (e.runReload) {
        // Brings its own reloader with the same id 31, which is free here because the mission
        // branch above was not taken.
        objects.push_back(
            {{"name", "Reloader"}, {"components", Json::array({{{"type", "SceneReloader"}, {"id", 31}}})}});
        objects.push_back(
            handler("Finish Reload", "OnWinPanelFinish", Json::array({call(31, "ReloadActiveScene")})));
    }
    return Json{{"objects", objects}};
}

TEST_F(SceneRulesTest, EndPanelsAreWholeOpenedByTheirEventsAndFollowedByTheirReloads) {
    const auto resources = dir.path() / "Resources";
    std::filesystem::create_directories(resources / "Sprites");
    std::filesystem::create_directories(resources / "Audio");
    std::ofstream(resources / "Sprites" / "Status.json") << R"({"type": "Sprite"})";
    // The win panel names this sound and the status sprite above, so both must exist for the sound
    // scenes to pass.
    std::filesystem::copy_file(std::filesystem::path(STASH_CONTENT_DIR) / "Resources" / "Audio" / "Step.wav",
                               resources / "Audio" / "Step.wav");
    // Starts every case from fresh defaults, so a change made for one does not carry over to the
    // next.
    auto with = [](std::function<void(EndScene&)> change) {
        EndScene e;
        change(e);
        return EndPanels(e);
    };
    // Sets up a whole run scene first and applies the change last, so a case can override these
    // values: "endrunshort" lowers the 4 statuses to 3.
    auto runScene = [](std::function<void(EndScene&)> change) {
        EndScene e;
        e.run = true;
        e.rewards = Json::array({10, 25, 50, 100});
        e.statuses = 4;
        change(e);
        return EndPanels(e);
    };
    // The mission cases expect one result and the run cases four, so the same rule gives "0
    // rewards for 1 results" in one and "3 statuses for 4 results" in the other. "enddeaf" has a
    // listener with the right calls that is merely inactive. The last case shows the opposite
    // rules of the two scenes: a mission must reload and a run must not.
    const std::vector<SceneCase> cases = {
        {"endmission", with([](EndScene&) {}), nullptr},
        {"endshort", with([](EndScene& e) { e.rewards = Json::array(); }),
         "Win: a WinPanel has 0 rewards for 1 results"},
        {"endnegative", with([](EndScene& e) { e.rewards = Json::array({-5}); }),
         "has the negative reward -5 at 0"},
        {"endunset", with([](EndScene& e) { e.unsetWin = "flyingTo"; }), "Win: a WinPanel without flyingTo"},
        {"endfailunset", with([](EndScene& e) { e.unsetFail = "countDownProgressText"; }),
         "Fail: a FailPanel without countDownProgressText"},
        {"endunshown", with([](EndScene& e) { e.failListener = false; }),
         "Fail: no active listener of \"OnWin\" or \"OnFail\" shows and activates this FailPanel"},
        {"enddeaf", with([](EndScene& e) { e.winListenerActive = false; }),
         "Win: no active listener of \"OnWin\" or \"OnFail\" shows and activates this WinPanel"},
        {"endnoreload", with([](EndScene& e) { e.gameOverReload = false; }),
         "the mission scene does not reload on \"OnGameOver\""},
        {"endrun", runScene([](EndScene&) {}), nullptr},
        {"endrunshort", runScene([](EndScene& e) { e.statuses = 3; }),
         "Win: a WinPanel has 3 statuses for 4 results"},
        {"endrunreload", runScene([](EndScene& e) { e.runReload = true; }),
         "the run scene reloads on \"OnWinPanelFinish\""},
    };
    // These run scenes have no racers; that rule has its own cases.
    ExpectProblems(cases, "racer");
}

}  // namespace
}  // namespace stash

// ---- camera shake --------------------------------------------------------------------------------

namespace stash {
namespace {

TEST_F(SceneRulesTest, AShakerSharesNoNodeWithAFollowController) {
    const Json shaker = {{"type", "CameraShaker"}};
    const Json follow = {{"type", "CameraFollow"}};
    // Builds the same two components either on one node or with the shaker on a child of the
    // follower. The parent and child form must pass, so only sharing a node is refused and not
    // being part of one rig.
    auto rig = [&](bool together) {
        Json root = {{"name", "Camera Rig"}, {"components", Json::array({follow})}};
        if (together)
            root["components"].push_back(shaker);
        else
            root["children"] = Json::array({{{"name", "Shake"}, {"components", Json::array({shaker})}}});
        return root;
    };
    ExpectProblems({
        {"rig", Scene({rig(false)}), nullptr},
        {"together", Scene({rig(true)}), "Camera Rig: a CameraFollow and a CameraShaker on one node"},
    });
}

}  // namespace
}  // namespace stash
