#pragma once
// The mission steps of the running level: one icon per step, in the level's order, showing its
// kind's picture, how many of its slots are still empty, and whether it is done, to do now or
// later.
#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/data/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/mission/game_controller.h"
#include "game/world/holding/holdable_object_type.h"

namespace game {

enum class StepMode : int32_t { future = 0, now = 1, finish = 2 };

class MissionStepIcon : public engine::Behaviour {
  public:
    engine::Event<> onFuture;
    engine::Event<> onNow;
    engine::Event<> onFinish;
    engine::Ref<engine::Text> countText;
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Animator> iconAnimation;
    std::shared_ptr<HoldableObjectType> stepType;
    std::optional<StepMode> mode;

    // Binds the icon to `kind` and follows the controller's slot changes from now on.
    void Init(const std::shared_ptr<HoldableObjectType>& kind,
              const std::vector<engine::Ref<HoldableObject>>& slots);
    // Invokes the mode's event at every call; the animator hears only of a change.
    void SetMode(StepMode m);
    // Recomputes the count and the mode from the controller's bookkeeping.
    void OnSetInstall();
    void OnSetInstall(HoldableObject* object, bool installed);
    std::optional<StepMode> GetModeType() const { return mode; }

    void OnDestroy() override;

    template <class V>
    void Fields(V& v) {
        v("onFuture", onFuture);
        v("onNow", onNow);
        v("onFinish", onFinish);
        v("countText", countText);
        v("iconImage", iconImage);
        v("iconAnimation", iconAnimation);
        v("stepType", stepType);
    }

  private:
    engine::Ref<GameController> controller_;
    std::optional<engine::EventBase::ListenerId> installListener_;
};

class MissionStepPanel : public engine::Behaviour {
  public:
    engine::Ref<MissionStepIcon> missionStepIconTemplate;
    engine::Ref<engine::Transform> stepsContainer;
    std::shared_ptr<engine::AudioClip> newStepSound;

    // Rebuilds the icons for the loaded level's steps from `map` (the controller's MissionDict).
    void Init(const GameController::MissionList& map);
    const std::vector<engine::Ref<MissionStepIcon>>& Icons() const { return icons_; }

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("missionStepIconTemplate", missionStepIconTemplate);
        v("stepsContainer", stepsContainer);
        v("newStepSound", newStepSound);
    }

  private:
    void OnLevelLoaded();
    // The step sound, for an icon that has just become finished.
    void OnIconFinish(MissionStepIcon& icon);

    std::vector<engine::Ref<MissionStepIcon>> icons_;
};

ENGINE_ENUM_NAMES(StepMode, {StepMode::future, "future"}, {StepMode::now, "now"},
                  {StepMode::finish, "finish"})

}  // namespace game
