#pragma once
// A scripted thumb on a scene's floating stick (the engine's or the touch controls' Joystick2):
// one finger, fed as touches, steering the node the stick drives (the player's figure or racer).
// Screen right and up on the stick are world x and z.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "engine/input/input.h"
#include "engine/math/math.h"
#include "engine/scene/transform.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "game/core/touch_controls.h"

namespace stash {

inline engine::Vector2 ScreenCentre(const engine::RectTransform& r) {
    const auto c = r.GetWorldCorners();
    return (engine::RectTransformUtility::WorldToScreenPoint(c[0]) +
            engine::RectTransformUtility::WorldToScreenPoint(c[2])) *
           0.5f;
}

inline float ScreenRadius(const engine::RectTransform& r) {
    const auto c = r.GetWorldCorners();
    return (engine::RectTransformUtility::WorldToScreenPoint(c[2]).x -
            engine::RectTransformUtility::WorldToScreenPoint(c[0]).x) *
           0.5f;
}

// A ground point as failure messages show it.
inline std::string GroundText(const engine::Vector3& p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.z << ")";
    return s.str();
}

class StickDriver {
  public:
    static constexpr float kDt = 0.02f;

    StickDriver(GameSession& session, const engine::Joystick& stick, const engine::Transform& node)
        : session_(session), area_(stick.rectTransform()), node_(node) {
        radius_ = [&stick] { return ScreenRadius(*stick.background); };
    }
    // Its reach is its radius in screen pixels, known once it has started.
    StickDriver(GameSession& session, const game::Joystick2& stick, const engine::Transform& node)
        : session_(session), area_(stick.rectTransform()), node_(node) {
        radius_ = [&stick] { return stick.radius; };
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            session_.Tick(kDt);
            if (afterFrame) afterFrame();
        }
    }
    // Looks at the state after every frame the driver ticks (it must not change anything).
    std::function<void()> afterFrame;
    // While set and true, walks end where the feet are (what the walk was for has happened).
    std::function<bool()> stopWalking;
    engine::Vector3 Feet() const { return node_.position(); }
    bool pressed() const { return pressed_; }

    // A finger lands on the stick's area; the stick comes to it in that frame.
    void Press() {
        finger_ = ScreenCentre(area_);
        engine::Input::Feed().BeginTouch(0, finger_);
        pressed_ = true;
        Tick();
        reach_ = radius_();
    }
    // Drags the finger from where it landed: `deflection` in stick units (screen right and up).
    void Drag(const engine::Vector2& deflection) {
        engine::Input::Feed().MoveTouch(0, finger_ + deflection * reach_);
    }
    // The finger leaves the screen: as the first finger it is also a release of the pointer.
    void Lift() {
        engine::Input::Feed().EndTouch(0);
        pressed_ = false;
    }

    // Steers until the feet are within `tolerance` of `target` on the ground, at full deflection
    // until `slowing` away and in proportion below that. The finger stays where it was last dragged.
    ::testing::AssertionResult WalkTo(const engine::Vector3& target, int limit = 400, float tolerance = 0.05f,
                                      float slowing = 0.5f) {
        for (int frame = 0; frame < limit; ++frame) {
            if (stopWalking && stopWalking()) return ::testing::AssertionSuccess();
            const engine::Vector2 away(target.x - Feet().x, target.z - Feet().z);
            if (engine::Magnitude(away) < tolerance) return ::testing::AssertionSuccess();
            Drag(engine::ClampMagnitude(away / slowing, 1));
            Tick();
        }
        return ::testing::AssertionFailure() << "not at " << GroundText(target) << " within " << limit
                                             << " frames; the feet are at " << GroundText(Feet());
    }

  private:
    GameSession& session_;
    const engine::RectTransform& area_;
    const engine::Transform& node_;
    std::function<float()> radius_;
    engine::Vector2 finger_{0, 0};
    float reach_ = 0;
    bool pressed_ = false;
};

}  // namespace stash
