#pragma once
// The shipped guard and rifle-guard templates placed in a world of their own, on a floor.
#include <gtest/gtest.h>

#include <deque>

#include "engine/anim/animator.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/physics/collider.h"
#include "game/world/ai/character_ai.h"
#include "game/world/ai/shooter.h"
#include "tests/support/world_fixture.h"

namespace game::testing {

using engine::GameObject;
using engine::Vector3;

inline constexpr int kObstacleLayer = 9;

struct Guard {
    GameObject* root = nullptr;
    Character* character = nullptr;
    CharacterAI* ai = nullptr;
    Shooter* shooter = nullptr;  // rifle guards only
    engine::Animator* animator = nullptr;
    AnimationEventReceiver* receiver = nullptr;

    engine::Transform& transform() const { return root->transform(); }
};

// Over any world fixture (the navigation one included).
template <class Base = stash::testing::WorldTest>
class GuardSceneOn : public Base {
  public:
    // At `at`, facing `heading` degrees from +z; woken, not yet started.
    Guard Place(const char* templatePath, const Vector3& at, float heading = 0) {
        auto prefab = engine::Resources::Load<engine::Prefab>(templatePath);
        GameObject& o = engine::Instantiate(*prefab, at, engine::Euler(0, heading, 0));
        Guard g;
        g.root = &o;
        g.character = o.GetComponent<Character>();
        g.ai = o.GetComponent<CharacterAI>();
        g.shooter = o.GetComponent<Shooter>();
        g.animator = o.GetComponentInChildren<engine::Animator>();
        g.receiver = o.GetComponentInChildren<AnimationEventReceiver>();
        return g;
    }
    Guard PlaceGuard(const Vector3& at, float heading = 0) { return Place("Characters/Guard", at, heading); }
    Guard PlaceRifleGuard(const Vector3& at, float heading = 0) {
        return Place("Characters/RifleGuard", at, heading);
    }
    GameObject& Wall(const Vector3& at, const Vector3& size) {
        GameObject& o = GameObject::Create("Wall");
        o.setLayer(kObstacleLayer);
        o.transform().setPosition(at);
        o.AddComponent<engine::BoxCollider>().setSize(size);
        return o;
    }
    // Counts the hits a character takes.
    int& Hits(Character& c) {
        int& n = hits_.emplace_back(0);
        c.onHit().AddListener([&n] { ++n; });
        return n;
    }

  private:
    std::deque<int> hits_;
};

using GuardScene = GuardSceneOn<>;

}  // namespace game::testing
