#pragma once
// Small interface pieces that fit the screen: a panel fitted to its anchors (or pushed down from
// the top in debug mode), a full-screen overlay shown while the player is knocked down, and an
// image whose texture offset is reset at start.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/data/event.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace game {

class Character;

// Reads no device safe area: outside debug mode the panel spans its anchors vertically; in
// debug mode its top edge comes down by monoBrov of the screen height. Debug mode is cleared
// at creation, so only a later setting (or the adapter it copies) reaches it.
class AdaptSafeArea : public engine::Behaviour {
  public:
    engine::Ref<AdaptSafeArea> getInfoFrom;
    bool inverseInformer = true;
    float monoBrov = 0;
    engine::Ref<engine::RectTransform> rectTransform;
    bool isDebug = false;

    void Adapt();

    void Awake() override;
    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("getInfoFrom", getInfoFrom);
        v("inverseInformer", inverseInformer);
        v("monoBrov", monoBrov);
        v("rectTransform", rectTransform);
        v("isDebug", isDebug);
    }
};

// Follows the knock-downs of each level's player character: "Active" on the animator while one
// lasts. A level without a player character (the run mode's) is passed over with a warning.
class ScreenOverlay : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;
    engine::Event<> onActivate;
    engine::Event<> onDisable;

    // Hooks the current level's character; one already hooked is not hooked again.
    void Init();
    void Activate();
    void Disactivate();
    void Disable();

    // Listens to "OnLevelLoaded" for as long as it lives.
    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("anim", anim);
        v("onActivate", onActivate);
        v("onDisable", onDisable);
    }

  private:
    void SetFlag(bool active);
    std::vector<engine::Ref<Character>> hooked_;
};

// At start the image's material (shared or not) gets the main texture offset (0, 0).
class AnimateTextireImage : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> image;
    const engine::Vector2 offset{0, 0};

    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("image", image);
    }
};

}  // namespace game
