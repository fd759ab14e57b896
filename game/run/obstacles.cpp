/*
 * Moves the course's obstacles and applies their effect on racers. Pendulum and Mill turn
 * themselves in Update and push a touching racer from the collision callbacks, using the motion
 * state kept by their other methods. Press and SpinDoor are driven by enter and exit events that
 * carry the other collider and the zone's own one. Press only records who is inside and lets
 * Update time and crush them, while SpinDoor switches its barriers within the event itself.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/transform.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "game/run/game_controller_max.h"
#include "game/run/mill.h"
#include "game/run/pendulum.h"
#include "game/run/press.h"
#include "game/run/spin_door.h"

namespace game {

namespace {

// Zero counts as positive, so the result can be used as a factor without wiping out a vector.
float Sign(float v) {
    return v < 0 ? -1.f : 1.f;
}

CharacterControllerMax* RacerOf(const engine::Collision& c) {
    return c.collider ? c.collider->GetComponent<CharacterControllerMax>() : nullptr;
}

}  // namespace

void Pendulum::Start() {
    base_ = transform().localEulerAngles();
    float z = base_.z;
    while (z < -180) z += 360;
    while (z > 180) z -= 360;
    // The angle was first wrapped into -180 to 180, since 350 would otherwise clamp to the
    // positive end instead of standing for -10.
    const float amplitude = std::abs(deflectionAngle);
    z = std::clamp(z, -amplitude, amplitude);
    angle_ = z;
    transform().setLocalEulerAngles({base_.x, base_.y, z});
    // The phase that continues the swing from the authored pose; at swing speed 0 it stays.
    const float s = std::clamp(z / (deflectionAngle + 0.0001f), -1.f, 1.f);
    // Inverts the sine used in Update. With amplitude 30, a pose of 15 and omega 2, s is about 0.5
    // and t_ about 0.26, which gives 15 again. The small term avoids dividing by an amplitude of
    // 0, and the clamp keeps s within what asin accepts when a negative amplitude makes the ratio
    // slightly exceed 1.
    t_ = omega != 0 ? std::asin(s) / omega : 0;
    cos_ = std::cos(omega * t_);
}

void Pendulum::Update() {
    // t_ is 0 in this case, so going on would snap the pendulum to angle 0 and lose its pose.
    if (omega == 0) return;
    t_ += engine::Time::deltaTime();
    angle_ = deflectionAngle * std::sin(omega * t_);
    cos_ = std::cos(omega * t_);
    transform().setLocalEulerAngles({base_.x, base_.y, angle_});
}

void Pendulum::OnCollisionEnter(const engine::Collision& collision) {
    engine::Log::Error("Enter " + (collision.collider ? collision.collider->ToString() : std::string("none")),
                       this);
    OnCollisionStay(collision);
}

void Pendulum::OnCollisionStay(const engine::Collision& collision) {
    CharacterControllerMax* racer = RacerOf(collision);
    if (!racer || collision.contacts.empty()) return;
    // The swing's speed varies with cos_: its sign picks the side and its size scales the push.
    // With pushForce 10, omega 2, f 0.5 and cos_ 0.8 the strength is 8. A contact whose normal
    // does not oppose d gives f 0 and no push.
    const engine::Vector3 d = transform().right() * Sign(cos_);
    const float f = std::clamp(engine::Dot(d, -collision.contacts[0].normal), 0.f, 1.f);
    const float strength = pushForce * omega * f * std::abs(cos_);
    if (strength != 0) racer->Push(d * strength);
}

void Mill::Start() {
    if (randomize) speed *= engine::Random::Range(0.9f, 1.1f);
    // The sign of speed is folded into the axis, which is why the push uses the absolute speed.
    // The spin about this axis leaves it unchanged, so it is read once; a turn from elsewhere
    // would not update it.
    rotateAxis_ = transform().TransformVector(axis) * Sign(speed);
}

void Mill::Update() {
    transform().Rotate(axis * (speed * engine::Time::deltaTime()), engine::Space::Self);
}

void Mill::OnCollisionStay(const engine::Collision& collision) {
    CharacterControllerMax* racer = RacerOf(collision);
    if (!racer || collision.contacts.empty()) return;
    const engine::ContactPoint& contact = collision.contacts[0];
    debug_.point = contact.point;
    debug_.normal = contact.normal;
    debug_.r = contact.point - transform().position();
    // The tangent is not normalized: its length already grows with the distance from the pivot,
    // and the push multiplies by that distance again. For r (2, 0, 0), axis (0, 1, 0) and normal
    // (0, 0, 1) the tangent is (0, 0, -2) and f clamps to 1; pushForce 10 and speed 100 then give
    // (0, 0, -20).
    debug_.tangent = -engine::Cross(debug_.r, rotateAxis_);
    const float f = std::clamp(engine::Dot(debug_.tangent, -contact.normal), 0.f, 1.f);
    debug_.push = debug_.tangent * (pushForce * engine::Magnitude(debug_.r) * f * std::abs(speed)) / 200.f;
    if (debug_.push != engine::Vector3(0, 0, 0)) racer->Push(debug_.push);
}

// A record whose collider is gone does not match even if its id does; Update removes it. The
// pointer holds only until records_ next changes.
Press::Record* Press::Find(const engine::Collider& other) {
    auto it = std::find_if(records_.begin(), records_.end(),
                           [&](const Record& r) { return r.id == other.GetInstanceID() && r.collider; });
    return it == records_.end() ? nullptr : &*it;
}

void Press::OnEnter(engine::Collider* other, engine::Collider* own) {
    if (!other) return;
    auto* racer = other->GetComponent<CharacterControllerMax>();
    if (!racer) return;
    // Both zones share one record per collider, so entering the second zone sets its flag beside
    // the first.
    Record* record = Find(*other);
    if (!record) {
        records_.push_back({other->GetInstanceID(), other, Info{racer}});
        record = &records_.back();
    }
    // An empty own collider is neither zone.
    if (!own) return;
    if (own == col1.get()) record->info.col1 = true;
    if (own == col2.get()) record->info.col2 = true;
}

void Press::OnExit(engine::Collider* other, engine::Collider* own) {
    if (!other || !own) return;
    if (Record* record = Find(*other)) {
        // Only the flag is cleared, not the timer. A racer with 0.2 s in both zones that leaves
        // one and returns needs just 0.05 s more, but once Update sees it outside both, the record
        // and its time are gone.
        if (own == col1.get()) record->info.col1 = false;
        if (own == col2.get()) record->info.col2 = false;
    }
}

void Press::Update() {
    // Crushed racers are gathered first and handled after the pass, so events caused by moving
    // them cannot change records_ while it is being filtered.
    std::vector<engine::Ref<CharacterControllerMax>> crushed;
    std::erase_if(records_, [&](Record& r) {
        if (!r.collider || !r.info.character) return true;
        if (r.info.col1 && r.info.col2) {
            r.info.timer += engine::Time::deltaTime();
            if (r.info.timer < kCrushTime) return false;
            crushed.push_back(r.info.character);
            return true;
        }
        return !r.info.col1 && !r.info.col2;
    });
    for (auto& racer : crushed) {
        if (!racer) continue;
        racer->gameObject().SetActive(false);
        engine::Ref<GameControllerMax> controller = GameControllerMax::Instance();
        if (!controller) {
            engine::Log::Error("Press: no run controller to place back " + racer->gameObject().name, this);
            continue;
        }
        controller->PlaceBack(racer.get());
    }
}

void SpinDoor::Start() {
    for (Obstacle& o : obstacles)
        if (o.obstacle) o.obstacle->SetActive(true);
}

bool SpinDoor::IsOpener(const engine::Collider* other) const {
    return other &&
           std::any_of(openers.begin(), openers.end(), [&](const auto& c) { return c.get() == other; });
}

void SpinDoor::OnEnter(engine::Collider* other, engine::Collider* own) {
    if (!own || !IsOpener(other)) return;
    for (Obstacle& o : obstacles) {
        if (o.trigger.get() != own) continue;
        // A destroyed collider sends no useful exit, so dead entries are dropped here and in
        // OnExit; otherwise they would count as inside and hold the gap open.
        std::erase_if(o.openers, [](const auto& c) { return !c; });
        if (std::none_of(o.openers.begin(), o.openers.end(), [&](const auto& c) { return c.get() == other; }))
            o.openers.emplace_back(other);
        if (o.obstacle && o.obstacle->activeSelf()) o.obstacle->SetActive(false);
    }
}

void SpinDoor::OnExit(engine::Collider* other, engine::Collider* own) {
    if (!own || !IsOpener(other)) return;
    for (Obstacle& o : obstacles) {
        if (o.trigger.get() != own) continue;
        std::erase_if(o.openers, [&](const auto& c) { return !c || c.get() == other; });
        // With two openers in the zone, the first to leave changes nothing; the barrier returns
        // when the last one goes.
        if (o.openers.empty() && o.obstacle && !o.obstacle->activeSelf()) o.obstacle->SetActive(true);
    }
}

ENGINE_REGISTER(Pendulum) {}
ENGINE_REGISTER(Mill) {}
ENGINE_REGISTER(Press) {
    // Both arguments have the same type, so their order matters: the entering collider, then the
    // zone's own.
    type.Op("OnEnter",
            [](Press& p, engine::Collider* other, engine::Collider* own) { p.OnEnter(other, own); });
    type.Op("OnExit", [](Press& p, engine::Collider* other, engine::Collider* own) { p.OnExit(other, own); });
}
ENGINE_REGISTER(SpinDoor) {
    type.Op("OnEnter",
            [](SpinDoor& d, engine::Collider* other, engine::Collider* own) { d.OnEnter(other, own); });
    type.Op("OnExit",
            [](SpinDoor& d, engine::Collider* other, engine::Collider* own) { d.OnExit(other, own); });
}

}  // namespace game
