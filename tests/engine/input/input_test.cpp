/*
 * Drives the input system the way a platform layer would and checks what game code reads back.
 * Events go in through Input::Feed(), a Tick runs one frame, and watcher components record in
 * Update what that frame saw. Feeding and reading are separate steps: what is fed becomes visible
 * in the next frame that starts, and opposite changes to one key or finger within a single gap are
 * spread over successive frames. The order of feed and Tick therefore decides the expected
 * results.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::GameObject;
using engine::IInputFeed;
using engine::Input;
using engine::KeyCode;
using engine::Vector2;
using Feed = std::function<void(IInputFeed&)>;

// What a reader sees in each frame's Update: held, down and up flags of one key ("HDU"), and
// optionally something it feeds itself during that frame.
class KeyWatcher : public engine::Behaviour {
  public:
    void Update() override {
        // The flags are read before anything is fed, so the record holds the frame as it began.
        const std::string seen = std::string(Input::GetKey(key) ? "H" : "-") +
                                 (Input::GetKeyDown(key) ? "D" : "-") + (Input::GetKeyUp(key) ? "U" : "-");
        frames.push_back(seen);
        // The record was just added, so size minus one is this frame's index, counted from 0.
        if (auto it = during.find(static_cast<int>(frames.size()) - 1); it != during.end())
            it->second(Input::Feed());
    }
    KeyCode key = KeyCode::Space;
    std::vector<std::string> frames;
    std::map<int, Feed> during;
};

class InputTest : public WorldTest {};

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
    auto press = [](IInputFeed& f) { f.SetKey(KeyCode::Space, true); };
    auto release = [](IInputFeed& f) { f.SetKey(KeyCode::Space, false); };
    auto both = [=](IInputFeed& f) {
        press(f);
        release(f);
    };
    struct Case {
        const char* name;
        std::map<int, Feed> before;  // fed between frames, before frame i
        std::map<int, Feed> during;  // fed inside frame i's Update
        std::vector<std::string> expected;
    };
    // In the first case the press comes before frame 0 and the release before frame 2, giving
    // "HD-", "H--", "--U", "---". Where press and release share one gap, the release waits a
    // frame, so a reader that looks once a frame still sees both edges.
    const std::vector<Case> cases = {
        {"held over frames", {{0, press}, {2, release}}, {}, {"HD-", "H--", "--U", "---"}},
        {"press and release together show in two frames", {{0, both}}, {}, {"HD-", "--U", "---"}},
        {"release and press again together",
         {{0, press},
          {1,
           [=](IInputFeed& f) {
               release(f);
               press(f);
           }}},
         {},
         {"HD-", "--U", "HD-", "H--"}},
        {"fed during a frame shows from the next", {}, {{0, press}}, {"---", "HD-", "H--"}},
        {"a repeated press changes nothing", {{0, press}, {1, press}}, {}, {"HD-", "H--", "H--"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old world goes first; assigning the new one directly would construct it while the
        // old one was still alive. A fresh world per case keeps keys held by one case out of the
        // next.
        world.reset();
        world = std::make_unique<engine::World>();
        auto& watcher = GameObject::Create("Watcher").AddComponent<KeyWatcher>();
        watcher.during = c.during;
        // The expected list sets how many frames run. Feeding comes before Tick, so an entry for
        // frame i is visible in frame i.
        for (int frame = 0; frame < static_cast<int>(c.expected.size()); ++frame) {
            if (auto it = c.before.find(frame); it != c.before.end()) it->second(Input::Feed());
            Tick();
        }
        EXPECT_EQ(watcher.frames, c.expected);
    }
}

TEST_F(InputTest, KeyCodeNames) {
    const std::vector<std::pair<KeyCode, const char*>> cases = {
        {KeyCode::Space, "Space"},
        {KeyCode::A, "A"},
        {KeyCode::Z, "Z"},
        {KeyCode::Alpha0, "Alpha0"},
        {KeyCode::Alpha7, "Alpha7"},
        {KeyCode::LeftArrow, "LeftArrow"},
        {KeyCode::UpArrow, "UpArrow"},
        {KeyCode::Return, "Return"},
        {KeyCode::Escape, "Escape"},
        {KeyCode::F12, "F12"},
        {KeyCode::Keypad9, "Keypad9"},
        {KeyCode::LeftShift, "LeftShift"},
        {KeyCode::Mouse0, "Mouse0"},
    };
    // Both directions are checked, from key to name and from name back to key.
    for (const auto& [key, name] : cases) {
        EXPECT_EQ(engine::KeyCodeName(key), name);
        EXPECT_EQ(engine::KeyCodeFromName(name), key) << name;
    }
    EXPECT_EQ("Key" + std::string(engine::KeyCodeName(KeyCode::Space)), "KeySpace");
    EXPECT_EQ(engine::KeyCodeFromName("space"), std::nullopt) << "names match exactly";
    // A value without a name falls back to "None", while an unknown name gives an empty optional.
    EXPECT_EQ(engine::KeyCodeName(static_cast<KeyCode>(200)), "None");

    // Every name and every value appears once, so each name finds its own key back.
    std::set<std::string> names;
    std::set<int> values;
    for (const auto& entry : EngineEnumNames(KeyCode{})) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        EXPECT_TRUE(values.insert(static_cast<int>(entry.value)).second) << entry.name;
        // The limit is exclusive: the largest key value must stay below it.
        EXPECT_LT(static_cast<int>(entry.value), engine::kKeyCodeLimit) << entry.name;
    }
}

TEST_F(InputTest, MouseKeysAreTheMouseButtons) {
    // The button is fed as a mouse button and read as a key; further down Mouse0 goes the other
    // way. Both views share one state.
    Input::Feed().SetMouseButton(1, true);
    EXPECT_FALSE(Input::GetKey(KeyCode::Mouse1)) << "between frames, reads see the frame that ran";
    Tick();
    EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    Input::Feed().SetKey(KeyCode::Mouse0, true);
    Tick();
    EXPECT_TRUE(Input::GetMouseButton(0));
    // Button 1 was never released, but its down edge belonged to the previous frame only.
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::mousePresent());
    EXPECT_THROW(Input::GetMouseButton(7), std::out_of_range);
    // None can be read and is never held, but feeding it is an error. Button numbers out of range
    // throw in both directions.
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    EXPECT_THROW(Input::Feed().SetKey(KeyCode::None, true), std::invalid_argument);
    EXPECT_THROW(Input::Feed().SetMouseButton(-1, true), std::out_of_range);
}

// Writes each frame's touches as "finger:phase(dx,dy)".
class TouchWatcher : public engine::Behaviour {
  public:
    void Update() override {
        std::ostringstream line;
        for (int i = 0; i < Input::touchCount(); ++i) {
            const engine::Touch t = Input::GetTouch(i);
            if (i) line << ' ';
            line << t.fingerId << ':' << engine::EnumToString(t.phase) << '(' << t.deltaPosition.x << ','
                 << t.deltaPosition.y << ')';
        }
        frames.push_back(line.str());
        // The letters here run down, held, up, unlike KeyWatcher, which puts held first.
        mouse.push_back(std::string(Input::GetMouseButtonDown(0) ? "D" : "-") +
                        (Input::GetMouseButton(0) ? "H" : "-") + (Input::GetMouseButtonUp(0) ? "U" : "-"));
    }
    std::vector<std::string> frames;
    std::vector<std::string> mouse;
};

TEST_F(InputTest, TouchPhasesAndTheMouseTheFirstFingerDrives) {
    auto& watcher = GameObject::Create("Watcher").AddComponent<TouchWatcher>();
    // Keys are frame numbers, and the feed runs just before that frame. Finger 0 moves from
    // (10,10) to (15,12), which frame 1 reports as a delta of (5,2); with no new move, frame 2
    // reports it as stationary. An ended or cancelled finger is listed for one last frame and then
    // disappears.
    const std::map<int, Feed> before = {
        {0,
         [](IInputFeed& f) {
             f.BeginTouch(0, {10, 10});
         }},
        {1,
         [](IInputFeed& f) {
             f.MoveTouch(0, {15, 12});
         }},
        {3,
         [](IInputFeed& f) {
             // Two different fingers may change in the same gap and show in the same frame; only
             // changes to one finger have to wait for each other.
             f.EndTouch(0);
             f.BeginTouch(1, {50, 50});
         }},
        {5,
         [](IInputFeed& f) {
             // A tap within one gap: landing and lifting show in two frames.
             f.BeginTouch(2, {70, 70});
             f.EndTouch(2);
         }},
        {7, [](IInputFeed& f) { f.CancelTouch(1); }},
    };
    for (int frame = 0; frame < 9; ++frame) {
        if (auto it = before.find(frame); it != before.end()) it->second(Input::Feed());
        Tick();
    }
    const std::vector<std::string> expected = {
        "0:Began(0,0)",
        "0:Moved(5,2)",
        "0:Stationary(0,0)",
        "0:Ended(0,0) 1:Began(0,0)",
        "1:Stationary(0,0)",
        "1:Stationary(0,0) 2:Began(0,0)",
        "1:Stationary(0,0) 2:Ended(0,0)",
        "1:Canceled(0,0)",
        "",
    };
    EXPECT_EQ(watcher.frames, expected);
    // A finger that lands while no other one drives the mouse drives it: finger 1 lands in the
    // frame the mouse button goes up for finger 0, so it does not, and finger 2 does.
    EXPECT_EQ(watcher.mouse,
              (std::vector<std::string>{"DH-", "-H-", "-H-", "--U", "---", "DH-", "--U", "---", "---"}));
    EXPECT_FALSE(Input::mousePresent()) << "touches are not a mouse";
}

// The feed keeps its own record of which fingers are down, ahead of what readers see, and checks
// calls against that.
TEST_F(InputTest, FeedingFingersOutOfTurnThrows) {
    IInputFeed& feed = Input::Feed();
    feed.BeginTouch(3, {1, 1});
    EXPECT_THROW(feed.BeginTouch(3, {2, 2}), std::invalid_argument);
    EXPECT_THROW(feed.MoveTouch(4, {2, 2}), std::invalid_argument);
    EXPECT_THROW(feed.EndTouch(4), std::invalid_argument);
    feed.EndTouch(3);
    EXPECT_THROW(feed.CancelTouch(3), std::invalid_argument) << "already lifted, though readers see it later";
    Tick();
    // Finger 3 landed and lifted in one gap, so this frame still lists it. The rejected calls
    // added nothing, or the count would be higher.
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_THROW(Input::GetTouch(1), std::out_of_range);
    EXPECT_THROW(Input::GetTouch(-1), std::out_of_range);
}

TEST_F(InputTest, KeyboardAxes) {
    struct Case {
        std::vector<KeyCode> held;
        float horizontal, vertical;
    };
    // Opposite keys cancel, so D with LeftArrow gives 0. Two keys for the same direction do not
    // add up: RightArrow with D gives 1, not 2.
    const std::vector<Case> cases = {
        {{}, 0, 0},
        {{KeyCode::RightArrow}, 1, 0},
        {{KeyCode::A}, -1, 0},
        {{KeyCode::D, KeyCode::LeftArrow}, 0, 0},
        {{KeyCode::RightArrow, KeyCode::D}, 1, 0},
        {{KeyCode::W}, 0, 1},
        {{KeyCode::DownArrow, KeyCode::S, KeyCode::LeftArrow}, -1, -1},
    };
    for (const auto& c : cases) {
        for (KeyCode k : c.held) Input::Feed().SetKey(k, true);
        Tick();
        EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal);
        EXPECT_EQ(Input::GetAxisRaw("Vertical"), c.vertical);
        // Releasing the keys also clears the state for the next case, since all cases share one
        // world.
        for (KeyCode k : c.held) Input::Feed().SetKey(k, false);
        Tick();
        EXPECT_EQ(Input::GetAxis("Horizontal"), 0) << "no smoothing: released keys read 0 at once";
    }
    EXPECT_TRUE(Input::HasAxis("Horizontal"));
    EXPECT_TRUE(Input::HasAxis("Vertical"));
    EXPECT_FALSE(Input::HasAxis("horizontal"));
    EXPECT_THROW(Input::GetAxis("Jump"), std::invalid_argument);
}

TEST_F(InputTest, TypedTextLastsOneFrame) {
    Input::Feed().TypeText("ab");
    // Text fed in several calls before a frame is joined in order.
    Input::Feed().TypeText("c");
    Tick();
    EXPECT_EQ(Input::inputString(), "abc");
    Tick();
    EXPECT_EQ(Input::inputString(), "");
}

}  // namespace
}  // namespace stash::testing
