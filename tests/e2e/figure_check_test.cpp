/*
 * Builds small JSON documents for levels, figures, racers, guards and skins, runs the content
 * checker over them and compares the problems it reports with the expected text. Helper functions
 * return complete parts wired together by numeric ids, and a test spoils one piece at a time, so
 * the expected list shows what that piece is for. The fixture writes the parts into a temporary
 * content folder, which must be set up before a check runs, and numbers its files with a counter
 * that the tests share. Most comparisons take in the whole list in order, so an extra or reordered
 * message fails too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/data/fields.h"
#include "engine/physics/physics.h"
#include "tests/support/world_fixture.h"
#include "tools/levelcheck/content_checker.h"

namespace stash {
namespace {

using engine::Json;
using Strings = std::vector<std::string>;

// Layer masks with a single bit set: 1 << 11 is 2048 and stands for layer 11, 1 << 13 is 8192 and
// stands for layer 13. The layer collision test below expects the number 11 in its message, so it
// depends on this shift.
constexpr int kHoldableMask = 1 << 11;
constexpr int kSlotMask = 1 << 13;

// The result is an array holding one object, because a transition's conditions are a list even
// when there is one of them.
Json On(const char* parameter) {
    return Json::array({{{"parameter", parameter}}});
}
// Carries no exit time, so the condition alone decides when the state is left. That can be before
// the clip's event has fired, which is what the tests on cut-off clips rely on.
Json Go(const char* to, const char* parameter) {
    return {{"to", to}, {"conditions", On(parameter)}};
}
// The counterpart of Go: time alone ends the state and no condition is given. With the default of
// 1 the clip plays to its end; a smaller value such as 0.2 leaves early, ahead of an event placed
// halfway.
Json AtEnd(const char* to, float exitTime = 1) {
    return {{"to", to}, {"hasExitTime", true}, {"exitTime", exitTime}};
}
// The clip's name doubles as the event's string parameter, so HandClip("Get") calls InvokeEvent
// with "Get". The event lies at 0.25 of a 0.5 second clip, which leaves room for a case to exit
// before it.
Json HandClip(const char* name) {
    return {{"name", name},
            {"length", 0.5},
            {"events", {{{"time", 0.25}, {"function", "InvokeEvent"}, {"stringParameter", name}}}}};
}

// A controller that walks, falls, picks up and puts down: the "Get" and "Put" clips call the
// holder halfway and are left at their end.
Json FigureController() {
    // Tests reach into the clips by position: 0 is Idle, 1 FallFlat, 2 Get and 3 Put. Insert new
    // clips at the end, or the cases that edit clips[2] will change the wrong one.
    Json c = {
        {"type", "AnimatorController"},
        {"parameters",
         {{{"name", "Move"}, {"type", "Bool"}},
          {{"name", "MoveSpeed"}, {"type", "Float"}},
          {{"name", "Fall"}, {"type", "Trigger"}},
          {{"name", "Get"}, {"type", "Trigger"}},
          {{"name", "Put"}, {"type", "Trigger"}},
          {{"name", "Hold"}, {"type", "Bool"}}}},
        {"clips",
         {{{"name", "Idle"}}, {{"name", "FallFlat"}, {"length", 1.2}}, HandClip("Get"), HandClip("Put")}}};
    // The order here matters as well, since tests index the states as 0 Idle, 1 FallFlat, 2 Get, 3
    // Put. Get and Put are entered from Idle alone, and both return to it at the end of their
    // clips.
    Json states = {
        {{"name", "Idle"}, {"clip", "Idle"}, {"transitions", {Go("Get", "Get"), Go("Put", "Put")}}},
        {{"name", "FallFlat"}, {"clip", "FallFlat"}},
        {{"name", "Get"}, {"clip", "Get"}, {"transitions", {AtEnd("Idle")}}},
        {{"name", "Put"}, {"clip", "Put"}, {"transitions", {AtEnd("Idle")}}}};
    // There is one layer. Its any-state transition makes "Fall" reach FallFlat from wherever the
    // figure is, including the middle of a pick-up, and FallFlat itself has no way out.
    c["layers"] = {{{"states", states}, {"anyStateTransitions", {Go("FallFlat", "Fall")}}}};
    return c;
}

// Level templates written into a content folder of their own, each with one figure "Player".
class FigureCheckTest : public testing::WorldTest {
  public:
    // Prepares the controllers, sprite and kinds that the cases refer to by resource name. A
    // derived fixture inherits them, so the racer tests can use the same controllers.
    void SetUp() override {
        // This override hides the base class's version, so the base set-up has to be called by
        // hand.
        WorldTest::SetUp();
        // Write puts files under this folder directly, while the checker looks resources up
        // through the content folder. Both must be the same place or nothing written here would be
        // found.
        engine::Paths::SetContentDir(dir.path());
        Write("Anim/Figure", FigureController().dump());
        // A deliberately poor controller. It has "Move" with the right type, but "MoveSpeed" is an
        // Int where a Float is wanted, so the case also proves that a matching name with the wrong
        // type is not accepted. It has no triggers, no FallFlat clip and no transitions.
        Write("Anim/Walker", R"({"type": "AnimatorController",
          "parameters": [{"name": "Move", "type": "Bool"}, {"name": "MoveSpeed", "type": "Int"}],
          "clips": [{"name": "Idle"}], "layers": [{"states": [{"name": "Idle", "clip": "Idle"}]}]})");
        // Inherits the parameters and states of Anim/Figure but swaps the FallFlat clip for one
        // called Tumble. Only the checks that look for the clip by name should then fail, which
        // makes two messages.
        Write("Anim/Renamed", R"({"type": "AnimatorOverrideController", "controller": "Anim/Figure",
          "overrides": [{"original": "FallFlat", "clip": {"name": "Tumble", "length": 2}}]})");
        // An empty sprite record is enough here: the kinds need an icon to point at, not a
        // picture.
        Write("Sprites/Kind", R"({"type": "Sprite"})");
        // Two kinds that differ in name alone, so that a test can offer an object of the wrong
        // kind for a slot.
        for (const char* kind : {"Kinds/A", "Kinds/B"})
            Write(kind, R"({"type": "HoldableObjectType", "icon": "Sprites/Kind"})");
        // A kind left without an icon on purpose, for the case about step icons.
        Write("Kinds/Plain", R"({"type": "HoldableObjectType"})");
    }
    // Turns a resource name into a file: "Anim/Figure" becomes Resources/Anim/Figure.json below
    // the temporary folder. Parent folders are created as needed, and writing a name again
    // replaces the earlier text.
    void Write(const std::string& resource, const std::string& text) {
        const auto file = dir.path() / "Resources" / (resource + ".json");
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement. The
        // checker can therefore read the whole file as soon as Write returns.
        std::ofstream(file) << text;
    }
    // Every problem the checker finds in a level of these steps and children, but the graph that
    // no test bakes. Unless told otherwise, the level's Library names the player's mover (id 2).
    Strings LevelProblems(const Json& steps, Json children, bool withLibrary = true) {
        // The counter is raised before use, so the first level of a test is Levels/Case1. A new
        // name for each call keeps the cases of one test from sharing a file.
        const std::string path = "Levels/Case" + std::to_string(++written);
        // The library goes in last so that the caller's children keep their indexes; tests that
        // expect a path such as /children/3 need that. The children were taken by value, so the
        // caller's list does not change.
        if (withLibrary) children.push_back(LibraryNaming(2));
        // The root object is always called "Level", which is why messages that give a path begin
        // with "Level/". The steps are resource names of holdable kinds, in order.
        Write(path, Json{{"name", "Level"},
                         {"components", Json::array({{{"type", "Level"}, {"steps", steps}}})},
                         {"children", children}}
                        .dump());
        // The filter works on a piece of the message text. If the checker words its navigation
        // graph message differently, nearly all the tests here will start to see one problem too
        // many.
        Strings found;
        for (const auto& p : CheckMissionLevel(path))
            if (p.message.find("navigation graph") == std::string::npos) found.push_back(p.message);
        return found;
    }
    // The figure's problems found by the checker in a level holding it.
    Strings Problems(const Json& figure) {
        // Uses a level with no steps and nothing but the figure. What the checker says about the
        // level itself is dropped by the prefix test, and the 8 characters of "Player: " are cut
        // off so that the cases can state the bare message.
        Strings found;
        for (const auto& p : LevelProblems(Json::array(), Json::array({figure})))
            if (p.starts_with("Player: ")) found.push_back(p.substr(8));
        return found;
    }
    // Points the library's "character" at a mover by id. Passing 2 names the mover that Player
    // builds; passing 3 names the extra mover of the library test. An id that is not in the level
    // would be a dangling reference.
    static Json LibraryNaming(int mover) {
        return {{"name", "Library"},
                {"components", {{{"type", "Library"}, {"character", {{"ref", mover}}}}}}};
    }
    // The temporary content folder that SetUp fills. It belongs to the fixture object, and
    // googletest makes a new one for each test, so files do not carry over from one test to the
    // next.
    testing::TempDir dir;
    // Counts the files written for cases, whatever their kind. It starts again at 0 for each test,
    // which is why a test that checks one level can expect the name Case1. A test that also
    // numbers its controllers with it will skip numbers: Hand1, Case2, Hand3.
    int written = 0;
};

// Ids in a figure: 1 the character, 2 the mover, 10 and 13 the hold and release sensors, 11 the animator's
// event receiver, 12 the view cone, 14 a receiver elsewhere, 920 the holder, 921 the releaser.
Json Body(const Json& animator, bool withArm = true) {
    // The receiver is always present because the default holder refers to its id, 11. A null
    // animator is left out rather than written as null, and a real one goes in front of the
    // receiver on the same object, where the holder's events have to be heard. Without the arm the
    // rig is missing altogether.
    Json components = Json::array({{{"type", "AnimationEventReceiver"}, {"id", 11}}});
    if (!animator.is_null()) components.insert(components.begin(), animator);
    Json body = {{"name", "Body"}, {"components", components}};
    if (withArm) body["children"] = {{{"name", "Rig"}, {"children", {{{"name", "RightLowerArm"}}}}}};
    return body;
}
// Complete wiring across three objects: the Character on the root (1), the sensor and view cone
// below the hand (10 and 12) and the receiver beside the animator (11). Each of those ids must
// exist in the figure that uses this holder. The ray mask equals the mask of its sensor.
Json DefaultHolder() {
    return {{"type", "Holder"},
            {"id", 920},
            {"character", {{"ref", 1}}},
            {"sensor", {{"ref", 10}}},
            {"targetGetter", {{"fovCollider", {{"ref", 12}}}, {"raycastLayers", kHoldableMask}}},
            {"eventReceiver", {{"ref", 11}}}};
}
// With 14 the reference still resolves, but to a receiver on the hand instead of the animator's
// object. This separates a badly placed receiver from a missing one.
Json HolderHearing(int receiver) {
    Json holder = DefaultHolder();
    holder["eventReceiver"] = {{"ref", receiver}};
    return holder;
}
// Shares view cone 12 with the holder but has a sensor of its own and looks for slots instead of
// loose objects, hence the other mask in both the sensor and the ray.
Json DefaultReleaser() {
    return {{"type", "HoldableReleaserMission"},
            {"id", 921},
            {"sensor", {{"ref", 13}}},
            {"targetGetter", {{"fovCollider", {{"ref", 12}}}, {"raycastLayers", kSlotMask}}}};
}
// The sensor's object sits on layer 2. The layer collision test switches off the pair 2 and 11, so
// changing the layer here would leave that test with nothing to detect.
Json SensorObject(const char* name, int id, int mask) {
    return {{"name", name},
            {"layer", 2},
            {"components",
             {{{"type", "SphereCollider"}, {"isTrigger", true}},
              {{"type", "VolumeSensor"}, {"id", id}, {"detectionMask", mask}}}}};
}
// A null source leaves the field out altogether, which is how a case gets a selector that watches
// nothing.
Json SelectorOver(const Json& source) {
    Json s = {{"type", "ObjectsSelector"}};
    if (!source.is_null()) s["seeHoldableObject"] = source;
    return s;
}
// Highlights over the holder and over the releaser, as the shipped player has.
Json Selectors(bool overHolder = true, bool overReleaser = true) {
    // The ids are those of the default holder and releaser. Leave out the second selector when the
    // releaser is left out, or its reference to 921 would point at nothing and the level would
    // fail to load before the figure is checked.
    Json list = Json::array();
    if (overHolder) list.push_back(SelectorOver({{"ref", 920}}));
    if (overReleaser) list.push_back(SelectorOver({{"ref", 921}}));
    return list;
}
// Describes a hand by its differences from a complete one: the defaults pass the check and a case
// names only the fields it spoils. The fields must be named in the order declared here, as
// designated initialisers require.
struct HandParts {
    bool active = true;
    Json holder = DefaultHolder();
    // The HoldController beside the holder. Guards are built without it, since only the player's
    // figure is asked for one.
    bool controller = true;
    Json releaser = DefaultReleaser();  // null for none
    // Adds a second receiver, id 14, to the hand itself. It is meant to be used together with
    // HolderHearing(14).
    bool otherReceiver = false;
    // Copied onto the hand one by one, so a case may give a list of its own, including an empty
    // one.
    Json selectors = Selectors();
};
// The holding pieces: holder, controller and releaser with their sensors and view cone below.
Json Hand(const HandParts& parts = {}) {
    // The holder comes first and the optional parts follow only when asked for. Both sensors and
    // the view cone are added below in any case, so dropping the releaser leaves its sensor behind
    // without a user, which the check does not mind.
    Json components = Json::array({parts.holder});
    if (parts.controller) components.push_back({{"type", "HoldController"}});
    if (!parts.releaser.is_null()) components.push_back(parts.releaser);
    if (parts.otherReceiver) components.push_back({{"type", "AnimationEventReceiver"}, {"id", 14}});
    for (const auto& s : parts.selectors) components.push_back(s);
    return {{"name", "Hand"},
            {"active", parts.active},
            {"components", components},
            {"children",
             {SensorObject("Hold Sensor", 10, kHoldableMask),
              SensorObject("Release Sensor", 13, kSlotMask),
              {{"name", "View"}, {"components", {{{"type", "ViewCone"}, {"id", 12}}}}}}}};
}
// The mover has id 2, the one the default library names, and the Character has id 1, the one the
// holder names. When the Character is left out, leave out the hand as well, because its holder
// would refer to an id that is no longer there.
Json Player(Json children, bool withCharacter = true) {
    Json components = Json::array({{{"type", "JoystickMover"}, {"id", 2}}});
    if (withCharacter) components.push_back({{"type", "Character"}, {"id", 1}, {"controlType", "player"}});
    return {{"name", "Player"}, {"components", components}, {"children", children}};
}
// The controller is given by resource name, so the file must have been written before the level is
// checked.
Json AnimatorWith(const std::string& controller) {
    return {{"type", "Animator"}, {"controller", controller}};
}

// Covers the parts that make a figure usable at all. A holder that is present but on an inactive
// object counts as missing. The Anim/Walker case gives nine messages: three missing triggers, two
// parameters missing or of the wrong type, the missing clip, and three states that are never
// entered. "Move" is absent from the list because that parameter is correct.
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
        {"its holder hidden",
         Player({Body(AnimatorWith("Anim/Figure")), Hand({.active = false})}),
         {"a Character without a Holder below it"}},
        {"no animator",
         Player({Body(nullptr), Hand()}),
         {"a Character without an animation controller below it"}},
        {"an animator without a controller",
         Player({Body({{"type", "Animator"}}), Hand()}),
         {"a Character whose animator has no controller"}},
        {"a controller that cannot fall",
         Player({Body(AnimatorWith("Anim/Walker")), Hand()}),
         {walker + "has no float parameter \"MoveSpeed\"", walker + "has no trigger parameter \"Fall\"",
          walker + "has no trigger parameter \"Get\"", walker + "has no trigger parameter \"Put\"",
          walker + "has no bool parameter \"Hold\"", walker + "has no clip \"FallFlat\"",
          walker + "enters no state \"FallFlat\" playing that clip on \"Fall\" from any state",
          walker + "enters no state on \"Get\"", walker + "enters no state on \"Put\""}},
        {"an override set renaming the fall",
         Player({Body(AnimatorWith("Anim/Renamed")), Hand()}),
         {renamed + "has no clip \"FallFlat\"",
          renamed + "enters no state \"FallFlat\" playing that clip on \"Fall\" from any state"}},
        {"a player's mover without a Character",
         Player({Body(AnimatorWith("Anim/Figure"))}, false),
         {"the player's mover has no Character beside it"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the whole list, so the complete figure has to give no message and a spoilt one
        // must not cause follow-up messages besides those listed.
        EXPECT_EQ(Problems(c.figure), c.problems);
    }
}

// Starts from a complete player and removes or misdirects one piece of the holding chain at a
// time. Replacement holders and releasers keep the ids 920 and 921, so that the selectors still
// find them and only the intended fault is left.
TEST_F(FigureCheckTest, ThePlayerNeedsEveryPieceOfHoldingWiredUp) {
    const struct {
        const char* what;
        HandParts hand;
        // Whether the rig contains the RightLowerArm object. Only the case about the bone sets it
        // to false.
        bool arm;
        Strings problems;
    } cases[] = {
        {"no hold controller",
         {.controller = false},
         true,
         {"the player's figure has no HoldController beside its Holder"}},
        {"no releaser",
         {.releaser = nullptr, .selectors = Selectors(true, false)},
         true,
         {"the player's figure has no HoldableReleaserMission"}},
        {"a holder that neither senses, sees nor hears",
         {.holder = {{"type", "Holder"}, {"id", 920}, {"character", {{"ref", 1}}}}},
         true,
         {"the player's Holder has no sensor", "the player's Holder has no view cone",
          "the player's Holder has no event receiver"}},
        {"a receiver away from the animator",
         {.holder = HolderHearing(14), .otherReceiver = true},
         true,
         {"the player's Holder listens to an event receiver that is not on the animator's object"}},
        {"a releaser that neither senses nor sees",
         {.releaser = {{"type", "HoldableReleaserMission"}, {"id", 921}}},
         true,
         {"the player's HoldableReleaserMission has no sensor",
          "the player's HoldableReleaserMission has no view cone"}},
        {"a rig without the right lower arm",
         {},
         false,
         {"the player's animator maps no right lower-arm bone"}},
        {"no highlight at all",
         {.selectors = Json::array()},
         true,
         {"the player has no ObjectsSelector over its Holder",
          "the player has no ObjectsSelector over its HoldableReleaserMission"}},
        {"no highlight of the slot to fill",
         {.selectors = Selectors(true, false)},
         true,
         {"the player has no ObjectsSelector over its HoldableReleaserMission"}},
        {"a highlight without a source",
         {.selectors = Json::array({SelectorOver({{"ref", 921}}), SelectorOver(nullptr)})},
         true,
         {"the player has an ObjectsSelector without a target source",
          "the player has no ObjectsSelector over its Holder"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The controller is the complete one in each case, so the messages can come only from the
        // hand, its wiring or the rig.
        EXPECT_EQ(Problems(Player({Body(AnimatorWith("Anim/Figure"), c.arm), Hand(c.hand)})), c.problems);
    }
}

// A reference can resolve and still be wrong: id 1 exists, but the Character there is not a target
// source. That is refused while loading, so the level gives a single problem in place of a list of
// the figure's faults.
TEST_F(FigureCheckTest, AHighlightOverWhatIsNoTargetSourceFailsTheLoadNamingFileAndField) {
    HandParts hand;
    // Added after the two default selectors, which are correct, so the failure has to come from
    // this one.
    hand.selectors.push_back(SelectorOver({{"ref", 1}}));  // the Character names no target
    // Calls LevelProblems directly because Problems keeps only messages that begin with "Player: "
    // and would hide one about the file.
    const Strings found =
        LevelProblems(Json::array(), {Player({Body(AnimatorWith("Anim/Figure")), Hand(hand)})});
    // Asserted rather than expected, because the lines below read found[0] and must not run on an
    // empty list.
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    EXPECT_NE(found[0].find("does not load"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("Case1"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("seeHoldableObject"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("IHoldableTargetSource"), std::string::npos) << found[0];
}

// What counts is whether the object is active once its parents are considered. The third case
// leaves the marker itself active and hides the group above it, and expects the same message as
// for a marker hidden directly.
TEST_F(FigureCheckTest, AnActivatorHiddenInItsTemplateFails) {
    const Json activator = {{"type", "Activator"}};
    // A complete figure stands in the level with the marker, so the library that LevelProblems
    // adds has mover 2 to refer to.
    const Json figure = Player({Body(AnimatorWith("Anim/Figure")), Hand()});
    const struct {
        const char* what;
        Json marker;
        Strings problems;
    } cases[] = {
        {"shown", {{"name", "Marker"}, {"components", {activator}}}, {}},
        {"hidden",
         {{"name", "Marker"}, {"active", false}, {"components", {activator}}},
         {"Marker: an Activator that is inactive in its template (author it shown; the slots hide it)"}},
        {"under a hidden parent",
         {{"name", "Group"},
          {"active", false},
          {"children", {{{"name", "Marker"}, {"components", {activator}}}}}},
         {"Marker: an Activator that is inactive in its template (author it shown; the slots hide it)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Strings found;
        // Keeps only the marker's messages. The level has no steps, and what the checker may say
        // about that is of no interest here.
        for (const auto& problem : LevelProblems(Json::array(), {figure, c.marker}))
            if (problem.starts_with("Marker: ")) found.push_back(problem);
        EXPECT_EQ(found, c.problems);
    }
}

// Switches off contact between the sensor's layer 2 and layer 11, so the holder's sensor could
// never notice a holdable. The releaser's sensor is on layer 2 too but looks for layer 13, and so
// gives no message.
TEST_F(FigureCheckTest, ASensorOnALayerThatNeverMeetsWhatItLooksForFails) {
    engine::Physics::IgnoreLayerCollision(2, 11);
    EXPECT_EQ(
        Problems(Player({Body(AnimatorWith("Anim/Figure")), Hand()})),
        Strings{"the player's Holder's sensor is on a layer that never meets layer 11, which it looks for"});
    // The collision matrix is shared state outside the level, so it is put back for whatever runs
    // next. The check above is an EXPECT, which does not leave the test on failure, so this line
    // is still reached.
    engine::Physics::IgnoreLayerCollision(2, 11, false);
}

// Holding works through an event fired halfway through the clip, so a state left before that
// moment would never pick up or put down. The cases edit a fresh controller to break this in
// different ways. Leaving on "Fall" is the one allowed exception, whether from the state itself or
// from any state.
TEST_F(FigureCheckTest, PickUpAndPutDownClipsFireTheirEventsAndOnlyAFallCutsThemShort) {
    // Returns a reference into the document being edited. The return type is spelled out because a
    // plain auto would copy the states and the changes would be lost.
    auto states = [](Json& c) -> Json& { return c["layers"][0]["states"]; };
    const struct {
        const char* what;
        // Edits the controller in place before it is written. The cases rely on the positions used
        // in FigureController: state 2 and clip 2 are Get, state 3 is Put, state 0 is Idle.
        std::function<void(Json&)> change;
        Strings problems;  // after "the Character's animation controller <path> "
    } cases[] = {
        {"as shipped", [](Json&) {}, {}},
        {"a fall may cut them",
         [&](Json& c) { states(c)[2]["transitions"].push_back(Go("FallFlat", "Fall")); },
         {}},
        {"a clip without its event",
         [](Json& c) { c["clips"][2].erase("events"); },
         {"enters the state \"Get\" on \"Get\" but its clip calls no InvokeEvent \"Get\""}},
        {"the event of the other moment",
         [](Json& c) { c["clips"][2]["events"][0]["stringParameter"] = "Put"; },
         {"enters the state \"Get\" on \"Get\" but its clip calls no InvokeEvent \"Get\""}},
        {"left when the figure moves",
         [&](Json& c) { states(c)[2]["transitions"].push_back(Go("Idle", "Move")); },
         {"leaves the state \"Get\" for \"Idle\" before its \"Get\" event; only \"Fall\" may"}},
        {"left at an exit time before the event",
         [&](Json& c) { states(c)[3]["transitions"] = {AtEnd("Idle", 0.2f)}; },
         {"leaves the state \"Put\" for \"Idle\" before its \"Put\" event; only \"Fall\" may"}},
        {"entered from any state",
         [&](Json& c) {
             // Takes "Get" away from Idle, so that the any-state transition added next is the only
             // way in.
             states(c)[0]["transitions"] = {Go("Put", "Put")};
             // Any state includes Put, so a "Get" arriving during the Put clip would leave it
             // before its event at 0.25 seconds. That is why the message is about Put although the
             // change concerns Get.
             c["layers"][0]["anyStateTransitions"].push_back(Go("Get", "Get"));
         },
         {"leaves the state \"Put\" for \"Get\" from any state before its \"Put\" event; only \"Fall\" may"}},
        {"a trigger that enters nothing",
         [&](Json& c) { states(c)[0]["transitions"] = {Go("Get", "Get")}; },
         {"enters no state on \"Put\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own controller file, since the expected messages contain its path.
        const std::string path = "Anim/Hand" + std::to_string(++written);
        Json controller = FigureController();
        c.change(controller);
        Write(path, controller.dump());
        // The cases give only the end of each message. The beginning holds the path and is added
        // here, as the number in it is not known until the case runs.
        Strings expected;
        for (const auto& p : c.problems)
            expected.push_back("the Character's animation controller " + path + " " + p);
        EXPECT_EQ(Problems(Player({Body(AnimatorWith(path)), Hand()})), expected);
    }
}

// One flag makes the difference between a slot and a loose object: with mission set the holdable
// is a slot and its collider a trigger, without it the object is free and its collider solid. An
// object installed on start does not count as free.
Json Holdable(const char* name, const char* kind, bool mission, bool installedOnStart = false) {
    return Json{{"name", name},
                {"components",
                 {{{"type", "HoldableObject"},
                   {"holdableType", kind},
                   {"isMission", mission},
                   {"installedOnStart", installedOnStart}},
                  {{"type", "Rigidbody"}},
                  {{"type", "BoxCollider"}, {"isTrigger", mission}}}}};
}

// For each kind named in the steps, the free objects must be at least as many as the slots. Two
// slots and one object give "2 slots but only 1 free objects", and the message appears once even
// though the step is listed twice. The cases also show how objects are named: by name alone while
// it is unique, by full path as soon as two share it.
TEST_F(FigureCheckTest, HoldablesNeedABodyAColliderAndAKindAndEveryStepEnoughObjects) {
    // The list of problems is compared without a filter, so the level needs a sound player for its
    // library to name.
    const Json player = Player({Body(AnimatorWith("Anim/Figure")), Hand()});
    // A holdable with no kind, body or collider, to collect the three messages about a single
    // object in one go.
    const Json bare = {{"name", "Bare"}, {"components", {{{"type", "HoldableObject"}}}}};
    const struct {
        const char* what;
        Json steps;
        Json holdables;
        Strings problems;
    } cases[] = {
        {"one object for one slot",
         {"Kinds/A"},
         {Holdable("Slot", "Kinds/A", true), Holdable("A", "Kinds/A", false)},
         {}},
        {"a holdable with nothing but itself",
         {"Kinds/A"},
         {Holdable("Slot", "Kinds/A", true), Holdable("A", "Kinds/A", false), bare},
         {"Bare: a holdable object without a kind", "Bare: a holdable object without a Rigidbody",
          "Bare: a holdable object without a collider"}},
        {"two objects of one name are told apart by their paths",
         {"Kinds/A"},
         {Holdable("Slot", "Kinds/A", true),
          Holdable("A", "Kinds/A", false),
          {{"name", "Bare"}, {"components", {{{"type", "HoldableObject"}, {"holdableType", "Kinds/A"}}}}},
          {{"name", "Shelf"}, {"children", {bare}}}},
         {"Level/Bare: a holdable object without a Rigidbody",
          "Level/Bare: a holdable object without a collider",
          "Level/Shelf/Bare: a holdable object without a kind",
          "Level/Shelf/Bare: a holdable object without a Rigidbody",
          "Level/Shelf/Bare: a holdable object without a collider"}},
        {"two slots for one object, the step listed twice",
         {"Kinds/A", "Kinds/A"},
         {Holdable("Slot 1", "Kinds/A", true), Holdable("Slot 2", "Kinds/A", true),
          Holdable("A", "Kinds/A", false)},
         {"the step kind Kinds/A has 2 slots but only 1 free objects"}},
        {"an object of another kind does not count",
         {"Kinds/A"},
         {Holdable("Slot", "Kinds/A", true), Holdable("B", "Kinds/B", false)},
         {"the step kind Kinds/A has 1 slots but only 0 free objects"}},
        {"a step kind without a picture for its step icon",
         {"Kinds/Plain"},
         {Holdable("Slot", "Kinds/Plain", true), Holdable("P", "Kinds/Plain", false)},
         {"step 0 names the kind Kinds/Plain, which has no icon"}},
        {"neither does one installed from the start",
         {"Kinds/A"},
         {Holdable("Slot", "Kinds/A", true), Holdable("A", "Kinds/A", false, true)},
         {"the step kind Kinds/A has 1 slots but only 0 free objects"}},
    };
    // The player is added after the holdables and LevelProblems adds the library after that, so
    // the case's own objects come first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json children = c.holdables;
        children.push_back(player);
        EXPECT_EQ(LevelProblems(c.steps, children), c.problems);
    }
}

// Checks the parts a level has besides figures and props. The library must exist exactly once and
// name the player's mover, a tutorial needs both arrows, and a label needs values that its format
// can use.
TEST_F(FigureCheckTest, ALevelNamesItsPlayerInOneLibraryAndItsTutorialAndLabelsAreComplete) {
    const Json player = Player({Body(AnimatorWith("Anim/Figure")), Hand()});
    // A second mover with id 3. With the right library it must do no harm, and it gives the wrong
    // library something real to refer to.
    const Json otherMover = {{"name", "Other"}, {"components", {{{"type", "JoystickMover"}, {"id", 3}}}}};
    // A library with no "character" field at all, as opposed to one that names the wrong mover.
    // Both give the same message.
    const Json nobody = {{"name", "Library"}, {"components", {{{"type", "Library"}}}}};
    // Here the id is on the object itself and not on a component, as the arrows are objects. One
    // arrow serves as both ends in the complete case.
    const Json arrow = {{"id", 20}, {"name", "Arrow"}};
    // Takes the fields by value and adds the type, so an empty object gives a tutorial with no
    // arrows set.
    auto tutorial = [](Json fields) {
        fields["type"] = "GamePlayTutorial";
        return Json{{"name", "Tutorial"}, {"components", Json::array({fields})}};
    };
    // The first label case combines padding and doubled braces around a placeholder, to make sure
    // that such a format still passes with a single value.
    auto label = [](const char* format, Json values) {
        return Json{{"name", "Label"},
                    {"components", {{{"type", "FormattedText"}, {"format", format}, {"values", values}}}}};
    };
    const std::string needsOne = " Library components; it needs exactly one, naming the player's mover";
    const struct {
        const char* what;
        Json others;
        // Whether LevelProblems adds the correct library. It is false when the case brings its own
        // or wants none; with true, one more library in the list makes two.
        bool library;
        Strings problems;
    } cases[] = {
        {"a library naming the player", Json::array({otherMover}), true, {}},
        {"no library", Json::array(), false, {"the level has 0" + needsOne}},
        {"two libraries",
         Json::array({FigureCheckTest::LibraryNaming(2)}),
         true,
         {"the level has 2" + needsOne}},
        {"a library naming nobody",
         Json::array({nobody}),
         false,
         {"Level/Library: the Library does not name the player's mover"}},
        {"a library naming another mover",
         Json::array({otherMover, FigureCheckTest::LibraryNaming(3)}),
         false,
         {"Level/Library: the Library does not name the player's mover"}},
        {"a tutorial with both arrows",
         Json::array({arrow, tutorial({{"arrowFrom", {{"ref", 20}}}, {"arrowTo", {{"ref", 20}}}})}),
         true,
         {}},
        {"a tutorial without arrows",
         Json::array({tutorial(Json::object())}),
         true,
         {"Level/Tutorial: a GamePlayTutorial without arrowFrom",
          "Level/Tutorial: a GamePlayTutorial without arrowTo"}},
        {"a tutorial without arrowTo",
         Json::array({arrow, tutorial({{"arrowFrom", {{"ref", 20}}}})}),
         true,
         {"Level/Tutorial: a GamePlayTutorial without arrowTo"}},
        {"a label with its values", Json::array({label("{0,-3}|{{{0}}}", Json::array({"1"}))}), true, {}},
        {"a label without values",
         Json::array({label("Level {0}", Json::array())}),
         true,
         {"Level/Label: a FormattedText with an empty values list"}},
    };
    // One step with its slot and object, so that only the case's own problems are left.
    auto level = [&](const Json& others, bool library) {
        // Fixes the order of the children: player 0, slot 1, object 2, then the case's own objects
        // from 3 on. The path expected for the misspelt tutorial field depends on it.
        Json children =
            Json::array({player, Holdable("Slot", "Kinds/A", true), Holdable("A", "Kinds/A", false)});
        for (const auto& o : others) children.push_back(o);
        return LevelProblems(Json::array({"Kinds/A"}), children, library);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(level(c.others, c.library), c.problems);
    }
    // A format its values cannot fill fails, naming the format.
    const Strings found = level(Json::array({label("Level {1}", Json::array({"1"}))}), true);
    // The format asks for value 1 while the list holds only value 0, so formatting it must fail.
    // The message is matched by its beginning, leaving the rest of the text free.
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(found);
    EXPECT_TRUE(found[0].starts_with(
        "Level/Label: a FormattedText whose format \"Level {1}\" fails with its own values"))
        << found[0];

    // A template that does not load names the file and the path inside it.
    const Strings broken = level(Json::array({tutorial({{"arrowForm", {{"ref", 920}}}})}), true);
    // The field is misspelt "arrowForm". Its reference, 920, does exist, so the unknown name is
    // the only fault, and loading stops with one problem before the missing arrows could be
    // reported.
    ASSERT_EQ(broken.size(), 1u) << ::testing::PrintToString(broken);
    // The path in the message starts at the content folder, not at the temporary folder's full
    // path.
    EXPECT_NE(broken[0].find("does not load: content/Resources/Levels/Case"), std::string::npos) << broken[0];
    EXPECT_NE(broken[0].find(".json: /children/3/components/0/arrowForm: unknown field"), std::string::npos)
        << broken[0];
}

// Covers props that need physics to work. A door needs limits in use, with min below max and the
// rest angle of 0 strictly between them: -80 to 80 passes, 0 to 80 fails because 0 is the limit
// itself. Traps and water need a trigger collider and a mask that is not empty, and water needs
// its splash as well.
TEST_F(FigureCheckTest, DoorsNeedALimitedHingeABodyAndASolidColliderAndHazardsATriggerAndAMask) {
    const Json player = Player({Body(AnimatorWith("Anim/Figure")), Hand()});
    // A leaf as levels carry it: 60 the hinge, 61 the body, 62 the collider.
    auto door = [](Json hinge, bool body, bool trigger) {
        Json components = Json::array();
        Json fields = {{"type", "Door"}, {"joint", {{"ref", 60}}}, {"collider", {{"ref", 62}}}};
        // The reference to the body is written only when the body is. The door then lacks its body
        // without a dangling id, which would fail the load instead of giving the message under
        // test.
        if (body) {
            components.push_back({{"type", "Rigidbody"}, {"id", 61}, {"mass", 10}});
            fields["rigid"] = {{"ref", 61}};
        }
        components.push_back(
            {{"type", "BoxCollider"}, {"id", 62}, {"size", {1.5, 2, 0.1}}, {"isTrigger", trigger}});
        // The hinge comes in with just its axis and limits and gets type and id here, so that the
        // door's reference to 60 resolves in each case.
        hinge["type"] = "HingeJoint";
        hinge["id"] = 60;
        components.push_back(hinge);
        components.push_back(fields);
        return Json{{"name", "Door"}, {"components", components}};
    };
    // Limits count only with useLimits set. The case without limits repeats these numbers and
    // leaves the switch out, to show that the numbers alone are not enough.
    const Json limited = {{"axis", {0, 1, 0}}, {"useLimits", true}, {"limits", {{"min", -80}, {"max", 80}}}};
    // Puts the collider first and the hazard second, which gives the hazard index 1 in its
    // components. The splash object is always there, even when no field refers to it, so the case
    // without a splash differs only by the missing reference.
    auto hazard = [](const char* type, Json fields, bool trigger) {
        fields["type"] = type;
        return Json{
            {"name", type},
            {"components", Json::array({{{"type", "BoxCollider"}, {"isTrigger", trigger}}, fields})},
            {"children", Json::array({{{"name", "Splash"},
                                       {"components", {{{"type", "ParticleSystem"}, {"id", 70}}}}}})}};
    };
    const Json splash = {{"ref", 70}};
    const struct {
        const char* what;
        Json prop;
        Strings problems;
    } cases[] = {
        {"a door as shipped", door(limited, true, false), {}},
        {"a hinge without limits",
         door({{"axis", {0, 1, 0}}, {"limits", {{"min", -80}, {"max", 80}}}}, true, false),
         {"Level/Door: a Door whose hinge has no limits"}},
        {"limits the wrong way round",
         door({{"useLimits", true}, {"limits", {{"min", 80}, {"max", -80}}}}, true, false),
         {"Level/Door: a Door whose hinge limits have min not below max"}},
        {"a leaf resting at its end",
         door({{"useLimits", true}, {"limits", {{"min", 0}, {"max", 80}}}}, true, false),
         {"Level/Door: a Door whose rest angle is not strictly inside its hinge limits"}},
        {"no body", door(limited, false, false), {"Level/Door: a Door without its physics body"}},
        {"a trigger for a leaf", door(limited, true, true), {"Level/Door: a Door without a solid collider"}},
        {"a trap as shipped", hazard("Trap", {{"layerMask", 256}}, true), {}},
        {"a solid trap",
         hazard("Trap", {{"layerMask", 256}}, false),
         {"Level/Trap: a Trap without a trigger collider"}},
        {"a trap catching nothing",
         hazard("Trap", Json::object(), true),
         {"Level/Trap: a Trap with an empty layerMask"}},
        {"water as shipped", hazard("Water", {{"layerMask", 1024}, {"waterEffect", splash}}, true), {}},
        {"solid water",
         hazard("Water", {{"layerMask", 1024}, {"waterEffect", splash}}, false),
         {"Level/Water: a Water without a trigger collider"}},
        {"water for nobody",
         hazard("Water", {{"waterEffect", splash}}, true),
         {"Level/Water: a Water with an empty layerMask"}},
        {"water without its splash",
         hazard("Water", {{"layerMask", 1024}}, true),
         {"Level/Water: a Water without its waterEffect"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Includes a player, a slot and a matching object so that the level itself is in order and
        // the problem list is down to the prop.
        const Json children =
            Json::array({player, Holdable("Slot", "Kinds/A", true), Holdable("A", "Kinds/A", false), c.prop});
        EXPECT_EQ(LevelProblems(Json::array({"Kinds/A"}), children), c.problems);
    }
    // A misspelt field fails the load, naming the file and the path.
    Json misspelt = hazard("Trap", {{"layerMask", 256}, {"isCharacterFal", false}}, true);
    const Strings broken = LevelProblems(
        Json::array({"Kinds/A"}),
        Json::array({player, Holdable("Slot", "Kinds/A", true), Holdable("A", "Kinds/A", false), misspelt}));
    // The path reads as child 3, the hazard after player, slot and object, then component 1, after
    // the collider.
    ASSERT_EQ(broken.size(), 1u) << ::testing::PrintToString(broken);
    EXPECT_NE(broken[0].find("/children/3/components/1/isCharacterFal: unknown field"), std::string::npos)
        << broken[0];
}

// A racer as the racer template builds it: controller and body on the root, the figure below.
Json Racer(const Json& animator, bool withBody = true, Json extra = Json::array()) {
    // The order gives the JSON paths used below: controller 0, body 1, capsule 2, extra components
    // from 3. Without the body the later ones move up by one. The controller has id 1, for a
    // Player component to refer to.
    Json components = Json::array({{{"type", "CharacterControllerMax"}, {"id", 1}}});
    if (withBody) components.push_back({{"type", "Rigidbody"}, {"drag", 1}});
    components.push_back({{"type", "CapsuleCollider"}, {"radius", 0.35}, {"height", 1.8}});
    for (const auto& c : extra) components.push_back(c);
    Json body = {{"name", "Body"}};
    // With a null animator the child stays but has no components, so the racer has a figure object
    // and nothing to animate it.
    if (!animator.is_null()) body["components"] = Json::array({animator});
    return {{"name", "Racer"}, {"components", components}, {"children", Json::array({body})}};
}

// Reuses the folder, controllers and counter of the figure tests but checks a racer template on
// its own, with no level around it. Its Problems hides the inherited one by name, and is not
// virtual, so it is used only in tests of this fixture. Messages are kept whole, with the "Racer:
// " in front.
class RacerCheckTest : public FigureCheckTest {
  public:
    Strings Problems(const Json& racer) {
        const std::string path = "Racers/Case" + std::to_string(++written);
        Write(path, racer.dump());
        Strings found;
        for (const auto& p : CheckRacerTemplate(path)) found.push_back(p.message);
        return found;
    }
};

// A racer has to run and fall but not hold, so a controller with no "Get", "Put" or "Hold" passes,
// and so does the figures' fuller one. With Anim/Walker four messages remain of the nine a
// Character gets, as those about holding do not apply.
TEST_F(RacerCheckTest, ARacerNeedsABodyAndAnAnimatorThatCanRunAndFallButNotHold) {
    // A controller that walks and falls and knows nothing of holding.
    Json runner = FigureController();
    runner["parameters"] = Json::array({{{"name", "Move"}, {"type", "Bool"}},
                                        {{"name", "MoveSpeed"}, {"type", "Float"}},
                                        {{"name", "Fall"}, {"type", "Trigger"}}});
    runner["clips"] = Json::array({{{"name", "Idle"}}, {{"name", "FallFlat"}, {"length", 1.2}}});
    // Replaces the states, since Get and Put would refer to clips that were just removed. The
    // any-state transition to FallFlat stays as FigureController made it, and that is what lets
    // the runner fall.
    runner["layers"][0]["states"] =
        Json::array({{{"name", "Idle"}, {"clip", "Idle"}}, {{"name", "FallFlat"}, {"clip", "FallFlat"}}});
    Write("Anim/Runner", runner.dump());
    const std::string walker = "Racer: the racer's animation controller Anim/Walker ";
    const struct {
        const char* what;
        Json racer;
        Strings problems;
    } cases[] = {
        {"a runner's controller", Racer(AnimatorWith("Anim/Runner")), {}},
        {"the figures' controller", Racer(AnimatorWith("Anim/Figure")), {}},
        {"no body",
         Racer(AnimatorWith("Anim/Runner"), false),
         {"Racer: a CharacterControllerMax without a Rigidbody on its object"}},
        {"no animator",
         Racer(nullptr),
         {"Racer: a CharacterControllerMax without an animation controller below it"}},
        {"an animator without a controller",
         Racer({{"type", "Animator"}}),
         {"Racer: a CharacterControllerMax whose animator has no controller"}},
        {"a controller that cannot fall",
         Racer(AnimatorWith("Anim/Walker")),
         {walker + "has no float parameter \"MoveSpeed\"", walker + "has no trigger parameter \"Fall\"",
          walker + "has no clip \"FallFlat\"",
          walker + "enters no state \"FallFlat\" playing that clip on \"Fall\" from any state"}},
        {"a Player without controller",
         Racer(AnimatorWith("Anim/Runner"), true, Json::array({{{"type", "Player"}}})),
         {"Racer: a Player without controller"}},
        {"a Player driving the racer",
         Racer(AnimatorWith("Anim/Runner"), true,
               Json::array({{{"type", "Player"}, {"controller", {{"ref", 1}}}}})),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Problems(c.racer), c.problems);
    }
}

// Each case makes one mistake in an otherwise sound racer and expects one load error that gives
// the file and the place in it. An unknown type is reported at the component, an unknown or wrong
// field at the field.
TEST_F(RacerCheckTest, ABadRacerDocumentFailsNamingItsFileAndPathAndChangesNothing) {
    const struct {
        const char* what;
        std::function<void(Json&)> change;
        const char* at;  // the JSON path the error names
    } cases[] = {
        {"an unknown type", [](Json& r) { r["components"][0]["type"] = "CharacterControllerMini"; },
         "/components/0"},
        {"an unknown field", [](Json& r) { r["components"][0]["moveSpeeed"] = 5; },
         "/components/0/moveSpeeed"},
        {"a wrong value", [](Json& r) { r["components"][0]["playSounds"] = "yes"; },
         "/components/0/playSounds"},
        {"a dangling reference",
         [](Json& r) {
             // The racer already has three components, so this one is number 3, as in the expected
             // path. No component has the id 99.
             r["components"].push_back({{"type", "Player"}, {"controller", {{"ref", 99}}}});
         },
         "/components/3/controller"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json racer = Racer(AnimatorWith("Anim/Figure"));
        c.change(racer);
        const std::string path = "Racers/Bad" + std::to_string(++written);
        Write(path, racer.dump());
        const auto file = dir.path() / "Resources" / (path + ".json");
        // Read back before the check and compared after it, to make sure that checking a broken
        // template does not alter the file. Both sides are parsed and dumped again, so the
        // comparison is about content and not about spacing.
        const std::string before = engine::ReadJsonFile(file).dump();
        const auto problems = CheckRacerTemplate(path);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_TRUE(problems[0].message.starts_with("does not load: ")) << problems[0].message;
        EXPECT_NE(problems[0].message.find(path + ".json"), std::string::npos) << problems[0].message;
        // Looks for the JSON path anywhere in the message, so the wording around it may change
        // without breaking the test.
        EXPECT_NE(problems[0].message.find(c.at), std::string::npos) << problems[0].message;
        EXPECT_EQ(engine::ReadJsonFile(file).dump(), before) << "nothing stored changes";
    }
}

// A guard's controller: the figure's, and a blow entered on "Hit" from standing.
Json GuardController(bool hitEvent, bool stateExit) {
    // Both flags true gives a guard that passes. With hitEvent false the blow's clip fires
    // nothing, and with stateExit false its state carries no StateBehaviourEvent; each flag
    // removes exactly one thing the check asks for.
    Json c = FigureController();
    c["parameters"].push_back({{"name", "Hit"}, {"type", "Trigger"}});
    c["parameters"].push_back({{"name", "HitSpeed"}, {"type", "Float"}});
    Json blow = {{"name", "Blow"}, {"length", 0.6}};
    if (hitEvent) blow["events"] = {{{"time", 0.3}, {"function", "InvokeEvent"}, {"stringParameter", "Hit"}}};
    c["clips"].push_back(blow);
    // A reference into the document, so the new transition and state end up in the controller that
    // is returned. The blow is appended after the four existing states and leaves their positions
    // alone.
    Json& states = c["layers"][0]["states"];
    // Entered from Idle alone, and left at the end of the clip, well after the event at 0.3 of 0.6
    // seconds.
    states[0]["transitions"].push_back(Go("Blow", "Hit"));
    Json state = {{"name", "Blow"}, {"clip", "Blow"}, {"transitions", {AtEnd("Idle")}}};
    if (stateExit) state["behaviours"] = {{{"type", "StateBehaviourEvent"}}};
    states.push_back(state);
    return c;
}

// The guard's counterpart of HandParts. The defaults name resources that the tests must write
// themselves, as SetUp does not: the tree, the controller, the cone material and the bullet.
struct GuardParts {
    std::string tree = "Trees/Guard";
    std::string treeName = "";  // the document's own unless set
    // Appended to the root's components, where a patrol's mover and its controller go.
    Json extraComponents = Json::array();
    Json extraChildren = Json::array();
    std::string controller = "Anim/Guard";
    std::string coneMaterial = "Mat/Cone";
    // Holds the pool's template as an asset name. An empty object in its place makes a pool
    // without a template.
    Json bulletsPool = {{"pooledObject", {{"asset", "Shots/Bullet"}}}};
};
// A tree document declaring `variables` ("Victim", "ReturnObject") around `root`.
Json GuardTree(const std::string& name, const std::vector<std::string>& variables,
               const Json& root = {{"type", "Forever"}}) {
    // The type follows from the name: "Victim" is declared as a character and any other name as a
    // holdable object. A new variable of another type would need a branch of its own.
    Json declared = Json::array();
    for (const auto& v : variables)
        declared.push_back(
            {{"name", v}, {"type", v == "Victim" ? "SharedCharacter" : "SharedHoldableObject"}});
    return {{"type", "TreeDocument"}, {"name", name}, {"variables", declared}, {"root", root}};
}

// A guard with a tree (id 3), a view cone (ids 30, 31) and a rifle (ids 40, 41) whose pool copies
// a bullet.
Json GuardFigure(const GuardParts& parts) {
    // The visualisation refers to the mesh filter on its own object by id 31, and the material
    // sits on the renderer beside it. The check wants a "_Color" there, so the material's name is
    // what the cases vary.
    Json cone = {{"name", "Cone"},
                 {"components",
                  {{{"type", "FieldOfViewVisualization"}, {"id", 30}, {"viewMeshFilter", {{"ref", 31}}}},
                   {{"type", "MeshFilter"}, {"id", 31}},
                   {{"type", "MeshRenderer"}, {"materials", {parts.coneMaterial}}}}}};
    Json rifle = {
        {"name", "Rifle"},
        {"components", {{{"type", "Gun"}, {"barrel", {{"ref", 41}}}, {"bulletsPool", parts.bulletsPool}}}},
        {"children", {{{"name", "Barrel"}, {"id", 41}}}}};
    // The treeName field is written only when a case sets one; otherwise the tree goes by the name
    // in its document. That name decides whether the guard is held to be a carrier of objects.
    Json tree = {{"type", "BehaviourTree"}, {"id", 3}, {"tree", parts.tree}};
    if (!parts.treeName.empty()) tree["treeName"] = parts.treeName;
    Json components = {{{"type", "Character"}, {"id", 1}},
                       tree,
                       {{"type", "CharacterAI"},
                        {"fieldOfViewVisualization", {{"ref", 30}}},
                        {"behaviourTree", {{"ref", 3}}}}};
    for (const auto& c : parts.extraComponents) components.push_back(c);
    // A guard holds but is not steered by a player, so its hand has the holder alone: no
    // HoldController, no releaser, and so no selectors either. There is also no mover with id 2,
    // which is why levels with guards are built without the default library.
    Json children = {Body(AnimatorWith(parts.controller)),
                     Hand({.controller = false, .releaser = nullptr, .selectors = Json::array()}), cone,
                     rifle};
    for (const auto& c : parts.extraChildren) children.push_back(c);
    return {{"name", "Guard"}, {"components", components}, {"children", children}};
}

// The field is written "bulletPool" where the Gun has "bulletsPool". The misspelling has to stop
// the load, since ignoring it would leave a gun silently without bullets.
TEST_F(FigureCheckTest, AGunWithAnUnknownFieldFailsToLoadNamingTheFileAndThePath) {
    Json rifle = {{"name", "Rifle"}, {"components", {{{"type", "Gun"}, {"bulletPool", Json::object()}}}}};
    const Strings found = LevelProblems(Json::array(), Json::array({rifle}), false);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("does not load"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("Case"), std::string::npos) << found[0];
    EXPECT_NE(found[0].find("bulletPool"), std::string::npos) << found[0];
}

// Follows the guard's attack from start to end: the blow's event and state, the cone's colour,
// then the gun's pool, the bullet in it and the impact effect in the bullet's own pool. Faults of
// the gun and its effects are reported under "Rifle", the others under "Guard".
TEST_F(FigureCheckTest, GuardsNeedABlowTheyCanLandATintableConeAndPoolsOfEffectsThatSwitchOff) {
    Write("Trees/Guard", GuardTree("Guard", {"Victim", "ReturnObject"}).dump());
    Write("Anim/Guard", GuardController(true, true).dump());
    Write("Anim/NoEvent", GuardController(false, true).dump());
    Write("Anim/NoExit", GuardController(true, false).dump());
    Write("Mat/Cone", R"({"type": "Material", "shader": "Standard", "colors": {"_Color": [1, 1, 1, 0.3]}})");
    // Has a colour, but under another property name, so the check has to look for "_Color" itself
    // and not for just any colour.
    Write("Mat/Plain", R"({"type": "Material", "shader": "Mission", "colors": {"_OutColor": [1, 1, 1, 1]}})");
    auto effect = [&](const char* path, bool loop, const char* stopAction) {
        Write(path,
              Json{{"name", "Impact"},
                   {"components", {{{"type", "ParticleSystem"}, {"loop", loop}, {"stopAction", stopAction}}}}}
                  .dump());
    };
    // Only this effect is right on both counts. The next one loops, the one after it stops with
    // "None", and each of the two faults alone has to be enough to fail.
    effect("Shots/Impact", false, "Disable");
    effect("Shots/Looping", true, "Disable");
    effect("Shots/Staying", false, "None");
    // Wraps an impact pool in an otherwise complete bullet, so the bullets differ in nothing but
    // their effect. The body refers to the Rigidbody of the same document.
    auto bullet = [&](const char* path, const Json& impact) {
        Write(path, Json{{"name", "Bullet"},
                         {"components",
                          {{{"type", "Bullet"}, {"body", {{"ref", 2}}}, {"collisionEffect", impact}},
                           {{"type", "Rigidbody"}, {"id", 2}},
                           {{"type", "SphereCollider"}, {"isTrigger", true}}}}}
                        .dump());
    };
    bullet("Shots/Bullet", {{"pooledObject", {{"asset", "Shots/Impact"}}}});
    bullet("Shots/LoopingBullet", {{"pooledObject", {{"asset", "Shots/Looping"}}}});
    bullet("Shots/StayingBullet", {{"pooledObject", {{"asset", "Shots/Staying"}}}});
    // Here the bullet exists but its own pool is empty, so the message is about the impact pool
    // and not the gun's pool.
    bullet("Shots/BareBullet", Json::object());
    auto pool = [](const char* bulletPath) { return Json{{"pooledObject", {{"asset", bulletPath}}}}; };
    const std::string offSwitch =
        " does not switch itself off when finished (it must not loop and must stop with \"Disable\")";
    const struct {
        const char* what;
        GuardParts parts;
        Strings problems;
    } cases[] = {
        {"complete", {}, {}},
        {"a blow clip without the \"Hit\" event",
         {.controller = "Anim/NoEvent"},
         {"Guard: the guard's animation controller Anim/NoEvent plays no clip with the \"Hit\" event in a "
          "state entered on \"Hit\""}},
        {"a blow state without StateBehaviourEvent",
         {.controller = "Anim/NoExit"},
         {"Guard: the guard's animation controller Anim/NoExit has no StateBehaviourEvent on a state entered "
          "on \"Hit\""}},
        {"a cone material without \"_Color\"",
         {.coneMaterial = "Mat/Plain"},
         {"Guard: the view cone's material has no colour \"_Color\" to tint"}},
        {"a bullets pool without a template",
         {.bulletsPool = Json::object()},
         {"Rifle: the Gun's bullets pool has no template"}},
        {"an impact pool without a template",
         {.bulletsPool = pool("Shots/BareBullet")},
         {"Rifle: the bullet Bullet's impact pool has no template"}},
        {"a looping impact",
         {.bulletsPool = pool("Shots/LoopingBullet")},
         {"Rifle: the bullet Bullet's impact pool's effect Impact" + offSwitch}},
        {"an impact that stays on",
         {.bulletsPool = pool("Shots/StayingBullet")},
         {"Rifle: the bullet Bullet's impact pool's effect Impact" + offSwitch}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Strings found;
        // No library is added and none is wanted. The message about its absence belongs to the
        // level, and the filter on the two object names drops it.
        for (const auto& p : LevelProblems(Json::array(), Json::array({GuardFigure(c.parts)}), false))
            if (p.starts_with("Guard: ") || p.starts_with("Rifle: ")) found.push_back(p);
        EXPECT_EQ(found, c.problems);
    }
}

// Checks what a guard's tree must declare and must not do, and that patrol entries stay on the
// path. "ReturnObject" is asked of a carrier but not of a guard whose treeName is "Chase"; the
// document's own name "Chaser" does not exempt it, as the two cases with that tree show.
TEST_F(FigureCheckTest, AGuardsTreeDeclaresWhatTheGameReadsNeverWipesTheStoreAndItsNodesAreOnItsPath) {
    Write("Anim/Guard", GuardController(true, true).dump());
    Write("Mat/Cone", R"({"type": "Material", "shader": "Standard", "colors": {"_Color": [1, 1, 1, 0.3]}})");
    Write("Shots/Impact", R"({"name": "Impact", "components": [{"type": "ParticleSystem", "loop": false,
                               "stopAction": "Disable"}]})");
    Write("Shots/Bullet", R"({"name": "Bullet", "components": [
                               {"type": "Bullet", "body": {"ref": 2}, "collisionEffect": {"pooledObject": {"asset": "Shots/Impact"}}},
                               {"type": "Rigidbody", "id": 2}, {"type": "SphereCollider", "isTrigger": true}]})");
    // The deletion sits inside a Sequence and not at the root, so finding it takes a walk through
    // the tree.
    const Json wipe = {{"type", "Sequence"},
                       {"children", {{{"type", "DeleteAllPreferences"}}, {{"type", "WaitForever"}}}}};
    Write("Trees/Guard", GuardTree("Guard", {"Victim", "ReturnObject"}).dump());
    Write("Trees/Chaser", GuardTree("Chaser", {"Victim"}).dump());
    Write("Trees/Blind", GuardTree("Blind", {"ReturnObject"}).dump());
    Write("Trees/Wipe", GuardTree("Wipe", {"Victim", "ReturnObject"}, wipe).dump());
    // Contains no deletion itself but refers to a tree that does. The check has to follow the
    // reference, and the message names this outer tree, the one the guard uses.
    Write("Trees/WipeInside", GuardTree("WipeInside", {"Victim", "ReturnObject"},
                                        {{"type", "TreeReference"}, {"trees", {"Trees/Wipe"}}})
                                  .dump());
    // The root's type is not one the loader accepts, which makes the tree unreadable instead of
    // merely incomplete.
    Write("Trees/Broken", GuardTree("Broken", {"Victim"}, {{"type", "Patrolling"}}).dump());
    Write("Nodes/Wait", R"({"type": "SplineNodeSettings", "events": [{"type": "SplineEventWait"}]})");
    // A mover (id 60) on a path of two waypoints (id 70) and its controller's entries.
    const auto patrol = [](std::vector<int> nodes) {
        Json entries = Json::array();
        for (int n : nodes) entries.push_back({{"nodeIndex", n}, {"nodeSettings", "Nodes/Wait"}});
        // The controller refers to the mover and the mover to the path, so the check must follow
        // both references to learn how many waypoints there are.
        return Json::array(
            {{{"type", "SplineMover"}, {"id", 60}, {"path", {{"ref", 70}}}},
             {{"type", "SplineMoveController"}, {"spMove", {{"ref", 60}}}, {"splineEvents", entries}}});
    };
    // The waypoints are the children, two of them, so the valid indexes are 0 and 1. In the case
    // with 1, 2 and -1 the first passes and the other two are reported in the order of the
    // entries. The path is in the level for each case, used or not.
    const Json path = {
        {"name", "Path"},
        {"id", 71},
        {"components", {{{"type", "WaypointPath"}, {"id", 70}}}},
        {"children", {{{"name", "A"}}, {{"name", "B"}, {"transform", {{"position", {0, 0, 4}}}}}}}};
    const std::string who = "Guard: the tree ";
    const struct {
        const char* what;
        GuardParts parts;
        Strings problems;
    } cases[] = {
        {"complete, with its nodes on its path", {.extraComponents = patrol({0, 1})}, {}},
        {"no \"Victim\"",
         {.tree = "Trees/Blind"},
         {who + "Trees/Blind (\"Blind\") declares no SharedCharacter \"Victim\", which the blow strikes"}},
        {"a carrier without \"ReturnObject\"",
         {.tree = "Trees/Chaser"},
         {who + "Trees/Chaser (\"Chaser\") declares no SharedHoldableObject \"ReturnObject\", which the game "
                "gives dropped objects in"}},
        {"a chaser needs none", {.tree = "Trees/Chaser", .treeName = "Chase"}, {}},
        {"DeleteAllPreferences",
         {.tree = "Trees/Wipe"},
         {who +
          "Trees/Wipe (\"Wipe\") uses DeleteAllPreferences, which erases the player's progress, coins and "
          "purchases"}},
        {"DeleteAllPreferences in a referenced tree",
         {.tree = "Trees/WipeInside"},
         {who + "Trees/WipeInside (\"WipeInside\") uses DeleteAllPreferences, which erases the player's "
                "progress, coins and purchases"}},
        {"a node beyond the path",
         {.extraComponents = patrol({1, 2, -1})},
         {"Guard: a SplineMoveController entry with nodeIndex 2, outside its path's 2 waypoints",
          "Guard: a SplineMoveController entry with nodeIndex -1, outside its path's 2 waypoints"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Strings found;
        for (const auto& p : LevelProblems(Json::array(), Json::array({GuardFigure(c.parts), path}), false))
            if (p.starts_with("Guard: ")) found.push_back(p);
        EXPECT_EQ(found, c.problems);
    }
    // A tree that does not load fails the level, naming the tree's file and place.
    const Strings broken =
        LevelProblems(Json::array(), Json::array({GuardFigure({.tree = "Trees/Broken"}), path}), false);
    // Looks only at the first problem, which must be the load error. It has to name the tree's own
    // file, Broken.json, since the fault lies there and not in the level that uses it.
    ASSERT_FALSE(broken.empty());
    EXPECT_NE(broken[0].find("does not load"), std::string::npos) << broken[0];
    EXPECT_NE(broken[0].find("Broken.json"), std::string::npos) << broken[0];
    EXPECT_NE(broken[0].find("Patrolling"), std::string::npos) << broken[0];
}

// A skin's record must lie in the folder the shop reads and must have the same scinType as the
// controller listing the skin. Red meets both conditions, Blue has the right type but lies
// elsewhere, and Cap lies in the shop but is a "hat".
TEST_F(FigureCheckTest, SkinsNameRecordsOfTheShopAndOfTheirOwnType) {
    Write("Icon", R"({"type": "Sprite"})");
    Write("Shop/Items/Red", R"({"type": "ShopItemScriptable", "scinType": "scin", "iconSprite": "Icon"})");
    Write("Shop/Items/Cap", R"({"type": "ShopItemScriptable", "scinType": "hat", "iconSprite": "Icon"})");
    Write("Elsewhere/Blue", R"({"type": "ShopItemScriptable", "scinType": "scin", "iconSprite": "Icon"})");
    // The scene lives in a folder beside Resources, so Write cannot create it and the folder and
    // file are made by hand. The shop's folder, Shop/Items, is taken from the ShopPanel in this
    // scene.
    std::filesystem::create_directories(dir.path() / "scenes");
    std::ofstream(dir.path() / "scenes" / "mission.json")
        << R"({"objects": [{"name": "Shop", "components": [{"type": "ShopPanel", "resourcesPath": "Shop/Items",
              "merch": [{"scinType": "scin"}]}]}]})";
    // Items in "scins" refer to the elements by id, and those elements are children of the
    // controller's object. The type compared with each record is the controller's "scin".
    const Json skins = Json::parse(R"({"name": "Skins",
        "components": [{"type": "ScinController", "scinType": "scin", "scins": [{"ref": 31}, {"ref": 32}, {"ref": 33}]}],
        "children": [{"name": "Red", "components": [{"type": "ScinElement", "id": 31, "item": "Shop/Items/Red"}]},
                     {"name": "Blue", "components": [{"type": "ScinElement", "id": 32, "item": "Elsewhere/Blue"}]},
                     {"name": "Cap", "components": [{"type": "ScinElement", "id": 33, "item": "Shop/Items/Cap"}]}]})");
    Strings found;
    // Only messages about skin elements are kept, since this level has no player, library or steps
    // and may be faulted for that.
    for (const auto& p : LevelProblems(Json::array(), Json::array({skins}), false))
        if (p.find("ScinElement") != std::string::npos) found.push_back(p);
    // The expected list is in parentheses because the preprocessor would otherwise take the comma
    // between its two strings as the start of another macro argument.
    EXPECT_EQ(found,
              (Strings{"Blue: a ScinElement whose record Elsewhere/Blue lies outside the shop's records",
                       "Cap: a ScinElement whose record Shop/Items/Cap has scinType \"hat\", its "
                       "ScinController \"scin\""}));
}

}  // namespace
}  // namespace stash
