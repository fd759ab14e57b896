/*
 * Carries out the decisions of a behaviour tree for one figure: its blows, its turning and its
 * view cone. Awake looks up the components and subscribes to sight, holder and animation events;
 * Start hooks the animator's state exit. A blow begins in Hit, which stores the victim and marks
 * the blow as under way, and both landing signals lead to HitInvoke. Update ends a blow that
 * waited too long and then tints the cone, while LateUpdate renews the animator hook and turns the
 * figure.
 */
#include "game/world/ai/character_ai.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/platform/haptics.h"
#include "engine/time/time.h"
#include "game/core/audio_manager.h"
#include "game/world/ai/behaviour_tasks.h"
#include "game/world/character/ground_plane.h"

namespace game {

namespace {

constexpr const char* kHitEvent = "Hit";
constexpr const char* kHitTrigger = "Hit";
constexpr const char* kHitSpeed = "HitSpeed";
constexpr const char* kColor = "_Color";

}  // namespace

Holder* CharacterAI::GetHolder() const {
    const Character* c = GetCharacter();
    return c ? c->GetHolder() : nullptr;
}

// Without a character there is no move speed to follow, so holdSpeed applies even when the flag is
// set.
float CharacterAI::HoldSpeed() const {
    const Character* c = GetCharacter();
    return holdSpeedEqualMoveSpeed && c ? c->MoveSpeed() : holdSpeed;
}

bool CharacterAI::ShowsChasing() const {
    if (isHitting_) return true;
    const engine::BehaviourTree* tree = behaviourTree.get();
    return tree && tree->HasActiveTask<ChaseVictim>();
}

void CharacterAI::Awake() {
    agent_ = GetComponent<engine::NavAgent>();
    character_ = GetComponent<Character>();
    if (FieldOfViewVisualization* fov = fieldOfViewVisualization.get()) {
        viewRenderer_ = fov->GetComponent<engine::Renderer>();
        fov->onAddTarget.AddListener(*this, [this](engine::Transform* t) { OnAddTarget(t); });
        fov->onRemoveTarget.AddListener(*this, [this](engine::Transform* t) { OnRemoveTarget(t); });
    }
    // The cone is hidden while the figure carries something.
    if (Holder* holder = GetHolder()) {
        holder->onHold.AddListener(*this, [this](HoldableObject*) {
            if (engine::Renderer* r = viewRenderer_.get()) r->setEnabled(false);
        });
        holder->onRelease.AddListener(*this, [this](HoldableObject*) {
            if (engine::Renderer* r = viewRenderer_.get()) r->setEnabled(true);
        });
    }
    // Receiver registrations stay for ever: the callback does nothing once this component is gone.
    if (AnimationEventReceiver* receiver = eventReceiver.get()) {
        const engine::Ref<CharacterAI> self(this);
        receiver->AddListener(kHitEvent, [self] {
            if (CharacterAI* ai = self.get()) ai->HitInvoke();
        });
    }
    if (engine::NavAgent* agent = GetAgent()) {
        // The agent's top speed is taken from the character once, here; Turn later divides by it.
        if (const Character* c = GetCharacter()) agent->maxSpeed = c->MoveSpeed();
        agent->rotationSpeed = rotationSpeed;
    }
}

// Every animator below has woken by now, so its state behaviours exist.
void CharacterAI::Start() {
    ConnectStateExit(true);
}

void CharacterAI::ConnectStateExit(bool reportMissing) {
    // The reference reads empty once the animator's old behaviour is destroyed, which lets the
    // next call hook the new one. While it is alive, this return prevents a second listener and
    // thus a doubled signal.
    if (stateExit_) return;
    const Character* c = GetCharacter();
    engine::Animator* animator = c ? c->GetAnimationController() : nullptr;
    StateBehaviourEvent* exit = animator ? animator->GetBehaviour<StateBehaviourEvent>() : nullptr;
    if (!exit) {
        // LateUpdate asks every frame and passes false; with true, a figure without the behaviour
        // would log this error each frame.
        if (reportMissing)
            engine::Log::Error(
                "The guard's animation controller has no StateBehaviourEvent; its blows land by the \"Hit\" "
                "event alone",
                &gameObject());
        return;
    }
    stateExit_ = exit;
    exit->onExitState.AddListener(*this, [this] { HitInvoke(); });
}

void CharacterAI::DropDestroyedSeen() {
    std::erase_if(seeCharacters_, [](const engine::Ref<Character>& c) { return !c; });
}

void CharacterAI::OnAddTarget(engine::Transform* target) {
    DropDestroyedSeen();
    if (!target) return;
    Character* seen = target->GetComponent<Character>();
    // Sight also reports walls and other objects without a Character, which are dropped here, as
    // is the figure itself.
    if (seen && seen != GetCharacter()) seeCharacters_.emplace_back(seen);
}

void CharacterAI::OnRemoveTarget(engine::Transform* target) {
    // A target destroyed while in view arrives as null and cannot be looked up. Pruning before the
    // null check is what takes its character off the list.
    DropDestroyedSeen();
    if (!target) return;
    Character* gone = target->GetComponent<Character>();
    if (!gone) return;
    auto it = std::find_if(seeCharacters_.begin(), seeCharacters_.end(),
                           [gone](const engine::Ref<Character>& c) { return c.get() == gone; });
    if (it != seeCharacters_.end()) seeCharacters_.erase(it);
}

void CharacterAI::Hit() {
    // A repeated call during a blow must not replace the victim, set the trigger again or restart
    // the timeout.
    if (isHitting_) return;
    const engine::BehaviourTree* tree = behaviourTree.get();
    // The victim is stored for the length of the blow, so a change of the tree's variable
    // meanwhile does not redirect it.
    hitVictim_ = tree ? tree->Variable<engine::Ref<Character>>(kVictim) : engine::Ref<Character>();
    if (!hitVictim_) return;
    // The ban is placed under this component as its key, and EndBlow lifts it with the same key.
    // Returning above without a victim leaves the holder untouched.
    if (Holder* holder = GetHolder()) holder->IsCanSwing().Forbid(this);
    if (Character* c = GetCharacter())
        if (engine::Animator* animator = c->GetAnimationController()) {
            animator->SetTrigger(kHitTrigger);
            animator->SetFloat(kHitSpeed, hitSpeed);
        }
    isHitting_ = true;
    hitStartedAt_ = engine::Time::time();
}

void CharacterAI::EndBlow() {
    isHitting_ = false;
    if (Holder* holder = GetHolder()) holder->IsCanSwing().Allow(this);
}

void CharacterAI::HitInvoke() {
    // Comes before the checks below, so the holder may swing again even if the victim is gone or
    // out of reach.
    EndBlow();
    Character* victim = hitVictim_.get();
    if (!victim) return;
    // Reach is measured when the blow lands, not when it starts: with hitDistance 2, a victim that
    // has moved to 2.5 by then is missed.
    if (GroundDistance(victim->transform().position(), transform().position()) > hitDistance) return;
    // Making its own position the destination stops the figure where it strikes.
    if (engine::NavAgent* agent = GetAgent()) agent->SetDestination(transform().position());
    victim->Hit(false);
    if (auto audio = AudioManager::Instance()) {
        audio->PlaySound(hitSound);
        audio->PlayVibration(engine::HapticTypes::HeavyImpact);
    }
    // One blow can give both signals, the clip's event and the state exit. With the victim
    // cleared, the second finds nobody and deals no further hit.
    hitVictim_ = nullptr;
}

void CharacterAI::Update() {
    // Hit refuses to start while isHitting_ is set, so a lost signal would otherwise block every
    // later blow. Running this before the tint lets the cone show the end of the blow in the same
    // frame.
    if (isHitting_ && engine::Time::time() - hitStartedAt_ >= kSignalTimeout) {
        engine::Log::Warning("The blow's landing signal never came; the blow ends as a miss", &gameObject());
        EndBlow();
    }
    if (engine::Renderer* r = viewRenderer_.get())
        if (auto material = r->material())
            material->SetColor(kColor, ShowsChasing() ? colorSeePlayer : colorNotSeePlayer);
}

void CharacterAI::Turn() {
    if (engine::Approximately(engine::Time::timeScale(), 0)) return;
    Character* c = GetCharacter();
    if (!c || !c->IsCanRotate().IsAllow()) return;
    const float dt = engine::Time::deltaTime();
    // During a blow the figure faces its victim at the full turning rate, whatever its own
    // movement.
    if (isHitting_) {
        const Character* victim = hitVictim_.get();
        if (!victim) return;
        TurnToward(transform(), Flatten(victim->transform().position() - transform().position()),
                   dt * rotationSpeed);
        return;
    }
    const engine::Vector3 scaled = c->TimeScaledVelocity();
    const engine::Vector3 velocity = c->Velocity();
    if (scaled == engine::Vec3::zero || velocity == engine::Vec3::zero) return;
    const engine::NavAgent* agent = GetAgent();
    // Guards the division below against a top speed of zero.
    if (!agent || agent->maxSpeed <= 0) return;
    // The turn scales with the actual speed: moving at 2.5 with a maxSpeed of 5 gives half the
    // rate, so 360 degrees a second becomes 3.6 degrees in a frame of 0.02 s.
    TurnToward(transform(), velocity, engine::Magnitude(scaled) / agent->maxSpeed * dt * rotationSpeed);
}

void CharacterAI::LateUpdate() {
    // An animator rebuilt (switched off and on) makes new state behaviours.
    if (started()) ConnectStateExit(false);
    Turn();
}

// The landing signal may never come for a figure switched off.
void CharacterAI::OnDisable() {
    // Ends the blow through EndBlow rather than HitInvoke, so switching the figure off lifts the
    // ban on swinging without striking anyone.
    if (isHitting_) EndBlow();
}

ENGINE_REGISTER(CharacterAI) {}

}  // namespace game
