#pragma once
// The screen the game draws to: its size in pixels, density, safe area and orientation.
// Settable from tests and by the window backend.
#include "engine/math/geometry.h"

namespace engine {

// Seconds of idleness before the device dims and sleeps, or one of these.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

namespace detail {
struct ScreenState {
    int width = 1080;
    int height = 1920;
    float dpi = 440;
    Rect safeArea{};
    bool hasSafeArea = false;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    int sleepTimeout = -2;
};
}  // namespace detail

class Screen {
  public:
    static int width() { return s_.width; }
    static int height() { return s_.height; }
    static float dpi() { return s_.dpi; }
    // The part of the screen not covered by notches and rounded corners, in pixels.
    static Rect safeArea() {
        return s_.hasSafeArea ? s_.safeArea : Rect(0, 0, float(s_.width), float(s_.height));
    }
    static ScreenOrientation orientation() { return s_.orientation; }

    static void SetResolution(int width, int height);
    static void SetDpi(float dpi) { s_.dpi = dpi; }
    static void SetSafeArea(const Rect& area) {
        s_.safeArea = area;
        s_.hasSafeArea = true;
    }
    static void ClearSafeArea() { s_.hasSafeArea = false; }
    static void SetOrientation(ScreenOrientation o) { s_.orientation = o; }
    // The window keeps the desktop awake while this is NeverSleep.
    static int sleepTimeout() { return s_.sleepTimeout; }
    static void setSleepTimeout(int value) { s_.sleepTimeout = value; }
    // Back to the default portrait phone screen (1080 x 1920).
    static void Reset() { s_ = detail::ScreenState{}; }

  private:
    static inline detail::ScreenState s_{};
};

inline void Screen::SetResolution(int width, int height) {
    s_.width = width > 0 ? width : 1;
    s_.height = height > 0 ? height : 1;
}

}  // namespace engine
