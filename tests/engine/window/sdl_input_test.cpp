/*
 * Checks how SDL events become calls on the engine's input feed. Small builders make the events,
 * SdlInput::Handle translates them, and a recording feed turns the calls into text, so a test
 * compares the exact calls and their order. SdlInput remembers held keys and touches from one
 * event to the next, so the order of events within a test matters. Window sizes are set first,
 * because positions are scaled and flipped by them. The last test feeds the real input state
 * instead and reads it back after a tick.
 */
#include "engine/window/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::IInputFeed;
using engine::Input;
using engine::KeyCode;
using engine::SdlInput;
using engine::Vector2;

// Writes down every call, positions rounded to tenths.
class RecordingFeed : public IInputFeed {
  public:
    // Grows until a test clears it, so a later comparison sees the earlier calls too.
    std::vector<std::string> calls;
    void SetKey(KeyCode key, bool down) override {
        calls.push_back(std::string(down ? "key down " : "key up ") + std::string(engine::KeyCodeName(key)));
    }
    void TypeText(std::string_view text) override { calls.push_back("type " + std::string(text)); }
    void MoveMouse(const Vector2& p) override { calls.push_back("mouse to " + At(p)); }
    void SetMouseButton(int button, bool down) override {
        calls.push_back("mouse " + std::to_string(button) + (down ? " down" : " up"));
    }
    void ScrollMouse(const Vector2& d) override { calls.push_back("scroll " + At(d)); }
    void BeginTouch(int id, const Vector2& p) override {
        calls.push_back("touch " + std::to_string(id) + " begins " + At(p));
    }
    void MoveTouch(int id, const Vector2& p) override {
        calls.push_back("touch " + std::to_string(id) + " moves " + At(p));
    }
    void EndTouch(int id) override { calls.push_back("touch " + std::to_string(id) + " ends"); }
    void CancelTouch(int id) override { calls.push_back("touch " + std::to_string(id) + " cancelled"); }

  private:
    static std::string At(const Vector2& p) {
        char text[64];
        std::snprintf(text, sizeof text, "(%.1f, %.1f)", p.x, p.y);
        return text;
    }
};

// A held key arrives from SDL as further key-down events with the repeat flag set.
SDL_Event Key(bool down, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL gives mouse events that it makes from touches the id SDL_TOUCH_MOUSEID in "which"; 0 here
// stands for an ordinary mouse.
SDL_Event Button(bool down, uint8_t button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event Motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// SDL gives finger positions as shares of the window, 0 to 1 from the upper left, unlike the
// mouse's window points.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Fills in just the precise amounts, which can hold a fraction such as 0.5; the whole-number
// fields are not set.
SDL_Event Wheel(float x, float y) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// The event holds its text in a fixed array, so a longer string would be cut to fit, with its
// terminator kept.
SDL_Event Typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    return e;
}

// A 100 x 200 window drawn at twice the pixels, as on a high-DPI screen.
class SdlInputTest : public ::testing::Test {
  protected:
    void SetUp() override { input.SetSizes(100, 200, 200, 400); }
    // Returns everything recorded since the feed was last cleared, not just the calls made by
    // these events.
    std::vector<std::string> Feed(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) input.Handle(e, feed);
        return feed.calls;
    }
    SdlInput input;
    RecordingFeed feed;
};

TEST(SdlKeyMapping, KeysTheGameReadsMapToTheirCodes) {
    const std::vector<std::pair<SDL_Keycode, KeyCode>> cases = {
        {SDLK_a, KeyCode::A},
        {SDLK_z, KeyCode::Z},
        {SDLK_0, KeyCode::Alpha0},
        {SDLK_9, KeyCode::Alpha9},
        {SDLK_SPACE, KeyCode::Space},
        {SDLK_ESCAPE, KeyCode::Escape},
        {SDLK_RETURN, KeyCode::Return},
        {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_UP, KeyCode::UpArrow},
        {SDLK_DOWN, KeyCode::DownArrow},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_RIGHT, KeyCode::RightArrow},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F3, KeyCode::F3},
        {SDLK_F12, KeyCode::F12},
        {SDLK_LSHIFT, KeyCode::LeftShift},
        {SDLK_KP_ENTER, KeyCode::KeypadEnter},
        {SDLK_KP_7, KeyCode::Keypad7},
        {SDLK_TAB, KeyCode::Tab},
        {SDLK_DELETE, KeyCode::Delete},
    };
    for (const auto& [sdl, key] : cases) {
        const auto mapped = engine::KeyCodeFromSdl(sdl);
        // Stops here on a key without a mapping, since the next line reads the value.
        ASSERT_TRUE(mapped.has_value()) << SDL_GetKeyName(sdl);
        EXPECT_EQ(*mapped, key) << SDL_GetKeyName(sdl);
    }
    // Keys with no counterpart give an empty result rather than a substitute code.
    EXPECT_FALSE(engine::KeyCodeFromSdl(SDLK_MENU).has_value());
    EXPECT_FALSE(engine::KeyCodeFromSdl(SDLK_F13).has_value());
}

TEST_F(SdlInputTest, KeysAreFedOnceAndRepeatsAreDropped) {
    // The repeat of W adds no second "key down", and the menu key, having no code, adds nothing at
    // all.
    EXPECT_EQ(Feed({Key(true, SDLK_w), Key(true, SDLK_w, true), Key(false, SDLK_w), Key(true, SDLK_MENU)}),
              (std::vector<std::string>{"key down W", "key up W"}));
}

TEST_F(SdlInputTest, TextFieldsGetTypedCharactersErasingAndSubmitting) {
    // Backspace and Return are typed as control characters as well as pressed, with the text
    // first. The repeated Backspace types another "\b" so that holding it keeps erasing, but gives
    // no second key down.
    EXPECT_EQ(Feed({Typed("hé"), Key(true, SDLK_BACKSPACE), Key(true, SDLK_BACKSPACE, true),
                    Key(true, SDLK_RETURN)}),
              (std::vector<std::string>{"type hé", "type \b", "key down Backspace", "type \b", "type \n",
                                        "key down Return"}));
}

TEST_F(SdlInputTest, TheMouseIsTheFirstFingerInPixelsFromTheLowerLeft) {
    // Window point (10, 20) is pixel (21, 359): doubled, counted from the bottom, at its centre.
    EXPECT_EQ(Feed({Motion(5, 5), Button(true, SDL_BUTTON_LEFT, 10, 20), Motion(30, 40),
                    Button(true, SDL_BUTTON_RIGHT, 30, 40), Wheel(0, 1),
                    Button(false, SDL_BUTTON_LEFT, 50, 199), Motion(60, 60)}),
              (std::vector<std::string>{"touch 0 begins (21.0, 359.0)", "touch 0 moves (61.0, 319.0)",
                                        "touch 0 moves (101.0, 1.0)", "touch 0 ends"}));
}

TEST_F(SdlInputTest, AFingersMouseEchoIsIgnored) {
    // SDL can report one finger both as a touch and as a mouse. Taking both would start two
    // touches for it, so the events marked as coming from a touch are dropped.
    EXPECT_EQ(
        Feed({Button(true, SDL_BUTTON_LEFT, 10, 20, SDL_TOUCH_MOUSEID), Motion(30, 40, SDL_TOUCH_MOUSEID),
              Button(false, SDL_BUTTON_LEFT, 10, 20, SDL_TOUCH_MOUSEID)}),
        std::vector<std::string>{});
}

TEST_F(SdlInputTest, AsAMouseItFeedsButtonsPositionAndWheel) {
    // Has to be set before the events, as it decides which kind of call each of them becomes.
    input.mouseAsTouch = false;
    // Each button event sends the position first, so a press or release happens at its own place
    // even without a motion before it. The right button becomes number 1, and the wheel passes
    // through with its fraction and sign.
    EXPECT_EQ(Feed({Motion(10, 20), Button(true, SDL_BUTTON_RIGHT, 10, 20), Wheel(0.5f, -1),
                    Button(false, SDL_BUTTON_RIGHT, 12, 20)}),
              (std::vector<std::string>{"mouse to (21.0, 359.0)", "mouse to (21.0, 359.0)", "mouse 1 down",
                                        "scroll (0.5, -1.0)", "mouse to (25.0, 359.0)", "mouse 1 up"}));
}

TEST_F(SdlInputTest, FingersTakeTheLowestFreeIdsAfterTheMouse) {
    // Id 0 is kept for the mouse, so finger 700 becomes touch 1 and 900 touch 2. When 700 lifts, 1
    // is free again and goes to 800. Finger 555 never went down, so its motion is ignored.
    // Positions are shares of the pixels: (0.25, 0.25) gives x = 0.25 x 200 = 50 and y = (1 -
    // 0.25) x 400 = 300, with no half-pixel shift.
    EXPECT_EQ(Feed({Finger(SDL_FINGERDOWN, 700, 0.25f, 0.25f), Finger(SDL_FINGERDOWN, 900, 0.5f, 1.0f),
                    Finger(SDL_FINGERMOTION, 700, 0.5f, 0.5f), Finger(SDL_FINGERUP, 700, 0.5f, 0.5f),
                    Finger(SDL_FINGERDOWN, 800, 0.0f, 0.0f), Finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f)}),
              (std::vector<std::string>{"touch 1 begins (50.0, 300.0)", "touch 2 begins (100.0, 0.0)",
                                        "touch 1 moves (100.0, 200.0)", "touch 1 moves (100.0, 200.0)",
                                        "touch 1 ends", "touch 1 begins (0.0, 400.0)"}));
}

TEST_F(SdlInputTest, LosingFocusReleasesWhatIsHeld) {
    Feed({Key(true, SDLK_a), Button(true, SDL_BUTTON_LEFT, 1, 1), Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f)});
    // Drops the record of the presses, so that the comparison holds the releases alone.
    feed.calls.clear();
    input.ReleaseAll(feed);
    // Touches are cancelled rather than ended, so a lost focus does not pass for a finished tap.
    EXPECT_EQ(feed.calls, (std::vector<std::string>{"key up A", "touch 0 cancelled", "touch 1 cancelled"}));
    feed.calls.clear();
    // The first call also forgot what was held, so a second one has nothing to release.
    input.ReleaseAll(feed);
    EXPECT_TRUE(feed.calls.empty());
}

// Through the engine's own input state, as game code reads it.
class SdlInputWorldTest : public WorldTest {};

TEST_F(SdlInputWorldTest, EventsBecomeTheEnginesKeysTouchesAndMouse) {
    SdlInput input;
    // Points and pixels are equal here, so a window point moves just to its pixel's centre: (10,
    // 20) becomes x = 10.5 and y = 200 - 20.5 = 179.5.
    input.SetSizes(100, 200, 100, 200);
    IInputFeed& feed = Input::Feed();
    input.Handle(Key(true, SDLK_SPACE), feed);
    input.Handle(Button(true, SDL_BUTTON_LEFT, 10, 20), feed);
    // The queries below are about one frame, so the events are fed first and a tick then makes
    // them that frame's input.
    Tick();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    // The touch is read by index next, so the test stops here if there is none.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10.5f, 179.5f));
    // The finger stands in for the mouse too, so pointer code that reads the mouse sees it.
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    input.Handle(Motion(20, 20), feed);
    input.Handle(Key(false, SDLK_SPACE), feed);
    Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Moved);
    // The change since the last frame: x from 10.5 to 20.5, y unchanged.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10.0f, 0.0f));
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    input.Handle(Button(false, SDL_BUTTON_LEFT, 20, 20), feed);
    Tick();
    // A finished touch can still be read in the frame that ends it.
    EXPECT_EQ(Input::GetTouch(0).phase, engine::TouchPhase::Ended);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // The button state came from a touch, so the engine does not report a mouse as present.
    EXPECT_FALSE(Input::mousePresent());
}

}  // namespace
}  // namespace stash::testing
