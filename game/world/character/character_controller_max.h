#pragma once
// The run mode's racer controller: it moves its racer itself, through the physics body on its
// object. The frame update animates and turns the racer, the physics step finds the ground and
// turns the steering into forces, and contacts with other racers shove them. Movers and springs
// push it; the mission mode's movers tell racers apart from other colliders by it.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/data/event.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"
#include "game/world/character/character.h"
#include "game/world/character/forbidder.h"
#include "game/world/character/routine_locks.h"

namespace game {

class CharacterControllerMax : public engine::Behaviour, public ICharacter {
  public:
    // Another racer this one has touched, and how long it has been pressing into it.
    struct PushCharacter {
        engine::Ref<engine::Collider> collider;  // the entry is dead once it is gone
        engine::Ref<CharacterControllerMax> character;
        float timer = 0;
    };

    static constexpr float kMaxSpeed = 15;
    static constexpr float kJumpSpeed = 4.5f;
    static constexpr float kGroundGrace = 0.15f;
    static constexpr float kJumpWindow = 0.2f;
    static constexpr float kPushTime = 0.5f;

    float moveSpeed = 5;
    float rotationSpeed = 5;
    float knockDownMult = 0.25f;
    float moveAccuracy = 0.05f;  // units per second; slower counts as standing
    float knockDownTime = 2;
    bool playSounds = false;
    engine::Event<> onKnockDown;
    engine::Event<> onOutFromKnockDown;
    engine::Ref<engine::Rigidbody> rb;  // looked up on the object when left empty
    bool log = false;                   // debug lines of the racer contacts
    float jumpDownForce = 1;

    // ICharacter
    float MoveSpeed() const override { return isKnockDown_ ? moveSpeed * knockDownMult : moveSpeed; }
    void setMoveSpeed(float value) override { moveSpeed = value; }
    float RotationSpeed() const override {
        return isKnockDown_ ? rotationSpeed * knockDownMult : rotationSpeed;
    }
    void setRotationSpeed(float value) override { rotationSpeed = value; }
    Forbidder& IsCanMove() override { return isCanMove_; }
    Forbidder& IsCanRotate() override { return isCanRotate_; }
    engine::Event<>& onHit() override { return onHit_; }
    // What the steering asks for, jump included; zero while paused.
    engine::Vector3 TimeScaledVelocity() const override;

    // The race gate: while closed the racer steers nothing and stands still but for physics.
    bool canMove() const { return canMove_; }
    void setCanMove(bool value) { canMove_ = value; }
    // Brake while there is no steering input (a conveyor clears it).
    bool stopForce() const { return stopForce_; }
    void setStopForce(bool value) { stopForce_ = value; }
    bool IsKnockDown() const { return isKnockDown_; }
    // The flat displacement of the last frame, in world units per frame.
    const engine::Vector3& Velocity() const { return velocity_; }
    void SetVelocity(const engine::Vector3& v) { velocity_ = v; }
    const engine::Vector3& desiredVelocity() const { return desiredVelocity_; }
    engine::Animator* GetAnimationController() const { return animator_.get(); }

    bool isGrounded() const { return isGrounded_; }
    bool groundedThisStep() const { return groundedThisStep_; }
    float airTime() const { return airTime_; }
    float jumpTimer() const { return jumpTimer_; }
    bool isPushed() const { return isPushed_; }
    float pushTimer() const { return pushTimer_; }
    const engine::Vector3& pendingPushForce() const { return pendingPushForce_; }
    const std::vector<engine::Vector3>& wallNormals() const { return wallNormals_; }
    // Keyed by the collider's instance id, which is never reused.
    const std::map<uint64_t, PushCharacter>& pushContacts() const { return pushContacts_; }

    // Once a frame by the driving component: x and y of `input` steer along world x and z, at
    // moveSpeed for a length of 1 (longer input asks for more). `jump` opens the jump window.
    void Move(const engine::Vector2& input, bool jump);
    // A shove: collected and applied at the next physics step; steering is off meanwhile.
    void Push(const engine::Vector3& force);
    void Hit() { Hit(false); }
    void Hit2() { Hit(true); }
    // The knock-down: ignored while one is in progress. Slows the racer for knockDownTime and,
    // with `fall`, locks movement and rotation for the length of the "FallFlat" clip. Then runs
    // onHit.
    void Hit(bool fall);

    static float GetAnimationLength(const engine::Animator& animationController, std::string_view clipName) {
        return Character::GetAnimationLength(animationController, clipName);
    }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    template <class V>
    void Fields(V& v) {
        v("moveSpeed", moveSpeed);
        v("rotationSpeed", rotationSpeed);
        v("knockDownMult", knockDownMult);
        v("moveAccuracy", moveAccuracy);
        v("knockDownTime", knockDownTime);
        v("playSounds", playSounds);
        v("GetAnimationController", animator_);
        v("onKnockDown", onKnockDown);
        v("onOutFromKnockDown", onOutFromKnockDown);
        v("rb", rb);
        v("log", log);
        v("jumpDownForce", jumpDownForce);
    }

  private:
    engine::Rigidbody* Body();
    void FindGround(const engine::Rigidbody& body);
    void ApplyMovement(engine::Vector3 desired);
    // The live entry of a touched racer's collider; nullptr for none (or one gone since).
    PushCharacter* ContactOf(const engine::Collider* collider);
    engine::Routine KnockDownRoutine();
    engine::Routine FallRoutine();
    // Undoes what the second steps of routines cut short would have done and drops the shove in
    // progress; with `raise`, a knock-down in progress still raises onOutFromKnockDown.
    void CutShort(bool raise);

    Forbidder isCanMove_;
    Forbidder isCanRotate_;
    engine::Event<> onHit_;
    engine::Ref<engine::Animator> animator_;
    engine::Vector3 lastPosition_{0, 0, 0};
    engine::Vector3 velocity_{0, 0, 0};
    engine::Vector3 desiredVelocity_{0, 0, 0};
    bool canMove_ = false;
    bool stopForce_ = true;
    bool isKnockDown_ = false;
    bool isGrounded_ = false;
    bool groundedThisStep_ = false;
    float airTime_ = 0;
    float jumpTimer_ = 0;
    bool isPushed_ = false;
    float pushTimer_ = 0;
    engine::Vector3 pendingPushForce_{0, 0, 0};
    std::vector<engine::Vector3> wallNormals_;
    std::map<uint64_t, PushCharacter> pushContacts_;

    RoutineLocks locks_{this};
    int moveLocks_ = 0;
    int rotateLocks_ = 0;
};

}  // namespace game
