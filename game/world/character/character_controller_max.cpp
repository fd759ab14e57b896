#include "game/world/character/character_controller_max.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "game/core/audio_manager.h"
#include "game/world/character/ground_plane.h"

namespace game {

namespace {

constexpr float kGroundProbeLift = 0.01f;
constexpr float kGroundProbeLength = 1;
constexpr float kGroundContact = 0.03f;
constexpr float kRisingSpeed = 0.02f;
constexpr float kSteering = 10;
constexpr float kGroundedBonus = 0.1f;
constexpr float kBraking = 5;
constexpr float kCoastingSpeed = 0.1f;
constexpr float kMeetShove = 3;
constexpr float kAirborneShove = 5;
constexpr float kFacing = 0.8f;
constexpr float kPressingSpeed = 0.5f;
constexpr float kPressTime = 0.5f;
constexpr float kKnockOverShove = 200;
constexpr float kHardShove = 500;  // from here a shove sounds like a hit
constexpr float kWallNormal = 0.1f;
// A contact pushing up at least this much is footing (a ledge the ground probe misses), not a wall.
constexpr float kFootingNormal = 0.7f;

std::string Text(const engine::Vector3& v) {
    char text[80];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return text;
}

std::string Text(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool IsZero(const engine::Vector3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

}  // namespace

engine::Vector3 CharacterControllerMax::TimeScaledVelocity() const {
    if (engine::Approximately(engine::Time::timeScale(), 0)) return {0, 0, 0};
    return desiredVelocity_;
}

void CharacterControllerMax::Move(const engine::Vector2& input, bool jump) {
    const float scale = moveSpeed * (isKnockDown_ ? knockDownMult : 1.0f);
    desiredVelocity_.x = input.x * scale;
    desiredVelocity_.z = input.y * scale;
    if (jump) jumpTimer_ = kJumpWindow;
}

void CharacterControllerMax::Push(const engine::Vector3& force) {
    isPushed_ = true;
    pendingPushForce_ += force;
    pushTimer_ = kPushTime;
    if (playSounds)
        PlayLibrarySound(engine::Magnitude(force) < kHardShove ? &SFXLibrary::pushClip : &SFXLibrary::hit);
}

void CharacterControllerMax::Hit(bool fall) {
    if (isKnockDown_) return;
    for (auto& [id, entry] : pushContacts_) entry.timer = 0;
    StartCoroutine(KnockDownRoutine());
    if (fall) {
        if (playSounds) PlayLibrarySound(&SFXLibrary::hit);
        if (engine::Animator* animator = animator_.get()) animator->SetTrigger("Fall");
        StartCoroutine(FallRoutine());
    }
    onHit_.Invoke();
}

void CharacterControllerMax::Awake() {
    if (!animator_) animator_ = GetComponentInChildren<engine::Animator>();
    // A content error: the racer still runs and is still knocked down, unanimated.
    if (!animator_) engine::Log::Error("The racer has no animation controller below it", &gameObject());
}

// A racer shown again elsewhere (a respawn) must not read the jump as a frame's motion.
void CharacterControllerMax::OnEnable() {
    lastPosition_ = transform().position();
    velocity_ = {0, 0, 0};
}

void CharacterControllerMax::Update() {
    const float dt = engine::Time::deltaTime();
    if (groundedThisStep_) {
        isGrounded_ = true;
    } else {
        if (airTime_ < kGroundGrace) airTime_ += dt;
        if (airTime_ >= kGroundGrace) isGrounded_ = false;
    }
    if (jumpTimer_ > 0) jumpTimer_ -= dt;
    desiredVelocity_.y = jumpTimer_ > 0 && isGrounded_ ? kJumpSpeed : 0.0f;
    if (!canMove_) desiredVelocity_ = {0, 0, 0};

    const float speed = engine::Magnitude(desiredVelocity_);
    if (engine::Animator* animator = animator_.get()) {
        animator->SetBool("Move", speed > moveAccuracy);
        animator->SetFloat("MoveSpeed", moveSpeed != 0 ? speed / moveSpeed : 0.0f);
    }

    const engine::Vector3 flat = Flatten(desiredVelocity_);
    if (!IsZero(flat)) {
        engine::Transform& node = transform();
        const float blend = dt * rotationSpeed * (isKnockDown_ ? knockDownMult : 1.0f);
        node.setRotation(engine::Lerp(node.rotation(), engine::LookRotation(flat), blend));
    }

    if (pushTimer_ > 0) {
        pushTimer_ -= dt;
        if (pushTimer_ <= 0) isPushed_ = false;
    }
}

engine::Rigidbody* CharacterControllerMax::Body() {
    if (!rb) rb = GetComponent<engine::Rigidbody>();
    return rb.get();
}

void CharacterControllerMax::FixedUpdate() {
    if (engine::Rigidbody* body = Body()) {
        // Capped before this step's forces act, as the tuning assumes: a step may end above the
        // cap by its own change of velocity, which the next step takes off again.
        const engine::Vector3 v = body->velocity();
        if (engine::Magnitude(v) > kMaxSpeed) body->setVelocity(engine::Normalized(v) * kMaxSpeed);
        FindGround(*body);
        ApplyMovement(desiredVelocity_);
    }
    // Walls touched in the air count for one step only, whichever way the step went.
    wallNormals_.clear();
}

void CharacterControllerMax::FindGround(const engine::Rigidbody& body) {
    groundedThisStep_ = false;
    const engine::Transform& self = transform();
    const bool rising = engine::Dot(body.velocity(), engine::Vec3::up) >= kRisingSpeed;
    const auto hits = engine::Physics::RaycastAll(self.position() + engine::Vec3::up * kGroundProbeLift,
                                                  engine::Vec3::down, kGroundProbeLength);
    for (const engine::RaycastHit& hit : hits) {
        const engine::Collider* collider = hit.collider.get();
        if (!collider || collider->transform().IsChildOf(self)) continue;
        if (hit.distance < kGroundContact && !rising) {
            groundedThisStep_ = true;
            airTime_ = 0;
            return;
        }
    }
}

void CharacterControllerMax::ApplyMovement(engine::Vector3 desired) {
    engine::Rigidbody* body = Body();
    if (!body) return;
    if (isPushed_) {
        if (!IsZero(pendingPushForce_)) {
            body->AddForce(pendingPushForce_, engine::ForceMode::Force);
            pendingPushForce_ = {0, 0, 0};
            return;
        }
        if (engine::Magnitude(body->velocity()) >= kCoastingSpeed) return;
        isPushed_ = false;
    }
    if (!canMove_) return;

    for (const engine::Vector3& n : wallNormals_) desired -= n * engine::Dot(n, desired);

    const engine::Vector3 h = Flatten(desired);
    const engine::Vector3 v = Flatten(body->velocity());
    if (!IsZero(h)) {
        engine::Vector3 along = h;
        engine::Vector3 across{0, 0, 0};
        if (!IsZero(v)) {
            const engine::Vector3 direction = engine::Normalized(v);
            along = direction * engine::Dot(h, direction);
            across = h - along;
        }
        // Drive along the motion fades out near the top speed; drive that turns does not.
        float k = moveSpeed != 0 ? engine::Clamp01(1 - engine::Magnitude(v) / moveSpeed) : 0.0f;
        if (isGrounded_) k += kGroundedBonus;
        body->AddForce((along * k + across) * kSteering, engine::ForceMode::Force);
    } else if (!isPushed_ && stopForce_) {
        body->AddForce(v * -kBraking, engine::ForceMode::Force);
    }

    engine::Vector3 velocity = body->velocity();
    if (desired.y > 0 && desired.y > velocity.y) {
        velocity.y = desired.y;
        body->setVelocity(velocity);
    }
    if (!isGrounded_ && body->velocity().y < 0)
        body->AddForce(engine::Vec3::down * jumpDownForce, engine::ForceMode::Force);
}

void CharacterControllerMax::LateUpdate() {
    const engine::Vector3 position = transform().position();
    velocity_ = Flatten(position - lastPosition_);
    lastPosition_ = position;
}

CharacterControllerMax::PushCharacter* CharacterControllerMax::ContactOf(const engine::Collider* collider) {
    if (!collider) return nullptr;
    auto it = pushContacts_.find(collider->GetInstanceID());
    if (it == pushContacts_.end() || !it->second.collider || !it->second.character) return nullptr;
    return &it->second;
}

void CharacterControllerMax::OnCollisionEnter(const engine::Collision& collision) {
    engine::Collider* other = collision.collider;
    if (!other) return;
    CharacterControllerMax* racer = other->GetComponent<CharacterControllerMax>();
    if (!racer) return;
    // Entries of racers gone since are dead for good: their ids never come back.
    std::erase_if(pushContacts_,
                  [](const auto& item) { return !item.second.collider || !item.second.character; });
    pushContacts_.try_emplace(other->GetInstanceID(), PushCharacter{other, racer, 0});
    if (collision.contacts.empty()) return;
    // Both racers do this, each along its own normal, so they spring apart.
    engine::Vector3 force =
        collision.contacts.front().normal * (kMeetShove * engine::Magnitude(collision.relativeVelocity));
    if (!isGrounded_) force *= kAirborneShove;
    Push(force);
}

void CharacterControllerMax::OnCollisionStay(const engine::Collision& collision) {
    if (collision.contacts.empty()) return;
    if (PushCharacter* entry = ContactOf(collision.collider)) {
        const engine::Vector3 dir = -collision.contacts.front().normal;
        const engine::Vector3 forward = transform().forward();
        const float facing = engine::Dot(forward, dir);
        if (log) engine::Log::Info("Stay " + Text(facing) + " " + Text(dir) + " " + Text(forward), this);
        if (facing > kFacing && engine::Magnitude(desiredVelocity_) > kPressingSpeed) {
            entry->timer += engine::Time::fixedDeltaTime();
            const engine::Ref<CharacterControllerMax> other = entry->character;
            if (log) engine::Log::Info("Timer " + Text(entry->timer), other.get());
            if (entry->timer > kPressTime) {
                entry->timer = 0;
                if (log) engine::Log::Error("Push " + Text(dir * 50.0f), other.get());
                other->Push(dir * kKnockOverShove);
                if (other) other->Hit(true);
            }
        } else {
            entry->timer = 0;
        }
    }
    if (isGrounded_) return;
    for (const engine::ContactPoint& contact : collision.contacts) {
        // A racer balanced on an edge, its probe past it, must still drive off it, not be held
        // back by the edge as if it were a wall.
        if (contact.normal.y >= kFootingNormal) continue;
        const engine::Vector3 n = Flatten(-contact.normal);
        if (engine::Magnitude(n) <= kWallNormal) continue;
        const engine::Vector3 unit = engine::Normalized(n);
        if (std::find(wallNormals_.begin(), wallNormals_.end(), unit) == wallNormals_.end())
            wallNormals_.push_back(unit);
    }
}

void CharacterControllerMax::OnCollisionExit(const engine::Collision& collision) {
    if (PushCharacter* entry = ContactOf(collision.collider)) entry->timer = 0;
}

engine::Routine CharacterControllerMax::KnockDownRoutine() {
    isKnockDown_ = true;
    onKnockDown.Invoke();
    co_await engine::WaitForSeconds{knockDownTime};
    isKnockDown_ = false;
    onOutFromKnockDown.Invoke();
}

engine::Routine CharacterControllerMax::FallRoutine() {
    const uint64_t epoch = locks_.epoch();
    locks_.Take(isCanMove_, moveLocks_, epoch);
    locks_.Take(isCanRotate_, rotateLocks_, epoch);
    // Without an animator the length is unknown: the lock ends at the next frame, as with a
    // missing clip.
    const engine::Animator* animator = animator_.get();
    co_await engine::WaitForSeconds{animator ? GetAnimationLength(*animator, "FallFlat") : 0.0f};
    locks_.Give(&isCanMove_, moveLocks_);
    locks_.Give(&isCanRotate_, rotateLocks_);
}

void CharacterControllerMax::CutShort(bool raise) {
    locks_.CutShort();
    const bool wasKnockedDown = isKnockDown_;
    isKnockDown_ = false;
    locks_.GiveAll(&isCanMove_, moveLocks_);
    locks_.GiveAll(&isCanRotate_, rotateLocks_);
    // A shove collected before the racer was hidden must not fling it off where it is shown again.
    isPushed_ = false;
    pushTimer_ = 0;
    pendingPushForce_ = {0, 0, 0};
    wallNormals_.clear();
    // Every onKnockDown gets its pair, so that what it showed hides again.
    if (wasKnockedDown && raise) onOutFromKnockDown.Invoke();
}

// The routines stop with the object but not with the component, and a racer that comes back must
// be free either way.
void CharacterControllerMax::OnDisable() {
    StopAllCoroutines();
    CutShort(!IsBeingDestroyed());
}

// A component disabled earlier gets no OnDisable now, and its routines ran on meanwhile.
void CharacterControllerMax::OnDestroy() {
    CutShort(false);
}

ENGINE_REGISTER(CharacterControllerMax) {
    type.Op("Hit", [](CharacterControllerMax& c) { c.Hit(); });
    type.Op("Hit", [](CharacterControllerMax& c, bool fall) { c.Hit(fall); });
    type.Op("Hit2", [](CharacterControllerMax& c) { c.Hit2(); });
}

}  // namespace game
