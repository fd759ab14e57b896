#pragma once
// A carriable object, or a mission slot that accepts one installed object of its kind.
#include <memory>
#include <vector>

#include "engine/data/event.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/world/holdable_object_type.h"

namespace game {

// A local pose: built from a node's local position and rotation, applied back to them.
struct SavedTRSData {
    engine::Vector3 position{0, 0, 0};
    engine::Quaternion rotation{1, 0, 0, 0};

    static SavedTRSData From(const engine::Transform& t) { return {t.localPosition(), t.localRotation()}; }
    void ApplyTo(engine::Transform& t) const { t.SetLocalPositionAndRotation(position, rotation); }
    template <class V>
    void Fields(V& v) {
        v("position", position);
        v("rotation", rotation);
    }
};

class HoldableObject : public engine::Behaviour {
public:
    // Physics layers of holdables' colliders.
    static constexpr int kHoldableLayer = 11;
    static constexpr int kMissionSlotLayer = 13;

    std::shared_ptr<HoldableObjectType> holdableType;
    bool isMission = false;
    bool installedOnStart = false;
    engine::Event<> onInstallObject;
    engine::Event<> onRemoveObject;
    engine::Event<> onWasInstalled;
    engine::Event<> onHold;
    engine::Event<> onRelease;

    bool IsMission() const { return isMission; }
    bool IsInstalledOnStart() const { return installedOnStart; }
    bool IsHolding() const { return isHolding_; }
    HoldableObject* InstalledObject() const { return installedObject_.get(); }
    bool IsInstalled() const { return static_cast<bool>(installedObject_); }
    const SavedTRSData& StartTRSData() const { return startTRSData_; }
    engine::Rigidbody* GetPhysicsBody() const { return physicsBody_.get(); }
    const std::vector<engine::Ref<engine::Collider>>& Colliders() const { return colliders_; }
    const std::vector<engine::Ref<engine::Renderer>>& Renderers() const { return renderers_; }

    // Once per object when the level starts. Throws std::runtime_error without a physics body.
    void Init();
    // Slot operations: install an object (or empty the slot).
    void SetInstalledObject(HoldableObject* object);
    void SetNullInstalledObject() { SetInstalledObject(nullptr); }
    // Fires onWasInstalled and raises "OnWasInstalled" with this object.
    void WasInstalled();
    // Takes the other object's world position and rotation.
    void SetPosTo(const HoldableObject& other);

    template <class V>
    void Fields(V& v) {
        v("holdableType", holdableType);
        v("isMission", isMission);
        v("installedOnStart", installedOnStart);
        v("onInstallObject", onInstallObject);
        v("onRemoveObject", onRemoveObject);
        v("onWasInstalled", onWasInstalled);
        v("onHold", onHold);
        v("onRelease", onRelease);
    }

protected:
    bool isHolding_ = false;

private:
    engine::Ref<engine::Rigidbody> physicsBody_;
    std::vector<engine::Ref<engine::Collider>> colliders_;
    std::vector<engine::Ref<engine::Renderer>> renderers_;
    engine::Ref<HoldableObject> installedObject_;
    engine::Event<>::ListenerId installedHoldListener_ = 0;
    SavedTRSData startTRSData_;
};

}  // namespace game
