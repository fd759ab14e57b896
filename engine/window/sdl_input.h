#pragma once
// Turns SDL's input events into the engine's input feed: the left mouse button as the first
// touch (press, drag, release) or, when asked, as a mouse; real fingers as further touches;
// keys as key codes; typed text. Positions become screen pixels from the lower-left corner.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/input/input.h"

union SDL_Event;

namespace engine {

// The engine key of an SDL key symbol, or nothing for keys the engine does not name.
std::optional<KeyCode> KeyCodeFromSdl(int32_t sdlKey);

class SdlInput {
  public:
    // The window's size in SDL's units and its drawable size in pixels (they differ on high-DPI
    // screens).
    void SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

    // Feeds what `event` says; other events are ignored. Returns whether it was an input event.
    bool Handle(const SDL_Event& event, IInputFeed& feed);

    // Releases every key, button and finger still down (focus lost, window closing).
    void ReleaseAll(IInputFeed& feed);

    // A phone game: the mouse stands for a finger. Off, it feeds the mouse as a mouse (buttons,
    // position, wheel).
    bool mouseAsTouch = true;

    // The finger id of the mouse while it stands for a finger.
    static constexpr int kMouseFinger = 0;

  private:
    Vector2 FromWindow(float x, float y) const;
    Vector2 FromNormalised(float x, float y) const;
    int FingerFor(int64_t sdlFinger, bool landing);

    float windowWidth_ = 1, windowHeight_ = 1;
    float pixelWidth_ = 1, pixelHeight_ = 1;
    bool mouseFingerDown_ = false;
    std::vector<std::pair<int64_t, int>> fingers_;  // SDL's finger ids to the engine's
    std::vector<KeyCode> keysDown_;
    std::vector<int> buttonsDown_;
};

}  // namespace engine
