#pragma once
// Module game/world/holding: target lists, holders, holdable objects and releasers; builds on
// game/world/character and game/core.
//
// The component on a figure that carries at most one object at a time. A pick-up sets the
// figure's "Get" trigger and attaches the chosen object at the clip's "Get" event; a release sets
// "Put" and drops the object at the "Put" event. A hit drops at once, without animation.
//
// States: idle; pick-up pending (IsCanHold forbidden by the holder until "Get"); holding
// (IsCanSwing forbidden, so the bone physics is off); release pending (IsCanRelease forbidden
// until "Put"). Every drop, forced or not, also cancels whatever request is still pending, so a
// clip cut short by a fall never leaves the figure unable to pick up, and a late event never acts
// on a later state.
#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/data/event.h"
#include "engine/render/effects.h"
#include "engine/sensors/volume_sensor.h"
#include "game/core/event_listeners.h"
#include "game/world/character/character.h"
#include "game/world/character/forbidder.h"
#include "game/world/holding/holdable.h"
#include "game/world/holding/holdable_object.h"
#include "game/world/holding/holdable_target_source.h"
#include "game/world/holding/sensor_target_list.h"
#include "game/world/holding/target_getter.h"

namespace game {

class Holder;

// The payload of "OnGetObject" and "OnLoseObject".
struct HolderObjectPair {
    engine::Ref<Holder> holder;
    engine::Ref<HoldableObject> object;
};

class Holder : public Holdable, public ICarrier, public IHoldableTargetSource {
  public:
    engine::Ref<Character> character;  // the owner; its animator gets the hold parameters
    engine::Ref<engine::VolumeSensor> sensor;
    TargetGetter targetGetter;
    engine::Ref<AnimationEventReceiver> eventReceiver;
    // When empty at creation, every bone-physics component below the character.
    std::vector<engine::Ref<engine::SwingBone>> swingBones;
    std::shared_ptr<engine::AudioClip> holdSound;
    std::shared_ptr<engine::AudioClip> releaseSound;
    engine::Event<HoldableObject*> onHold;
    engine::Event<HoldableObject*> onRelease;  // an object let go and facing the holder

    bool IsHolding() const { return static_cast<bool>(holdingObject_); }
    HoldableObject* HoldingObject() const { return holdingObject_.get(); }
    Forbidder& IsCanSwing() { return isCanSwing_; }
    Forbidder& IsCanHold() { return isCanHold_; }
    Forbidder& IsCanRelease() { return isCanRelease_; }
    const std::vector<engine::Ref<engine::SwingBone>>& CachedSwingBones() const { return cachedSwingBones_; }
    bool IsHoldPending() const { return static_cast<bool>(pendingHold_); }
    bool IsReleasePending() const { return static_cast<bool>(pendingRelease_); }

    // Picks up GetTarget, when not holding and IsCanHold allows.
    void Hold();
    // Starts picking up `object`. Does nothing for an empty object, while holding or while
    // IsCanHold forbids (a pick-up pending, a knock-down), so callers may ask every frame.
    void Hold(HoldableObject* object);
    void Release() { Release(false); }
    // Starts putting the held object down; `silent` keeps "OnLoseObject" from being raised.
    // Does nothing without a held object or while IsCanRelease forbids.
    void Release(bool silent);
    // The attach at the "Get" moment.
    void PerformHold(HoldableObject* object);
    // The drop at the "Put" moment, also called without animation when the character is hit.
    void PerformRelease(bool silent);
    // The free object to pick up: seen straight ahead, else the nearest. Empty while holding.
    HoldableObject* GetTarget() override;
    void ManageCachedSwingBones(bool enabled);

    engine::Ref<Holder> AsHolder() override { return engine::Ref<Holder>(this); }
    void DropAtOnce() override { PerformRelease(false); }
    Forbidder& HoldPermission() override { return isCanHold_; }
    // The objects the sensor detects now (built on first use when the sensor was set late).
    SensorTargetList<HoldableObject>* TriggerSensorHandler();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        Holdable::Fields(v);
        v("character", character);
        v("sensor", sensor);
        v("targetGetter", targetGetter);
        v("eventReceiver", eventReceiver);
        v("swingBones", swingBones);
        v("holdSound", holdSound);
        v("releaseSound", releaseSound);
        v("onHold", onHold);
        v("onRelease", onRelease);
    }

  private:
    engine::Animator* AnimationController() const;
    // Registers the "Get" and "Put" handlers with the event receiver, once per receiver.
    void ConnectEvents();
    void OnGetEvent();
    void OnPutEvent();
    void CancelPendingHold();
    void CancelPendingRelease();
    // Lets the bones swing again and leaves the carrying animation.
    void EndCarrying();
    void PlayFeedback(const std::shared_ptr<engine::AudioClip>& clip);

    engine::Ref<HoldableObject> holdingObject_;
    Forbidder isCanSwing_;
    Forbidder isCanHold_;
    Forbidder isCanRelease_;
    std::vector<engine::Ref<engine::SwingBone>> cachedSwingBones_;
    std::unique_ptr<SensorTargetList<HoldableObject>> triggerSensorHandler_;
    engine::Ref<AnimationEventReceiver> connectedReceiver_;
    std::function<void()> pendingHold_;
    std::function<void()> pendingRelease_;
    bool swingForbidden_ = false;  // from the attach until the drop or the object's end
};

// Whether `holder` is the player's: a holder without a character, or whose character is gone,
// counts as not the player.
bool IsPlayersHolder(const Holder* holder);

}  // namespace game
