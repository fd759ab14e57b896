#pragma once
// A yard for walking figures: an upper floor ending in a ledge at x = 5 (the lower floor 3 below),
// and a wall on the "Obstacle" layer whose face is at x = -5. Figures stand on their feet, with
// the player's capsule, and are driven through a Pilot the same way whichever mover they carry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/data/resources.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/joystick.h"
#include "game/world/character/ai_mover.h"
#include "game/world/character/character.h"
#include "game/world/character/character_mover.h"
#include "game/world/holding/holder.h"
#include "tests/support/world_fixture.h"

namespace game::movement_testing {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

constexpr float kDt = 0.02f;
constexpr float kWallFace = -5.0f;
constexpr float kLedge = 5.0f;
constexpr float kRadius = 0.4f;
constexpr float kSkin = 0.02f;
constexpr float kProbeReach = 1.1f * kRadius;  // from the figure's axis

// A stick set by hand: what a finger on the screen would read.
class HandStick : public engine::Joystick {
  public:
    void Set(const Vector2& value) { input_ = value; }
};

// Feeds an AIMover once a frame, as a figure's brain does.
class AIBrain : public engine::Behaviour {
  public:
    engine::Ref<AIMover> mover;
    Vector3 direction{0, 0, 0};
    bool jump = false;  // for the next frame only

    void Update() override {
        if (mover) mover->Input(direction, jump);
        jump = false;
    }
};

enum class MoverKind { AI, Joystick };

inline std::string KindName(const ::testing::TestParamInfo<MoverKind>& info) {
    return info.param == MoverKind::AI ? "AIMover" : "JoystickMover";
}

// Steers a figure from the next frame on.
class Pilot {
  public:
    virtual ~Pilot() = default;
    // Held until changed.
    virtual void Hold(const Vector3& direction) = 0;
    // One press, seen in the next frame.
    virtual void Jump() = 0;
};

class AIPilot : public Pilot {
  public:
    explicit AIPilot(AIBrain& brain) : brain_(brain) {}
    void Hold(const Vector3& direction) override { brain_->direction = direction; }
    void Jump() override { brain_->jump = true; }

  private:
    engine::Ref<AIBrain> brain_;
};

class StickPilot : public Pilot {
  public:
    explicit StickPilot(HandStick& stick) : stick_(stick) {}
    void Hold(const Vector3& direction) override { stick_->Set({direction.x, direction.z}); }
    void Jump() override {
        engine::Input::Feed().SetKey(engine::KeyCode::Space, true);
        engine::Input::Feed().SetKey(engine::KeyCode::Space, false);
    }

  private:
    engine::Ref<HandStick> stick_;
};

struct Figure {
    Character* character = nullptr;
    engine::CharacterController* capsule = nullptr;
    CapsuleMover* mover = nullptr;
    std::unique_ptr<Pilot> pilot;

    engine::Transform& transform() const { return character->transform(); }
    Vector3 position() const { return transform().position(); }
};

class MovementTest : public stash::testing::WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        Box("Floor", {0, -0.5f, 0}, {10, 1, 20});
        Box("Lower Floor", {10, -3.5f, 0}, {10, 1, 20});
        Box("Wall", {kWallFace - 0.25f, 1, 0}, {0.5f, 2, 20})
            .setLayer(engine::LayerMask::NameToLayer("Obstacle"));
    }

    GameObject& Box(const std::string& name, const Vector3& center, const Vector3& size) {
        GameObject& o = Make(name);
        o.transform().setPosition(center);
        o.AddComponent<engine::BoxCollider>().setSize(size);
        return o;
    }

    // The capsule and the character only: the mover is the caller's.
    GameObject& Body(const Vector3& feet) {
        GameObject& root = Make("Figure");
        root.transform().setPosition(feet);
        GameObject& body = Make("Body");
        body.transform().SetParent(&root.transform(), false);
        // The figures' shared controller, with its "FallFlat" entered on "Fall".
        body.AddComponent<engine::Animator>().setRuntimeAnimatorController(
            engine::Resources::Load<engine::AnimatorController>("Animators/Character"));
        GameObject& hand = Make("Hand");
        hand.transform().SetParent(&root.transform(), false);
        Holder& holder = hand.AddComponent<Holder>();
        holder.character = &root.AddComponent<Character>();
        auto& capsule = root.AddComponent<engine::CharacterController>();
        capsule.setCenter({0, 1, 0});
        capsule.setRadius(kRadius);
        capsule.setHeight(2);
        capsule.setSkinWidth(kSkin);
        return root;
    }

    Figure Walker(MoverKind kind, const Vector3& feet) {
        GameObject& root = Body(feet);
        Figure f;
        f.character = root.GetComponent<Character>();
        f.capsule = root.GetComponent<engine::CharacterController>();
        if (kind == MoverKind::AI) {
            auto& mover = root.AddComponent<AIMover>();
            auto& brain = root.AddComponent<AIBrain>();
            brain.mover = &mover;
            f.mover = &mover;
            f.pilot = std::make_unique<AIPilot>(brain);
        } else {
            auto& stick = Make("Stick").AddComponent<HandStick>();
            auto& mover = root.AddComponent<JoystickMover>();
            mover.joystick = &stick;
            f.mover = &mover;
            f.pilot = std::make_unique<StickPilot>(stick);
        }
        return f;
    }

    // On its feet and at rest.
    Figure Standing(MoverKind kind, const Vector3& at) {
        Figure f = Walker(kind, {at.x, kSkin, at.z});
        Tick(3, kDt);
        EXPECT_TRUE(f.capsule->isGrounded());
        return f;
    }

    static float Gravity() { return engine::Physics::gravity().y; }
};

}  // namespace game::movement_testing
