#pragma once
// One tile of a maze. A false tile lets runners through and drops away at the first touch; a
// solid one becomes known as safe at the first touch and glows while a runner stands on it and
// for two seconds after.
#include <memory>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/world/character/character_controller_max.h"

namespace game {

class MazeCell : public engine::Behaviour {
  public:
    static constexpr float kGlowTime = 2;

    engine::Ref<engine::Renderer> rend;
    std::shared_ptr<engine::Material> activeMat;
    std::shared_ptr<engine::Material> inactiveMat;
    bool falseCell = false;
    engine::Ref<engine::Rigidbody> rb;  // kinematic while the tile holds
    engine::Ref<engine::Collider> col;

    bool knownToBeTrue() const { return knownToBeTrue_; }
    void setKnownToBeTrue(bool value) { knownToBeTrue_ = value; }
    bool isLit() const { return isLit_; }
    float glowTimer() const { return glowTimer_; }
    // Whether the tile still holds (its body kinematic).
    bool Holds() const { return rb && rb->isKinematic(); }
    // The runners touching it that still exist.
    const std::vector<engine::Ref<CharacterControllerMax>>& standingRunners() const {
        return standingRunners_;
    }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    template <class V>
    void Fields(V& v) {
        v("rend", rend);
        v("activeMat", activeMat);
        v("inactiveMat", inactiveMat);
        v("falseCell", falseCell);
        v("rb", rb);
        v("col", col);
    }

  private:
    void Drop();
    void Show(const std::shared_ptr<engine::Material>& material);

    bool knownToBeTrue_ = false;
    bool isLit_ = false;
    float glowTimer_ = 0;
    std::vector<engine::Ref<CharacterControllerMax>> standingRunners_;
};

}  // namespace game
