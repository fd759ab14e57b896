#pragma once
// A carriable object, or a mission slot that accepts one installed object of its kind.
//
// States of an object: free (solid and kinematic after Init), held (kinematic, trigger colliders,
// its navigation cuts off), dropped (solid and dynamic). A slot is shown and empty, or hidden with
// one installed object.
#include <memory>
#include <vector>

#include "engine/data/event.h"
#include "engine/math/math.h"
#include "engine/nav/nav_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/world/holding/holdable.h"
#include "game/world/holding/holdable_object_type.h"

namespace game {

class HoldableObject : public Holdable {
  public:
    // Physics layers of holdables' colliders.
    static constexpr int kHoldableLayer = 11;
    static constexpr int kMissionSlotLayer = 13;
    static constexpr const char* kTag = "Holding";

    bool useSavedTRSData = false;  // then the object takes exactly savedTRSData in the hand
    SavedTRSData savedTRSData;
    std::shared_ptr<HoldableObjectType> holdableType;
    bool isMission = false;
    bool installedOnStart = false;
    engine::Event<> onInstallObject;
    engine::Event<> onRemoveObject;
    engine::Event<> onWasInstalled;
    engine::Event<> onHold;
    engine::Event<> onRelease;
    std::vector<engine::Ref<engine::Outline>> outlineRegisters;

    bool IsMission() const { return isMission; }
    bool IsInstalledOnStart() const { return installedOnStart; }
    bool IsHolding() const { return isHolding_; }
    HoldableObject* InstalledObject() const { return installedObject_.get(); }
    bool IsInstalled() const { return static_cast<bool>(installedObject_); }
    const SavedTRSData& StartTRSData() const { return startTRSData_; }
    engine::Rigidbody* GetPhysicsBody() const { return physicsBody_.get(); }
    // Taken from the object and its children at Init; empty before.
    const std::vector<engine::Ref<engine::Collider>>& Colliders() const { return colliders_; }
    const std::vector<engine::Ref<engine::Renderer>>& Renderers() const { return renderers_; }
    const std::vector<engine::Ref<engine::NavObstacle>>& NavigationCuts() const { return navigationCuts_; }

    // Editor hints: whether a kind is set.
    bool IsPathInit() const { return static_cast<bool>(holdableType); }
    bool IsPathNotInit() const { return !holdableType; }
    bool ShowHoldParams() const override { return !isMission; }

    // Once per object when the level starts. Throws std::runtime_error naming the object when it
    // has no physics body.
    void Init();

    // Into a hand (does nothing when already held) and out of it (does nothing when not held).
    void Hold();
    void Release();
    // Trigger colliders and no navigation cut, or solid colliders that cut the graph.
    void SetCollidersTrigger(bool trigger);
    void SetOutlineActive(bool active, const engine::Color& tint = engine::Color::white);
    void SetVisibility(bool visible) { gameObject().SetActive(visible); }
    // Captures the current local pose as the pose to take in the hand.
    void SaveTRSData();
    void SetTRSData(const SavedTRSData& data) { data.ApplyTo(transform()); }
    void SetSavedTRSData() { SetTRSData(savedTRSData); }
    // Back to where Init found it, kinematic and solid, counted as installed there.
    void ReturnToStartPos();
    // Takes the other object's world position and rotation.
    void SetPosTo(const HoldableObject& other);

    // Slot operations: install an object (or empty the slot).
    void SetInstalledObject(HoldableObject* object);
    void SetNullInstalledObject() { SetInstalledObject(nullptr); }
    // Fires onWasInstalled and raises "OnWasInstalled" with this object.
    void WasInstalled();

    template <class V>
    void Fields(V& v) {
        Holdable::Fields(v);
        v("useSavedTRSData", useSavedTRSData);
        v("savedTRSData", savedTRSData);
        v("holdableType", holdableType);
        v("isMission", isMission);
        v("installedOnStart", installedOnStart);
        v("onInstallObject", onInstallObject);
        v("onRemoveObject", onRemoveObject);
        v("onWasInstalled", onWasInstalled);
        v("onHold", onHold);
        v("onRelease", onRelease);
        v("outlineRegisters", outlineRegisters);
    }

  private:
    bool isHolding_ = false;
    engine::Ref<engine::Rigidbody> physicsBody_;
    std::vector<engine::Ref<engine::Collider>> colliders_;
    std::vector<engine::Ref<engine::Renderer>> renderers_;
    std::vector<engine::Ref<engine::NavObstacle>> navigationCuts_;
    engine::Ref<HoldableObject> installedObject_;
    engine::Event<>::ListenerId installedHoldListener_ = 0;
    SavedTRSData startTRSData_;
};

}  // namespace game
