#pragma once
// One coin image flying from a source point to a target point: a short burst out of the source in
// a random direction, then a sideways arc to the target while its scale changes. The caller's
// callback learns of the end exactly once: at the landing, or at once when the flight is cut
// short (the coin deactivated or destroyed, the application paused or quitting), so that whoever
// waits for the coin (an award) never waits for ever.
#include <functional>

#include "engine/data/event.h"
#include "engine/math/curve.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"
#include "engine/time/routine.h"

namespace game {

class FlyingCoin : public engine::Behaviour {
  public:
    using Callback = std::function<void()>;

    engine::AnimationCurve moveCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve offsetCurve;
    engine::Vector2 maxOffsetRange{-2, 2};
    engine::AnimationCurve scaleCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::AnimationCurve radiusCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::Vector2 maxScaleRange{1, 2};
    engine::Vector2 startRadiusRange{1, 2};
    float radiusTimePart = 0.2f;
    // Raised at a real landing only, after the callback.
    engine::Event<FlyingCoin*> OnFinishFly;

    // Reads both world positions now and flies between them as a routine of this coin. A flight
    // already under way is cut short first.
    void StartFly(float time, const engine::Transform& source, const engine::Transform& target,
                  Callback callback);
    // The flight itself; the caller starts it. Without a rect transform it logs an error and ends
    // at once.
    engine::Routine Fly(float time, engine::Vector3 source, engine::Vector3 target, Callback callback = {});
    // Whether a StartFly callback is still owed.
    bool IsFlying() const { return static_cast<bool>(pending_); }

    void OnDisable() override { CutShort(); }
    void OnApplicationQuit() override { CutShort(); }
    void OnApplicationPause(bool paused) override {
        if (paused) CutShort();
    }

    template <class V>
    void Fields(V& v) {
        v("moveCurve", moveCurve);
        v("offsetCurve", offsetCurve);
        v("maxOffsetRange", maxOffsetRange);
        v("scaleCurve", scaleCurve);
        v("radiusCurve", radiusCurve);
        v("maxScaleRange", maxScaleRange);
        v("startRadiusRange", startRadiusRange);
        v("radiusTimePart", radiusTimePart);
        v("OnFinishFly", OnFinishFly);
    }

  private:
    // Hands the owed callback out once; empty afterwards.
    Callback TakePending();
    // Stops the flight and calls the owed callback, without OnFinishFly.
    void CutShort();

    Callback pending_;
    engine::RoutineHandle flight_;
};

// Flies one coin on demand, for trying the curves out in a scene.
class FlyingCoinTest : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> from;
    engine::Ref<engine::Transform> to;
    engine::Ref<FlyingCoin> flyingCoin;
    float time = 2;

    void Test();

    template <class V>
    void Fields(V& v) {
        v("from", from);
        v("to", to);
        v("flyingCoin", flyingCoin);
        v("time", time);
    }
};

}  // namespace game
