/*
 * Turns SDL events into calls on an IInputFeed while remembering what is held down. Handle takes
 * one event at a time, converts its position with the sizes last given to SetSizes, maps its key,
 * button or finger to the engine's own, and records each press in the lists of held things.
 * ReleaseAll walks those same records to let go of whatever is left, so a press that is fed
 * without being recorded would stay stuck after the window loses focus.
 */
#include "engine/window/sdl_input.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

// Tries the ranges that can be computed and a table for the rest. The cast relies on KeyCode using
// the same numbers: SDLK_a is 97 and becomes KeyCode(97).
std::optional<KeyCode> KeyCodeFromSdl(int32_t sdlKey) {
    // Printable keys share their character codes with the engine's keys.
    if ((sdlKey >= SDLK_a && sdlKey <= SDLK_z) || (sdlKey >= SDLK_0 && sdlKey <= SDLK_9))
        return KeyCode(sdlKey);
    // SDL builds the symbols of keys without a character, such as arrows and the keypad, from
    // scancodes with a high bit set, so they need a table instead of a cast.
    switch (sdlKey) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_CLEAR:
            return KeyCode::Clear;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_PAUSE:
            return KeyCode::Pause;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_QUOTE:
            return KeyCode::Quote;
        case SDLK_COMMA:
            return KeyCode::Comma;
        case SDLK_MINUS:
            return KeyCode::Minus;
        case SDLK_PERIOD:
            return KeyCode::Period;
        case SDLK_SLASH:
            return KeyCode::Slash;
        case SDLK_SEMICOLON:
            return KeyCode::Semicolon;
        case SDLK_EQUALS:
            return KeyCode::Equals;
        case SDLK_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDLK_BACKSLASH:
            return KeyCode::Backslash;
        case SDLK_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDLK_BACKQUOTE:
            return KeyCode::BackQuote;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_KP_0:
            return KeyCode::Keypad0;
        case SDLK_KP_1:
            return KeyCode::Keypad1;
        case SDLK_KP_2:
            return KeyCode::Keypad2;
        case SDLK_KP_3:
            return KeyCode::Keypad3;
        case SDLK_KP_4:
            return KeyCode::Keypad4;
        case SDLK_KP_5:
            return KeyCode::Keypad5;
        case SDLK_KP_6:
            return KeyCode::Keypad6;
        case SDLK_KP_7:
            return KeyCode::Keypad7;
        case SDLK_KP_8:
            return KeyCode::Keypad8;
        case SDLK_KP_9:
            return KeyCode::Keypad9;
        case SDLK_KP_PERIOD:
            return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE:
            return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY:
            return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS:
            return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS:
            return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_KP_EQUALS:
            return KeyCode::KeypadEquals;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_NUMLOCKCLEAR:
            return KeyCode::Numlock;
        case SDLK_CAPSLOCK:
            return KeyCode::CapsLock;
        case SDLK_SCROLLLOCK:
            return KeyCode::ScrollLock;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        default:
            break;
    }
    // Needs F1 to F12 to be consecutive in both enums: SDLK_F5 lies 4 after SDLK_F1 and so gives
    // the key 4 after KeyCode::F1. F13 and above give nothing.
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (sdlKey - SDLK_F1));
    return std::nullopt;
}

namespace {

// SDL counts the middle button as 2 and the right one as 3, while the feed gets right as 1 and
// middle as 2, so subtracting one would swap them. Handle drops buttons that give -1.
int MouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

// Sizes are kept at 1 or more because FromWindow divides by the window's size, which could
// otherwise be zero.
void SdlInput::SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    windowWidth_ = float(std::max(1, windowWidth));
    windowHeight_ = float(std::max(1, windowHeight));
    pixelWidth_ = float(std::max(1, pixelWidth));
    pixelHeight_ = float(std::max(1, pixelHeight));
}

// SDL counts from the top-left corner of the window; the engine from the lower-left pixel.
Vector2 SdlInput::FromWindow(float x, float y) const {
    // The half aims at the middle of the window unit. In an 800x600 window with 1600x1200 pixels
    // the scale is 2, so (10, 0) becomes (21, 1199).
    const float sx = pixelWidth_ / windowWidth_, sy = pixelHeight_ / windowHeight_;
    return Vector2((x + 0.5f) * sx, pixelHeight_ - (y + 0.5f) * sy);
}

// SDL gives finger positions as fractions of the window, with y growing downwards. On 1600x1200
// pixels, (0.25, 0.25) becomes (400, 900).
Vector2 SdlInput::FromNormalised(float x, float y) const {
    return Vector2(x * pixelWidth_, (1.0f - y) * pixelHeight_);
}

// Looks up the engine's id for an SDL finger. An unknown finger gets a new id only when `landing`
// is set; otherwise the answer is -1 and nothing is recorded.
int SdlInput::FingerFor(int64_t sdlFinger, bool landing) {
    for (const auto& [sdl, id] : fingers_)
        if (sdl == sdlFinger) return id;
    if (!landing) return -1;
    // The lowest id no finger holds; the mouse's finger is never handed out.
    int id = kMouseFinger + 1;
    // Ids are reused from the bottom: with 1 and 3 held, the next finger gets 2.
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
        ++id;
    fingers_.emplace_back(sdlFinger, id);
    return id;
}

// The result tells whether the event's type is handled here, not whether anything was fed: an
// unmapped key or a finger's echo still returns true.
bool SdlInput::Handle(const SDL_Event& event, IInputFeed& feed) {
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) return true;  // a finger's echo
            const Vector2 p = FromWindow(float(event.motion.x), float(event.motion.y));
            // As a finger, the mouse moves only while pressed, since a touch cannot hover.
            if (!mouseAsTouch)
                feed.MoveMouse(p);
            else if (mouseFingerDown_)
                feed.MoveTouch(kMouseFinger, p);
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports a touch as a made-up mouse press; the finger events already feed
            // it, so taking both would count one tap twice.
            if (event.button.which == SDL_TOUCH_MOUSEID) return true;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            const Vector2 p = FromWindow(float(event.button.x), float(event.button.y));
            const int button = MouseButtonIndex(event.button.button);
            if (button < 0) return true;
            if (mouseAsTouch) {
                // Only the left button is a finger. A repeated press, or a release after
                // ReleaseAll has already cancelled the touch, changes nothing, which keeps each
                // end paired with a beginning.
                if (button != 0 || down == mouseFingerDown_) return true;
                mouseFingerDown_ = down;
                if (down) {
                    feed.BeginTouch(kMouseFinger, p);
                } else {
                    // Moving first makes the touch end where the button was let go, even if no
                    // motion event came before.
                    feed.MoveTouch(kMouseFinger, p);
                    feed.EndTouch(kMouseFinger);
                }
                return true;
            }
            // The position goes first so that the button changes at the place of the click.
            feed.MoveMouse(p);
            feed.SetMouseButton(button, down);
            // A button is listed once even if its press is reported twice, so ReleaseAll lets it
            // go once.
            if (down && std::find(buttonsDown_.begin(), buttonsDown_.end(), button) == buttonsDown_.end())
                buttonsDown_.push_back(button);
            if (!down) std::erase(buttonsDown_, button);
            return true;
        }
        case SDL_MOUSEWHEEL:
            // A finger cannot scroll; feeding a wheel would also end the touch's stand-in mouse.
            if (!mouseAsTouch && event.wheel.which != SDL_TOUCH_MOUSEID) {
                // With a flipped wheel SDL reports the opposite signs; multiplying by -1 turns
                // them back, so a reported 1 is fed as -1.
                const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                feed.ScrollMouse(Vector2(event.wheel.preciseX, event.wheel.preciseY) * flip);
            }
            return true;
        case SDL_FINGERDOWN: {
            // This must be asked before the landing call below, which adds the finger and would
            // make every finger look known. A second landing of a held finger begins no new touch.
            const bool known = FingerFor(event.tfinger.fingerId, false) >= 0;
            const int id = FingerFor(event.tfinger.fingerId, true);
            if (!known) feed.BeginTouch(id, FromNormalised(event.tfinger.x, event.tfinger.y));
            return true;
        }
        case SDL_FINGERMOTION: {
            const int id = FingerFor(event.tfinger.fingerId, false);
            // A finger cancelled by ReleaseAll but still on the glass has no id any more, so its
            // motion is ignored until it lands again.
            if (id >= 0) feed.MoveTouch(id, FromNormalised(event.tfinger.x, event.tfinger.y));
            return true;
        }
        case SDL_FINGERUP: {
            const int id = FingerFor(event.tfinger.fingerId, false);
            if (id >= 0) {
                feed.MoveTouch(id, FromNormalised(event.tfinger.x, event.tfinger.y));
                feed.EndTouch(id);
                // The id is given up only after the touch has ended, and the next finger to land
                // may then get it.
                std::erase_if(fingers_, [id](const auto& f) { return f.second == id; });
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Keycode sym = event.key.keysym.sym;
            // Text fields take erasing and submitting as characters, repeats included.
            if (down && sym == SDLK_BACKSPACE) feed.TypeText("\b");
            if (down && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) feed.TypeText("\n");
            // Repeats stop here, after the typing above: a held key types again and again but is
            // pressed only once.
            if (event.key.repeat) return true;
            const auto key = KeyCodeFromSdl(sym);
            if (!key) return true;
            feed.SetKey(*key, down);
            if (down && std::find(keysDown_.begin(), keysDown_.end(), *key) == keysDown_.end())
                keysDown_.push_back(*key);
            if (!down) std::erase(keysDown_, *key);
            return true;
        }
        case SDL_TEXTINPUT:
            // SDL sends typed text apart from key events, so one letter key can produce both a key
            // press and text.
            feed.TypeText(event.text.text);
            return true;
        default:
            return false;
    }
}

// Keys and buttons are released, but touches are cancelled instead of ended. Both mouse records
// are checked whatever mouseAsTouch says now, so a press made before the switch is still let go.
// The lists end up empty, so a second call feeds nothing.
void SdlInput::ReleaseAll(IInputFeed& feed) {
    for (KeyCode key : keysDown_) feed.SetKey(key, false);
    keysDown_.clear();
    for (int button : buttonsDown_) feed.SetMouseButton(button, false);
    buttonsDown_.clear();
    if (mouseFingerDown_) feed.CancelTouch(kMouseFinger);
    mouseFingerDown_ = false;
    for (const auto& [sdl, id] : fingers_) feed.CancelTouch(id);
    fingers_.clear();
}

}  // namespace engine
