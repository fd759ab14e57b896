/*
 * Carries one object at a time in two steps. Hold and Release set an animator trigger, store the
 * real work as a pending function and forbid a second request; the clip's event then runs that
 * function, which attaches or drops the object. A hit calls PerformRelease directly, so that
 * method cancels both pending requests before it drops anything. Listeners of onRelease still find
 * the object through HoldingObject, because the holder forgets it only afterwards. While an object
 * is carried the swing bones are switched off through the IsCanSwing forbidder.
 */
#include "game/world/holding/holder.h"

#include "engine/data/registry.h"
#include "engine/platform/haptics.h"
#include "game/core/audio_manager.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/world/character/ground_plane.h"

namespace game {

namespace {

constexpr const char* kGet = "Get";
constexpr const char* kPut = "Put";
constexpr const char* kHold = "Hold";

// Cleared before it runs, so that what it starts may ask again.
void RunPending(std::function<void()>& pending) {
    if (!pending) return;
    auto run = std::move(pending);
    pending = nullptr;
    run();
}

// Quiet on figures whose controller never picks anything up: every hit drops through here.
void ResetTriggerIfAny(engine::Animator* animator, const char* name) {
    if (animator && animator->HasParameter(name)) animator->ResetTrigger(name);
}

}  // namespace

engine::Animator* Holder::AnimationController() const {
    const Character* owner = character.get();
    return owner ? owner->GetAnimationController() : nullptr;
}

void Holder::Awake() {
    // Connected before Start and before any pick-up, so that each change of IsCanSwing reaches the
    // bones.
    isCanSwing_.onAllow.AddListener(*this, [this] { ManageCachedSwingBones(true); });
    isCanSwing_.onDisallow.AddListener(*this, [this] { ManageCachedSwingBones(false); });
    ConnectEvents();
    TriggerSensorHandler();
    // Works on a copy: bones found by the search below never enter the swingBones field. Without a
    // character the search starts at this component.
    cachedSwingBones_ = swingBones;
    if (cachedSwingBones_.empty()) {
        const engine::Component& below =
            character ? static_cast<const engine::Component&>(*character) : *this;
        for (engine::SwingBone* bone : below.GetComponentsInChildren<engine::SwingBone>())
            cachedSwingBones_.emplace_back(bone);
    }
}

void Holder::Start() {
    // Off, then on: every cached bone ends up enabled, whatever state it began in.
    ManageCachedSwingBones(false);
    ManageCachedSwingBones(true);
}

// A figure switched off resets its animator, so the event a request waits on might never come.
void Holder::OnDisable() {
    CancelPendingHold();
    CancelPendingRelease();
}

// Called again by each Hold and Release, so a receiver assigned or replaced after Awake is still
// picked up. The same receiver again changes nothing.
void Holder::ConnectEvents() {
    AnimationEventReceiver* receiver = eventReceiver.get();
    if (!receiver || receiver == connectedReceiver_.get()) return;
    connectedReceiver_ = receiver;
    // Registrations are never removed, so each checks that this holder still listens there.
    const engine::Ref<Holder> self(this);
    const engine::Ref<AnimationEventReceiver> from(receiver);
    receiver->AddListener(kGet, [self, from] {
        if (Holder* h = self.get(); h && h->connectedReceiver_ == from) h->OnGetEvent();
    });
    receiver->AddListener(kPut, [self, from] {
        if (Holder* h = self.get(); h && h->connectedReceiver_ == from) h->OnPutEvent();
    });
}

// An event that arrives with nothing pending, such as one from a cancelled request, does nothing.
void Holder::OnGetEvent() {
    RunPending(pendingHold_);
}

void Holder::OnPutEvent() {
    RunPending(pendingRelease_);
}

SensorTargetList<HoldableObject>* Holder::TriggerSensorHandler() {
    return TrackSensor(triggerSensorHandler_, sensor.get());
}

HoldableObject* Holder::GetTarget() {
    if (IsHolding()) return nullptr;
    const SensorTargetList<HoldableObject>* list = TriggerSensorHandler();
    if (!list) return nullptr;
    // Leaves out slots, objects in any hand and those installed from the start. An object
    // installed during play passes, so it can be taken out of its slot again.
    return targetGetter.PickTarget(*list, [](const HoldableObject& h) {
        return !h.IsMission() && !h.IsHolding() && !h.IsInstalledOnStart();
    });
}

void Holder::Hold() {
    if (!IsHolding() && IsCanHold().IsAllow()) Hold(GetTarget());
}

void Holder::Hold(HoldableObject* object) {
    // Checked here as well as in Hold(), since callers may pass an object directly.
    if (!object || IsHolding() || !IsCanHold().IsAllow()) return;
    ConnectEvents();
    if (engine::Animator* animator = AnimationController()) animator->SetTrigger(kGet);
    // The object is kept as a Ref, so one destroyed before the "Get" event reaches PerformHold as
    // null and is turned away there.
    pendingHold_ = [this, target = engine::Ref<HoldableObject>(object)] { PerformHold(target.get()); };
    // Lifted by PerformHold or CancelPendingHold; until then repeated requests end at the check
    // above.
    IsCanHold().Forbid(this);
}

void Holder::Release(bool silent) {
    if (!IsCanRelease().IsAllow() || !IsHolding()) return;
    ConnectEvents();
    engine::Animator* animator = AnimationController();
    if (animator) animator->SetTrigger(kPut);
    // During the put-down clip the object follows the right lower arm instead of the holding node.
    // Without an animator or that bone it stays where it is until the drop.
    if (engine::Transform* arm =
            animator ? animator->GetBoneTransform(engine::HumanBodyBones::RightLowerArm) : nullptr)
        HoldingObject()->transform().SetParent(arm, true);
    pendingRelease_ = [this, silent] { PerformRelease(silent); };
    IsCanRelease().Forbid(this);
}

void Holder::PerformHold(HoldableObject* object) {
    // Allowed again before the early return, or a target that was destroyed or taken by another
    // holder meanwhile would leave this one unable to pick up.
    IsCanHold().Allow(this);
    pendingHold_ = nullptr;
    if (!object || object->IsHolding() || IsHolding()) return;

    engine::Transform& node = object->transform();
    node.SetParent(&HoldingTransform(), false);
    if (object->useSavedTRSData) {
        object->SetSavedTRSData();
    } else {
        node.setRotation(engine::Quaternion(1, 0, 0, 0));
        node.setLocalPosition(holdLocalOffset);
        node.setLocalRotation(FixTransformQuaternion() *
                              engine::Inverse(engine::Euler(object->localRotation)));
        // Brings the object's grip point onto the hand's. With unit scale, a hand offset of (1, 1,
        // 1) and a grip at (0, 0.5, 0), the object's origin ends half a unit from the hand point,
        // along the object's own y axis.
        node.Translate(-object->holdLocalOffset, engine::Space::Self);
        // The holder's localRotation is used as an axis scaled by an angle: (0, 90, 0) has length
        // 90 and turns the object 90 degrees about the hand's y axis. Turning around HoldPosition
        // keeps the grip in the hand, and a zero vector is skipped because it has no axis to
        // divide out.
        const engine::Vector3 w = HoldingTransform().rotation() * localRotation;
        const float degrees = engine::Magnitude(w);
        if (degrees > 0) node.RotateAround(HoldPosition(), w / degrees, degrees);
    }

    // The flag keeps Forbid and Allow paired: if the last object was destroyed and Update has not
    // yet ended that carry, swinging is not forbidden a second time.
    if (!swingForbidden_) IsCanSwing().Forbid(this);
    swingForbidden_ = true;
    if (engine::Animator* animator = AnimationController()) animator->SetBool(kHold, true);
    // Fires the object's own onHold first, so a slot it was installed in is emptied before this
    // holder announces the pick-up.
    object->Hold();
    holdingObject_ = object;
    onHold.Invoke(object);
    if (auto bus = EventManager::Instance())
        bus->InvokeEvent(Events::OnGetObject, HolderObjectPair{this, object});
    PlayFeedback(holdSound);
}

void Holder::CancelPendingHold() {
    // Read before clearing, because only a pending pick-up has a Forbid of this holder to take
    // back.
    const bool pending = static_cast<bool>(pendingHold_);
    pendingHold_ = nullptr;
    ResetTriggerIfAny(AnimationController(), kGet);
    if (pending) IsCanHold().Allow(this);
}

void Holder::CancelPendingRelease() {
    pendingRelease_ = nullptr;
    ResetTriggerIfAny(AnimationController(), kPut);
    IsCanRelease().Allow(this);
}

void Holder::PerformRelease(bool silent) {
    // A fall may cut the pick-up clip before its event; a late one must not attach mid knock-down.
    CancelPendingHold();
    CancelPendingRelease();
    // Comes before the check for an object, so the carrying animation and the swing ban end even
    // when the object no longer exists.
    EndCarrying();
    HoldableObject* object = HoldingObject();
    if (!object) return;

    object->Release();
    // Straight above or below the holder there is no direction to face: it keeps its turn.
    const engine::Vector3 toHolder = Flatten(transform().position() - object->transform().position());
    // The limit is on the squared length, so 1e-12 means a horizontal distance of one millionth of
    // a unit.
    if (engine::SqrMagnitude(toHolder) > 1e-12f)
        object->transform().setRotation(engine::LookRotation(toHolder, engine::Vec3::up));
    onRelease.Invoke(object);
    // Silent holds back the bus event alone; onRelease, and with it any installing, and the
    // release sound still happen.
    if (!silent)
        if (auto bus = EventManager::Instance())
            bus->InvokeEvent(Events::OnLoseObject, HolderObjectPair{this, object});
    // Must stay after onRelease: the mission releaser reads HoldingObject there to learn which
    // kind of slot to look for.
    holdingObject_ = nullptr;
    if (auto* list = TriggerSensorHandler()) list->Rebuild();
    PlayFeedback(releaseSound);
}

void Holder::EndCarrying() {
    if (!swingForbidden_) return;
    swingForbidden_ = false;
    IsCanSwing().Allow(this);
    if (engine::Animator* animator = AnimationController()) animator->SetBool(kHold, false);
}

void Holder::Update() {
    // An object destroyed in the hand ends the carrying state, or the figure could never pick up
    // again: the carrying states of its animation have no way into the pick-up.
    if (swingForbidden_ && !holdingObject_) EndCarrying();
}

void Holder::ManageCachedSwingBones(bool enabled) {
    for (auto& bone : cachedSwingBones_)
        if (bone) bone->setEnabled(enabled);
}

void Holder::PlayFeedback(const std::shared_ptr<engine::AudioClip>& clip) {
    auto audio = AudioManager::Instance();
    // Without an audio manager the vibration is skipped along with the sound.
    if (!audio) return;
    audio->PlaySound(clip);
    audio->PlayVibration(engine::HapticTypes::LightImpact);
}

bool IsPlayersHolder(const Holder* holder) {
    return holder && holder->character &&
           holder->character->GetControlType() == Character::ControlType::player;
}

// Release is registered in two forms, so a call by name may pass the silent flag or leave it out.
ENGINE_REGISTER(Holder) {
    type.Op("Hold", [](Holder& h) { h.Hold(); });
    type.Op("Release", [](Holder& h) { h.Release(); });
    type.Op("Release", [](Holder& h, bool silent) { h.Release(silent); });
}

}  // namespace game
