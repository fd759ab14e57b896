#pragma once
// Module game/world/character: figures, their locks, ground-plane math and movers; builds on the
// engine only.
//
// What movers and displays need of a moving figure, and the figure's character component.
//
// Character does not move its figure: a mover does, and Character measures the result once a
// frame (the regular step reads the displacement the late step measured in the frame before)
// to feed the figure's animator. It owns the locks that stop the figure moving or turning and
// implements the knock-down of a hit.
#include <cstdint>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/data/event.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "game/world/character/forbidder.h"
#include "game/world/character/routine_locks.h"

namespace game {

class Holder;

// What the knock-down needs of the hands a figure carries with: drop what they hold at once and
// withhold picking up while the figure is down. The holder implements it; it lives with holding,
// which builds on characters, so the figure reaches it only through this.
class ICarrier {
  public:
    virtual ~ICarrier() = default;
    virtual engine::Ref<Holder> AsHolder() = 0;
    virtual void DropAtOnce() = 0;
    virtual Forbidder& HoldPermission() = 0;
};

class ICharacter {
  public:
    virtual ~ICharacter() = default;
    virtual float MoveSpeed() const = 0;
    virtual void setMoveSpeed(float value) = 0;
    virtual float RotationSpeed() const = 0;
    virtual void setRotationSpeed(float value) = 0;
    virtual Forbidder& IsCanMove() = 0;
    virtual Forbidder& IsCanRotate() = 0;
    // Runs at every accepted hit.
    virtual engine::Event<>& onHit() = 0;
    virtual engine::Vector3 TimeScaledVelocity() const = 0;
};

class Character : public engine::Behaviour, public ICharacter {
  public:
    enum class ControlType : int32_t { player = 0, AI = 1 };

    ControlType controlType = ControlType::AI;
    float moveSpeed = 5;
    float rotationSpeed = 5;
    float knockDownMult = 0.25f;
    float moveAccuracy = 0.05f;  // units per second; slower counts as standing
    float knockDownTime = 2;
    engine::Event<> onKnockDown;
    engine::Event<> onOutFromKnockDown;

    ControlType GetControlType() const { return controlType; }
    void SetControlType(ControlType type) { controlType = type; }
    bool IsKnockDown() const { return isKnockDown_; }

    float MoveSpeed() const override { return isKnockDown_ ? moveSpeed * knockDownMult : moveSpeed; }
    void setMoveSpeed(float value) override { moveSpeed = value; }
    float RotationSpeed() const override {
        return isKnockDown_ ? rotationSpeed * knockDownMult : rotationSpeed;
    }
    void setRotationSpeed(float value) override { rotationSpeed = value; }
    Forbidder& IsCanMove() override { return isCanMove_; }
    Forbidder& IsCanRotate() override { return isCanRotate_; }
    engine::Event<>& onHit() override { return onHit_; }
    // World units per second; zero while paused or in a frame of no duration.
    engine::Vector3 TimeScaledVelocity() const override;
    // The flat displacement of the last frame, in world units per frame.
    const engine::Vector3& Velocity() const { return velocity_; }
    void SetVelocity(const engine::Vector3& v) { velocity_ = v; }

    // Found below the figure once, at creation; nullptr when the figure has none (a content
    // error, logged then).
    engine::Animator* GetAnimationController() const { return animator_.get(); }
    Holder* GetHolder() const { return holder_.get(); }

    void Hit() { Hit(false); }
    // The knock-down: ignored while one is in progress. Drops what the holder carries, slows
    // the figure for knockDownTime and, with `fall`, locks movement and rotation for the length
    // of the "FallFlat" clip. Then runs onHit.
    void Hit(bool fall);

    // The length of the first clip of the controller named exactly `clipName`; 0 (with an
    // error line) when there is none.
    static float GetAnimationLength(const engine::Animator& animationController, std::string_view clipName);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("controlType", controlType);
        v("moveSpeed", moveSpeed);
        v("rotationSpeed", rotationSpeed);
        v("knockDownMult", knockDownMult);
        v("moveAccuracy", moveAccuracy);
        v("knockDownTime", knockDownTime);
        v("onKnockDown", onKnockDown);
        v("onOutFromKnockDown", onOutFromKnockDown);
    }

  private:
    engine::Routine KnockDownRoutine();
    engine::Routine FallRoutine();
    void ResetMeasurement();
    Forbidder* HolderLock() const;
    // Undoes what the second steps of routines cut short would have done; with `raise`, a
    // knock-down in progress still raises onOutFromKnockDown.
    void ReleaseLocks(bool raise);

    Forbidder isCanMove_;
    Forbidder isCanRotate_;
    engine::Event<> onHit_;
    engine::Vector3 lastPosition_{0, 0, 0};
    engine::Vector3 velocity_{0, 0, 0};
    bool isKnockDown_ = false;
    engine::Ref<engine::Animator> animator_;
    engine::Ref<Holder> holder_;
    ICarrier* carrier_ = nullptr;  // the same component as holder_; used only while holder_ lives

    RoutineLocks locks_{this};
    int moveLocks_ = 0;
    int rotateLocks_ = 0;
    int holdLocks_ = 0;
};

ENGINE_ENUM_NAMES(Character::ControlType, {Character::ControlType::player, "player"},
                  {Character::ControlType::AI, "AI"})

}  // namespace game
