#pragma once
// Looks only, never play: the upper body leaning into sideways motion, a marker ahead of a
// running figure, and an object lifted out of the figure's hierarchy so it does not turn with it.
#include <string>

#include "engine/anim/animator.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "game/world/character/character.h"

namespace game {

// Sits on the figure's animator object: measures in the frame step, leans after the animator.
class ElasticCharacter : public engine::Behaviour, public engine::AnimatorMoveReceiver {
  public:
    engine::Ref<engine::Transform> spine;
    engine::Vector3 velocity{0, 0, 0};
    engine::Vector3 lastPosition{0, 0, 0};
    std::string info;

    void Start() override;
    void Update() override;
    void OnAnimatorMove() override;

    template <class V>
    void Fields(V& v) {
        v("spine", spine);
        v("velocity", velocity);
        v("lastPosition", lastPosition);
        v("info", info);
    }
};

class CharacterDirectionShower : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> dirTarget;
    float minRadius = 0;
    float maxRadius = 0;
    bool useLerp = false;
    float lerpSpeed = 5;

    // Found on the object or above it at creation.
    engine::Ref<ICharacter> character;

    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("dirTarget", dirTarget);
        v("minRadius", minRadius);
        v("maxRadius", maxRadius);
        v("useLerp", useLerp);
        v("lerpSpeed", lerpSpeed);
    }

  private:
    bool broken_ = false;
};

class FollowMe : public engine::Behaviour {
  public:
    engine::Ref<engine::Transform> target;

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("target", target);
    }
};

// Left on the object a FollowMe was lifted from: the lifted object goes with it.
class LiftedObjectKeeper : public engine::Component {
  public:
    engine::Ref<engine::GameObject> lifted;
    void OnDestroy() override;
};

}  // namespace game
