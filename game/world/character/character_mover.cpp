/*
 * Binds a mover to the character on its object and turns steering into capsule motion. Enabling
 * subscribes to the character's movement lock, whose events then switch the mover on and off. In
 * each frame with a stick, JoystickMover hands its input to Step, which joins walking, vertical
 * speed and the obstacle normal into one capsule move. LateUpdate probes afterwards, so Step works
 * with a normal found before it.
 */
#include "game/world/character/character_mover.h"

#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "game/world/character/ground_plane.h"

namespace game {

// ---- CharacterMover ------------------------------------------------------------------------------

ICharacter* CharacterMover::GetCharacter() const {
    if (ICharacter* followed = character_.get()) return followed;
    return GetComponent<ICharacter>();
}

void CharacterMover::OnEnable() {
    OnActivate();
    Follow(GetComponent<ICharacter>());
}

void CharacterMover::OnDisable() {
    // The lock subscription stays: onAllow has to reach a disabled mover to switch it on again, so
    // the listeners are removed in OnDestroy instead.
    OnDisactivate();
}

void CharacterMover::OnDestroy() {
    Unfollow();
}

void CharacterMover::Follow(ICharacter* character) {
    // Being enabled again by onAllow comes through here with the same character, and returning
    // early keeps a second pair of listeners from being added.
    if (character == character_.get()) return;
    Unfollow();
    if (!character) return;
    Forbidder& lock = character->IsCanMove();
    // Tied to this mover's life as well, so that nothing reaches it between its destruction
    // being asked for and carried out.
    onAllow_ = lock.onAllow.AddListener(*this, [this] { setEnabled(true); });
    onDisallow_ = lock.onDisallow.AddListener(*this, [this] { setEnabled(false); });
    character_ = character;
}

void CharacterMover::Unfollow() {
    // A character already gone took its listeners with it.
    if (ICharacter* followed = character_.get()) {
        followed->IsCanMove().onAllow.RemoveListener(onAllow_);
        followed->IsCanMove().onDisallow.RemoveListener(onDisallow_);
    }
    character_ = nullptr;
    onAllow_ = onDisallow_ = 0;
}

// ---- CapsuleMover --------------------------------------------------------------------------------

engine::CharacterController* CapsuleMover::Controller() {
    if (!controller_) controller_ = GetComponent<engine::CharacterController>();
    return controller_.get();
}

void CapsuleMover::Awake() {
    controller_ = GetComponent<engine::CharacterController>();
}

void CapsuleMover::OnActivate() {
    if (engine::CharacterController* capsule = Controller()) capsule->setEnabled(true);
}

void CapsuleMover::OnDisactivate() {
    // Reads the stored reference rather than calling Controller(), so switching off never starts a
    // new lookup.
    engine::CharacterController* capsule = controller_.get();
    if (capsule && !capsule->IsBeingDestroyed()) capsule->setEnabled(false);
}

void CapsuleMover::Step(const engine::Vector3& direction, bool jump) {
    engine::CharacterController* capsule = Controller();
    ICharacter* character = GetCharacter();
    if (!capsule || !character) return;
    const float dt = engine::Time::deltaTime();
    engine::Vector3 velocity = Flatten(direction) * character->MoveSpeed();
    // A request already pending is not cleared by a later false, so a press in mid-air is used on
    // the first grounded step.
    if (!jumpRequested_) jumpRequested_ = jump;

    const bool grounded = capsule->isGrounded();
    // Only the change from air to ground resets the speed. If the capsule still reports ground on
    // the step after take-off, the jump speed set below survives.
    if (!wasGrounded_ && grounded) {
        verticalSpeed_ = 0;
        isJumping_ = false;
    }
    // Stepping off an edge starts the fall from rest; a jump under way keeps its speed.
    if (wasGrounded_ && !grounded && !isJumping_) verticalSpeed_ = 0;
    wasGrounded_ = grounded;
    if (!grounded) {
        // With gravity at -9.81 and a step of 0.02 seconds this adds about -0.235, taking a fresh
        // jump from 5 to about 4.765.
        verticalSpeed_ += dt * engine::Physics::gravity().y * kGravityScale;
    } else if (jumpRequested_) {
        verticalSpeed_ = kJumpSpeed;
        jumpRequested_ = false;
        isJumping_ = true;
    }

    velocity = ObstacleProbe::Correct(velocity, probe_.normal());
    capsule->Move(ObstacleProbe::Motion(velocity, verticalSpeed_, probe_.normal(), dt));

    // Facing comes from the corrected velocity, so the figure turns toward where it is actually
    // sent; with no flat motion it keeps its rotation.
    const engine::Vector3 facing = Flatten(velocity);
    if (engine::SqrMagnitude(facing) > 0) {
        engine::Transform& t = transform();
        t.setRotation(
            engine::Lerp(t.rotation(), engine::LookRotation(facing), dt * character->RotationSpeed()));
    }
}

void CapsuleMover::LateUpdate() {
    if (engine::CharacterController* capsule = Controller()) probe_.Run(*capsule, transform().position());
}

// ---- JoystickMover -------------------------------------------------------------------------------

void JoystickMover::Update() {
    const engine::Joystick* stick = joystick.get();
    if (!stick) return;
    // Keys and stick add up, so both together reach twice the figure's speed.
    const engine::Vector3 keys(engine::Input::GetAxis("Horizontal"), 0, engine::Input::GetAxis("Vertical"));
    const engine::Vector3 fromStick(stick->Horizontal(), 0, stick->Vertical());
    Step(keys + fromStick, engine::Input::GetKeyDown(engine::KeyCode::Space));
}

ENGINE_REGISTER(CharacterMover) {}
ENGINE_REGISTER(CapsuleMover) {}
ENGINE_REGISTER(JoystickMover) {}

}  // namespace game
