#pragma once
// A conveyor belt: its texture scrolls, and racers standing on it are pushed along its right axis
// (the left one for a negative push) up to a speed limit, without braking themselves meanwhile.
#include <cstdint>
#include <map>
#include <memory>

#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/world/character/character_controller_max.h"

namespace game {

class Accelerator : public engine::Behaviour {
  public:
    // A racer on the belt, by its collider's instance id (the refs tell whether it lives).
    struct Rider {
        engine::Ref<engine::Collider> collider;
        engine::Ref<CharacterControllerMax> racer;
    };
    static constexpr const char* kBaseMap = "_BaseMap";

    engine::Ref<engine::Renderer> rend;
    engine::Vector2 speed{1, 1};  // texture units per second
    float pushForce = 1;
    float maxSpeed = 0;      // must be set positive; at 0 or below the belt pushes nothing
    int materialIndex = -1;  // -1 for the main material

    const std::shared_ptr<engine::Material>& belt() const { return belt_; }
    const engine::Vector2& textureOffset() const { return textureOffset_; }
    const std::map<uint64_t, Rider>& riders() const { return riders_; }
    // The push on a racer moving at `velocity`; zero while maxSpeed is not positive.
    engine::Vector3 ForceAt(const engine::Vector3& velocity) const;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    template <class V>
    void Fields(V& v) {
        v("rend", rend);
        v("speed", speed);
        v("pushForce", pushForce);
        v("maxSpeed", maxSpeed);
        v("materialIndex", materialIndex);
    }

  private:
    Rider* Track(const engine::Collision& collision);

    std::shared_ptr<engine::Material> belt_;
    engine::Vector2 textureOffset_{0, 0};
    std::map<uint64_t, Rider> riders_;
    bool maxSpeedLogged_ = false;
};

}  // namespace game
