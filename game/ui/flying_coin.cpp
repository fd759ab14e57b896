/*
 * Moves a coin in two stages, a burst and a curved trip, within the coroutine Fly. StartFly adds
 * the bookkeeping for one owed callback, kept in pending_. Landing and CutShort both collect it
 * through TakePending, so whichever comes first pays it and the other finds nothing.
 * FlyingCoinTest runs Fly directly and so bypasses that bookkeeping.
 */
#include "game/ui/flying_coin.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/math/geometry.h"
#include "engine/math/scalar.h"
#include "engine/scene/game_object.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"

namespace game {

ENGINE_REGISTER(FlyingCoin) {}
ENGINE_REGISTER(FlyingCoinTest) {
    type.Op("Test", &FlyingCoinTest::Test);
}

namespace {

float Draw(const engine::Vector2& range) {
    return engine::Random::Range(range.x, range.y);
}

}  // namespace

void FlyingCoin::StartFly(float time, const engine::Transform& source, const engine::Transform& target,
                          Callback callback) {
    CutShort();
    const engine::Vector3 from = source.position();
    const engine::Vector3 to = target.position();
    // An empty callback is replaced by one that does nothing, because a filled pending_ is what
    // marks a flight as under way for IsFlying and CutShort.
    pending_ = callback ? std::move(callback) : Callback([] {});
    flight_ = StartCoroutine(Fly(time, from, to, [this] {
        // The callback is taken out before it runs. If it deactivates the coin, CutShort then
        // finds nothing owed and neither calls it again nor stops this routine.
        if (Callback owed = TakePending()) owed();
    }));
}

FlyingCoin::Callback FlyingCoin::TakePending() {
    // The exchange guarantees an empty member, whereas a std::function that was merely moved from
    // has an unspecified content.
    return std::exchange(pending_, {});
}

void FlyingCoin::CutShort() {
    Callback owed = TakePending();
    if (!owed) return;
    // The routine is stopped and its handle cleared before the callback runs, so a flight started
    // from that callback is not the one being stopped.
    if (flight_) StopCoroutine(std::exchange(flight_, {}));
    owed();
}

// Both points are taken by value, so the coroutine's frame holds its own copies across frames.
engine::Routine FlyingCoin::Fly(float time, engine::Vector3 source, engine::Vector3 target,
                                Callback callback) {
    auto* rect = dynamic_cast<engine::RectTransform*>(&transform());
    if (!rect) {
        engine::Log::Error("Flying coin " + gameObject().name + " has no rect transform: it lands at once",
                           this);
        if (callback) callback();
        OnFinishFly.Invoke(this);
        co_return;
    }

    transform().setPosition(source);
    engine::Vector3 side =
        engine::Normalized(engine::Cross(transform().forward(), engine::Normalized(target - source)));
    float elapsed = 0;
    // With time 2 and radiusTimePart 0.2 the burst takes 0.4 and the trip the remaining 1.6.
    const float burstTime = time * radiusTimePart;
    const float radius = Draw(startRadiusRange);
    // Read after the coin was moved to the source, so the burst starts there in anchored
    // coordinates.
    const engine::Vector2 startPoint = rect->anchoredPosition();
    const engine::Vector3 push =
        transform().InverseTransformVector(
            engine::Vector3(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f), 0)) *
        radius;
    const engine::Vector2 burstPoint = startPoint + engine::Vector2(push.x, push.y);

    // A burst time of 0 skips the loop, and with it the division by burstTime.
    while (elapsed < burstTime) {
        elapsed += engine::Time::deltaTime();
        rect->setAnchoredPosition(
            engine::Lerp(startPoint, burstPoint, radiusCurve.Evaluate(elapsed / burstTime)));
        co_await engine::NextFrame{};
    }

    // The arc bends away from where the burst threw the coin.
    const engine::Vector3 here = transform().position();
    const engine::Vector3 onPlane =
        engine::Plane(side, here).ClosestPointOnPlane(engine::Vector3(burstPoint.x, burstPoint.y, 0));
    side = engine::Normalized(here - onPlane);
    const float offset = Draw(maxOffsetRange);
    const float arc = engine::Plane(side, source).GetSide(transform().position()) ? 1.0f : -std::abs(offset);
    // The trip starts where the burst left the coin; keeping the old source would make it jump
    // back.
    source = transform().position();
    const engine::Vector3 startScale = transform().localScale();
    // The drawn factor multiplies the current scale: a draw of 1.5 ends at one and a half times
    // the starting size.
    const engine::Vector3 endScale = startScale * Draw(maxScaleRange);
    elapsed = 0;
    const float travelTime = time - burstTime;

    while (elapsed < travelTime) {
        // Time advances before t is computed, so the final step is evaluated at 1 or slightly
        // above.
        elapsed += engine::Time::deltaTime();
        const float t = elapsed / travelTime;
        transform().setPosition(engine::Lerp(source, target, moveCurve.Evaluate(t)) +
                                side * arc * offsetCurve.Evaluate(t));
        transform().setLocalScale(engine::Lerp(startScale, endScale, scaleCurve.Evaluate(t)));
        co_await engine::NextFrame{};
    }

    if (callback) callback();
    OnFinishFly.Invoke(this);
}

void FlyingCoinTest::Test() {
    // The test flight belongs to this component, not to the coin, so this ends an earlier test but
    // not a flight begun with StartFly.
    StopAllCoroutines();
    if (!flyingCoin || !from || !to) {
        engine::Log::Error("The coin test needs a coin and both ends", this);
        return;
    }
    StartCoroutine(flyingCoin->Fly(time, from->position(), to->position()));
}

}  // namespace game
