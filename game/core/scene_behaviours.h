#pragma once
// Small building blocks of scenes: a drifting interface decoration, a spinner, an object stuck to
// a bone of an animated figure, a text cycler and a one-line physics setting.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/saved_trs_data.h"

namespace game {

// Moves its interface element between the heights y1 and y2: restarting at y1 each time it gets
// there, or back and forth with `pingpong`; the switched-on random values are drawn at each turn.
class FallingClouds : public engine::Behaviour {
  public:
    float y1 = 0, y2 = 0, velocity = 0;
    float x1 = 0, x2 = 0, s1 = 0, s2 = 0, v1 = 0, v2 = 0;
    bool randomXPos = false, randomSize = false, randomSpeed = false;
    bool pingpong = false;

    float targetHeight() const { return target_; }

    // On a node that is not an interface element it logs one error and does nothing.
    void Start() override;
    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("y1", y1);
        v("y2", y2);
        v("velocity", velocity);
        v("x1", x1);
        v("x2", x2);
        v("s1", s1);
        v("s2", s2);
        v("v1", v1);
        v("v2", v2);
        v("randomXPos", randomXPos);
        v("randomSize", randomSize);
        v("randomSpeed", randomSpeed);
        v("pingpong", pingpong);
    }

  private:
    void DrawRandomValues();

    engine::RectTransform* node_ = nullptr;
    engine::Vector2 position_{0, 0};
    float target_ = 0;
};

// Turns its node by axis × speed degrees a second, about its own axes.
class Rotate : public engine::Behaviour {
  public:
    engine::Vector3 axis{0, 0, 1};
    float speed = 0;

    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("axis", axis);
        v("speed", speed);
    }
};

// Puts its object under a bone of an animated figure, keeping its world pose, or at trsData.
class BoneChild : public engine::Behaviour {
  public:
    engine::HumanBodyBones bone = engine::HumanBodyBones::Hips;
    bool setOnStart = true;
    bool useTRSData = false;
    SavedTRSData trsData;
    engine::Ref<engine::Animator> anim;

    void SetToBoneChild() { SetToBoneChild(anim.get()); }
    // Without a controller, or one without the bone, it logs one error and leaves the object.
    void SetToBoneChild(engine::Animator* controller);

    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("bone", bone);
        v("setOnStart", setOnStart);
        v("useTRSData", useTRSData);
        v("trsData", trsData);
        v("anim", anim);
    }
};

// Shows the texts of textList one after the other, cycling; the first at creation.
class TextSwitcher : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> text;
    std::vector<std::string> textList;

    int index() const { return index_; }
    // An empty list shows nothing and changes nothing.
    void Switch();

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("text", text);
        v("textList", textList);
    }

  private:
    int index_ = 0;
};

// Racers (physics layer 2) pass through one another, for the rest of the game.
class SetPhysicsLayersMatrix : public engine::Behaviour {
  public:
    static constexpr int kLayer = 2;
    void Awake() override;
};

}  // namespace game
