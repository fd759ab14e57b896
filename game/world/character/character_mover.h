#pragma once
// Movers drive a figure; the figure's Character measures what they did.
#include "engine/data/event.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/component.h"
#include "engine/ui/joystick.h"
#include "game/world/character/character.h"
#include "game/world/character/obstacle_probe.h"

namespace game {

// The base of every mover: bound to the figure's ICharacter, it switches itself off while the
// character's IsCanMove forbids and back on when it allows.
//
// The mover follows one character at a time, subscribed once however often it is enabled, and
// leaves it at destruction: nothing piles up over repeated falls, and a destroyed mover is never
// called.
class CharacterMover : public engine::Behaviour {
  public:
    // The figure this mover drives: the ICharacter on its own object (taken when the mover is
    // enabled; looked up again while there is none).
    virtual ICharacter* GetCharacter() const;

    // Called as the mover is enabled and disabled; nothing in the base.
    virtual void OnActivate() {}
    virtual void OnDisactivate() {}

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  protected:
    CharacterMover() = default;

  private:
    void Follow(ICharacter* character);
    void Unfollow();

    engine::Ref<ICharacter> character_;
    engine::EventBase::ListenerId onAllow_ = 0;
    engine::EventBase::ListenerId onDisallow_ = 0;
};

// A mover that walks its figure on the kinematic capsule of its own object: gravity at 1.2 times
// the world's, a jump remembered until the figure stands, the obstacle probe's push, and turning
// toward the motion. The capsule is switched on and off with the mover.
class CapsuleMover : public CharacterMover {
  public:
    static constexpr float kGravityScale = 1.2f;
    static constexpr float kJumpSpeed = 5.0f;  // units per second

    // The capsule, taken at creation and looked up again while there is none.
    engine::CharacterController* Controller();

    bool jumpRequested() const { return jumpRequested_; }
    // From take-off until landing.
    bool isJumping() const { return isJumping_; }
    bool wasGrounded() const { return wasGrounded_; }
    float verticalSpeed() const { return verticalSpeed_; }  // up positive
    const engine::Vector3& obstacleNormal() const { return probe_.normal(); }
    const engine::Vector3& obstaclePoint() const { return probe_.point(); }

    void OnActivate() override;
    void OnDisactivate() override;
    void Awake() override;
    // The obstacle probe, after every regular step.
    void LateUpdate() override;

  protected:
    CapsuleMover() = default;

    // One frame: walks along `direction` (its height ignored) at the character's MoveSpeed; a
    // jump asked for stays pending until it is used. Does nothing without a capsule or character.
    void Step(const engine::Vector3& direction, bool jump);

  private:
    engine::Ref<engine::CharacterController> controller_;
    bool jumpRequested_ = false;
    bool isJumping_ = false;
    bool wasGrounded_ = false;
    float verticalSpeed_ = 0;
    ObstacleProbe probe_;
};

// The player's mover in the mission mode: walks by the keyboard axes plus the on-screen stick,
// jumps on space. Does nothing while it has no stick.
class JoystickMover : public CapsuleMover {
  public:
    engine::Ref<engine::Joystick> joystick;

    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("joystick", joystick);
    }
};

}  // namespace game
