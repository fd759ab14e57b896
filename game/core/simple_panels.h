#pragma once
// Small interface panels: one life of the lives display, a fade overlay that reports its two
// moments, and the tutorial's gate on the stored flag.
#include "engine/anim/animator.h"
#include "engine/data/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace game {

// Lit or dark by the animator's bool "Active"; the callbacks run before the flag is set, also
// when it already had that value.
class LivePanel : public engine::Behaviour {
  public:
    engine::Event<> onActivate;
    engine::Event<> onDisactivate;
    engine::Ref<engine::Animator> anim;

    void Activate();
    void Disactivate();
    void SetActive(bool active);

    template <class V>
    void Fields(V& v) {
        v("onActivate", onActivate);
        v("onDisactivate", onDisactivate);
        v("anim", anim);
    }

  private:
    void SetFlag(bool active);
};

// Its two operations are called by the fade clip's events.
class FadePanel : public engine::Behaviour {
  public:
    engine::Event<> onFadeIn;
    engine::Event<> onFadeOut;

    void OnFadeIn();
    void OnFadeOut();

    template <class V>
    void Fields(V& v) {
        v("onFadeIn", onFadeIn);
        v("onFadeOut", onFadeOut);
    }
};

// At start raises "OnTutorialStart" unless the tutorial was shown (stored 1) and showAlways is
// off; then it raises "OnTutorialFinish" at once.
class TutorialPanel : public engine::Behaviour {
  public:
    engine::Event<> onShowOnce;
    bool showAlways = false;

    void Start() override;
    void Continue();
    // Invokes onShowOnce, then stores that the tutorial was shown.
    void ActivateContinue();

    template <class V>
    void Fields(V& v) {
        v("onShowOnce", onShowOnce);
        v("showAlways", showAlways);
    }

  private:
    void Raise(const char* event);
};

}  // namespace game
