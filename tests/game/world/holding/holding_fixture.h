#pragma once
// Small physics scenes for holding: carriable objects and slots standing on their base, and a
// figure laid out as the shipped player (sensors ahead, a view cone looking down ahead, a hand in
// front of the chest under a right lower arm), playing the shipped animator controller.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/data/resources.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/sensors/volume_sensor.h"
#include "game/core/event_listeners.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/world/character/character.h"
#include "game/world/holding/hold_controller.h"
#include "game/world/holding/holdable_object.h"
#include "game/world/holding/holdable_releaser.h"
#include "game/world/holding/holder.h"
#include "tests/support/world_fixture.h"

namespace game::testing {

using engine::GameObject;
using engine::Vector3;

inline constexpr float kDt = 0.02f;
inline constexpr int kHoldableMask = 1 << HoldableObject::kHoldableLayer;
inline constexpr int kSlotMask = 1 << HoldableObject::kMissionSlotLayer;

// What the holding events carried, in the order they were raised.
struct RaisedEvent {
    std::string name;
    engine::Ref<Holder> holder;
    engine::Ref<HoldableObject> object;
};

struct Figure {
    Character* character = nullptr;
    Holder* holder = nullptr;
    HoldableReleaserMission* releaser = nullptr;
    HoldController* controller = nullptr;
    engine::Animator* animator = nullptr;
    engine::Transform* hand = nullptr;
    engine::Transform* lowerArm = nullptr;

    engine::Transform& root() const { return character->transform(); }
};

// Over any world fixture (the navigation one included).
template <class Base>
class HoldingScene : public Base {
  public:
    using Base::Tick;

    void SetUp() override {
        Base::SetUp();
        GameObject::Create("EventManager").AddComponent<EventManager>();
        auto& bus = *EventManager::Instance();
        for (const char* name : {Events::OnGetObject, Events::OnLoseObject}) {
            bus.AddListener<HolderObjectPair>(
                name, std::function<void(HolderObjectPair)>([this, name](HolderObjectPair p) {
                    raised.push_back({name, p.holder, p.object});
                }));
        }
        bus.AddListener<HoldableObject*>(Events::OnWasInstalled,
                                         std::function<void(HoldableObject*)>([this](HoldableObject* o) {
                                             raised.push_back({Events::OnWasInstalled, nullptr, o});
                                         }));
    }

    // A new object below `parent`; one below an inactive parent wakes when that parent is shown.
    static GameObject& Child(const std::string& name, engine::Transform* parent) {
        GameObject& o = GameObject::Create(name);
        o.transform().SetParent(parent, false);
        return o;
    }

    std::vector<std::string> RaisedNames() const {
        std::vector<std::string> names;
        for (const auto& e : raised) names.push_back(e.name);
        return names;
    }

    std::shared_ptr<HoldableObjectType> Kind(const std::string& name) {
        auto kind = std::make_shared<HoldableObjectType>();
        kind->name = name;
        kinds.push_back(kind);
        return kind;
    }

    // A box of side `size` with its pivot at its base and its collider on a child, gripped at
    // its middle.
    HoldableObject& Object(const std::string& name, const std::shared_ptr<HoldableObjectType>& kind,
                           const Vector3& at, float size = 0.7f, bool init = true) {
        GameObject& o = GameObject::Create(name);
        o.transform().setPosition(at);
        o.AddComponent<engine::Rigidbody>();
        auto& h = o.AddComponent<HoldableObject>();
        h.holdableType = kind;
        h.holdLocalOffset = {0, size / 2, 0};
        GameObject& model = Child(name + " Model", &o.transform());
        model.transform().setLocalPosition({0, size / 2, 0});
        model.AddComponent<engine::BoxCollider>().setSize({size, size, size});
        if (init) h.Init();
        return h;
    }

    // A pad on the floor with a 1 x 1 x 1 trigger volume above it.
    HoldableObject& Slot(const std::string& name, const std::shared_ptr<HoldableObjectType>& kind,
                         const Vector3& at, bool init = true) {
        GameObject& o = GameObject::Create(name);
        o.transform().setPosition(at);
        o.AddComponent<engine::Rigidbody>().setIsKinematic(true);
        auto& box = o.AddComponent<engine::BoxCollider>();
        box.setCenter({0, 0.5f, 0});
        box.setIsTrigger(true);
        auto& h = o.AddComponent<HoldableObject>();
        h.holdableType = kind;
        h.isMission = true;
        if (init) h.Init();
        return h;
    }

    static engine::VolumeSensor& Sensor(const std::string& name, engine::Transform* parent, const Vector3& at,
                                        float radius, int mask) {
        GameObject& o = Child(name, parent);
        o.setLayer(2);
        o.transform().setLocalPosition(at);
        auto& sphere = o.AddComponent<engine::SphereCollider>();
        sphere.setRadius(radius);
        sphere.setIsTrigger(true);
        auto& sensor = o.AddComponent<engine::VolumeSensor>();
        sensor.detectionMask = mask;
        return sensor;
    }

    // The shipped player's layout, standing at `at` and facing +z; woken once every piece is set
    // (`before` may add more first).
    Figure MakeFigure(const Vector3& at = {0, 0, 0}, const std::function<void(Figure&)>& before = {}) {
        GameObject& root = GameObject::Create("Figure");
        root.SetActive(false);
        root.transform().setPosition(at);
        Figure f;
        f.character = &root.AddComponent<Character>();
        f.character->controlType = Character::ControlType::player;
        f.holder = &root.AddComponent<Holder>();
        f.controller = &root.AddComponent<HoldController>();
        f.releaser = &root.AddComponent<HoldableReleaserMission>();

        GameObject& body = Child("Body", &root.transform());
        body.transform().setLocalPosition({0, 1, 0});
        f.animator = &body.AddComponent<engine::Animator>();
        f.animator->setRuntimeAnimatorController(
            engine::Resources::Load<engine::AnimatorController>("Animators/Character"));
        f.animator->humanBones = {{"RightLowerArm", "Rig/RightLowerArm"}};
        auto& receiver = body.AddComponent<AnimationEventReceiver>();
        GameObject& rig = Child("Rig", &body.transform());
        GameObject& arm = Child("RightLowerArm", &rig.transform());
        arm.transform().setLocalPosition({0.45f, 0.1f, 0.25f});
        GameObject& hand = Child("Hand", &arm.transform());
        hand.transform().setLocalPosition({-0.45f, -0.05f, 0.55f});
        f.lowerArm = &arm.transform();
        f.hand = &hand.transform();

        GameObject& view = Child("View Cone", &root.transform());
        view.transform().setLocalPosition({0, 1.2f, 0.3f});
        view.transform().setLocalRotation(engine::Euler(30, 0, 0));
        auto& cone = view.AddComponent<engine::ViewCone>();
        cone.length = 2.5f;

        Holder& h = *f.holder;
        h.character = f.character;
        h.holdLocalOffset = {0, 0, 0};
        h.holdingTransform = f.hand;
        h.sensor = &Sensor("Hold Sensor", &root.transform(), {0, 0.6f, 0.7f}, 0.9f, kHoldableMask);
        h.targetGetter.fovCollider = &cone;
        h.targetGetter.raycastLayers = kHoldableMask;
        h.eventReceiver = &receiver;
        f.releaser->sensor = &Sensor("Release Sensor", &root.transform(), {0, 0.5f, 0.9f}, 1.1f, kSlotMask);
        f.releaser->targetGetter.fovCollider = &cone;
        f.releaser->targetGetter.raycastLayers = kSlotMask;
        h.holdSound = engine::AudioClip::Create("Hold", 0.2f);
        h.releaseSound = engine::AudioClip::Create("Release", 0.25f);
        if (before) before(f);
        root.SetActive(true);
        return f;
    }

    // Frames until `done` holds, at most `limit`; -1 when it never does.
    template <class F>
    int FramesUntil(F&& done, int limit = 200) {
        for (int n = 0; n <= limit; ++n) {
            if (done()) return n;
            Tick();
        }
        return -1;
    }

    // Picks `object` up through the animation and waits for the attach.
    void PickUp(const Figure& f, HoldableObject& object) {
        f.holder->Hold(&object);
        ASSERT_GE(FramesUntil([&] { return f.holder->HoldingObject() == &object; }), 0) << "never attached";
    }
    void PutDown(const Figure& f, bool silent = false) {
        f.holder->Release(silent);
        ASSERT_GE(FramesUntil([&] { return !f.holder->IsHolding(); }), 0) << "never dropped";
    }

    std::vector<std::shared_ptr<HoldableObjectType>> kinds;
    std::vector<RaisedEvent> raised;
};

using HoldingTest = HoldingScene<stash::testing::WorldTest>;

}  // namespace game::testing
