#pragma once
// Module input: keys, pointers, touches and axes; builds on scene, time, data and math.
// Input: keys, mouse buttons, touches and the named keyboard axes, read by game code; fed through
// one interface (IInputFeed) by tests, scripted players and the window backend.
//
// Timing. What is fed, between two frames or during one, shows from the next frame on; reads
// between frames see the frame that just ran. Edge flags (GetKeyDown/Up, GetMouseButtonDown/Up,
// a touch's Began, Ended and Canceled phases) last exactly that one frame. A frame shows at most
// one edge per key, button or finger: a press and a release fed together show as the press in
// one frame and the release in the next, so no reader misses either.
#include <array>
#include <climits>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/math.h"
#include "engine/scene/world.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
ENGINE_ENUM_NAMES(TouchPhase, {TouchPhase::Began, "Began"}, {TouchPhase::Moved, "Moved"},
                  {TouchPhase::Stationary, "Stationary"}, {TouchPhase::Ended, "Ended"},
                  {TouchPhase::Canceled, "Canceled"})

struct Touch {
    int fingerId = 0;
    Vector2 position{0.0f, 0.0f};       // screen pixels, from the lower-left corner
    Vector2 deltaPosition{0.0f, 0.0f};  // moved since the previous frame
    Vector2 rawPosition{0.0f, 0.0f};    // where it landed
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

// The one way input gets in. Positions are screen pixels from the lower-left corner.
class IInputFeed {
  public:
    virtual ~IInputFeed() = default;
    virtual void SetKey(KeyCode key, bool down) = 0;
    // Characters typed (for text fields); '\b' erases, '\n' submits.
    virtual void TypeText(std::string_view text) = 0;
    virtual void MoveMouse(const Vector2& position) = 0;
    virtual void SetMouseButton(int button, bool down) = 0;  // 0 left, 1 right, 2 middle
    virtual void ScrollMouse(const Vector2& delta) = 0;
    // A finger lands; throws std::invalid_argument when that finger is already down.
    virtual void BeginTouch(int fingerId, const Vector2& position) = 0;
    // Throw std::invalid_argument for a finger that is not down.
    virtual void MoveTouch(int fingerId, const Vector2& position) = 0;
    virtual void EndTouch(int fingerId) = 0;
    virtual void CancelTouch(int fingerId) = 0;
};

class Input {
  public:
    // The current world's feed.
    static IInputFeed& Feed();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // Characters typed in this frame.
    static const std::string& inputString();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    // A real mouse has been fed (touches alone do not count).
    static bool mousePresent();
    // While no real mouse is present, the first finger down also drives mouse button 0 and the
    // mouse position (on by default).
    static bool simulateMouseWithTouches();
    static void setSimulateMouseWithTouches(bool value);

    static int touchCount();
    static Touch GetTouch(int index);  // throws std::out_of_range
    static const std::vector<Touch>& touches();
    static bool touchSupported() { return true; }
    static bool multiTouchEnabled() { return true; }

    // The keyboard axes "Horizontal" (arrows left/right, A/D) and "Vertical" (arrows up/down,
    // W/S): -1, 0 or 1 by the keys held. Unsmoothed, so a released key reads 0 in its next
    // frame. An unknown name throws std::invalid_argument.
    static float GetAxis(std::string_view axisName);
    static float GetAxisRaw(std::string_view axisName);
    static bool HasAxis(std::string_view axisName);
};

// The state behind Input, one per world. Created on first use.
//
// Each event is scheduled for a frame when it is fed: the frame after the current one (or a
// later one, so that one key, button or finger shows one edge per frame), and reads apply what
// is due by the frame they run in. So edges need no clearing, and what a frame shows does not
// depend on when in a frame, or between frames, it was fed.
class InputSystem final : public Subsystem, public IInputFeed {
  public:
    void SetKey(KeyCode key, bool down) override;
    void TypeText(std::string_view text) override;
    void MoveMouse(const Vector2& position) override;
    void SetMouseButton(int button, bool down) override;
    void ScrollMouse(const Vector2& delta) override;
    void BeginTouch(int fingerId, const Vector2& position) override;
    void MoveTouch(int fingerId, const Vector2& position) override;
    void EndTouch(int fingerId) override;
    void CancelTouch(int fingerId) override;

    // The current frame's view.
    bool held(KeyCode key);
    bool down(KeyCode key);
    bool up(KeyCode key);
    bool mouseHeld(int button);  // throws std::out_of_range
    bool mouseDown(int button);
    bool mouseUp(int button);
    const std::vector<Touch>& touches();
    const std::string& typed();
    Vector2 mousePosition();
    Vector2 scrollDelta();
    bool mousePresent();
    bool anyKey();
    bool anyKeyDown();
    bool simulateMouse = true;

  private:
    enum class Kind {
        Key,
        Text,
        MouseMove,
        MouseButton,
        Scroll,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel
    };
    struct Event {
        Kind kind;
        int id = 0;  // key, button or finger
        bool down = false;
        Vector2 vector{0.0f, 0.0f};
        std::string text;
        int frame = 0;  // the frame it shows in
    };
    struct Button {
        bool held = false;
        int downFrame = -1, upFrame = -1;
    };
    struct TouchRecord {
        Touch touch;
        int beganFrame = 0;
        int endedFrame = INT_MAX;
        bool canceled = false;
        int movedFrame = -1;
        Vector2 moved{0.0f, 0.0f};
    };
    // What is already scheduled for one key, button or finger.
    struct Plan {
        bool held = false;
        int lastEdge = 0;  // frame of its last press, release, landing or lift
        int last = 0;      // frame of its last event of any kind
    };

    void Schedule(Event e, Plan* plan, bool edge);
    // Ends or cancels a finger's touch.
    void Lift(int fingerId, Kind kind);
    void Sync();
    void Apply(const Event& e);
    void SimulatedMouse(const TouchRecord& r, bool lifted, int frame);
    const Button& ButtonOf(KeyCode key);
    Button& MouseButton(int button);
    Plan& FingerPlan(int fingerId);

    std::array<Button, kKeyCodeLimit> keys_{};
    std::array<Button, 7> mouseButtons_{};
    std::array<Plan, kKeyCodeLimit> keyPlans_{};
    std::array<Plan, 7> mouseButtonPlans_{};
    Plan mousePlan_;  // orders moves against button edges
    std::vector<std::pair<int, Plan>> fingerPlans_;
    std::vector<int> fingersDown_;  // as fed so far (ahead of what readers see)
    std::deque<Event> queue_;
    std::vector<TouchRecord> records_;
    std::vector<Touch> touches_;
    std::string typed_;
    Vector2 mousePosition_{0.0f, 0.0f};
    Vector2 scroll_{0.0f, 0.0f};
    bool mousePresent_ = false;
    int mouseFinger_ = -1;  // the finger driving the simulated mouse
    int syncedFrame_ = -1;
};

}  // namespace engine
