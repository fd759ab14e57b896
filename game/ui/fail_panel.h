#pragma once
// The mission mode's second chance: after the last life, a countdown during which a rewarded
// advert buys one life back ("OnContinue"); when it runs out, the advert fails or no continue is
// left, "OnGameOver". Continues count per level. An advert that never answers ends the game after
// a while, and an answer once the panel has moved on changes nothing.
#include <cstdint>

#include "engine/data/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/time/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace game {

class FailPanel : public engine::Behaviour {
  public:
    // Unpaused seconds after which an advert that has not answered counts as failed.
    static constexpr float kAdvertTimeout = 120;

    enum class Phase { Idle, CountingDown, AwaitingAdvert, GameOver };

    float countDownTime = 5;
    engine::Ref<engine::Image> countDownProgressImage;
    engine::Ref<engine::Text> countDownProgressText;
    engine::Event<> onCountDown;
    int maxContinueCount = 1;
    int continueCount = 0;

    void Activate();
    void ContinueForADS();
    void Continue();

    Phase phase() const { return phase_; }

    // Listens for new levels, which give the continues back.
    void Awake() override;
    void Update() override;
    // Hidden mid-countdown (the level was won meanwhile): the countdown is over, nothing is lost.
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("countDownTime", countDownTime);
        v("countDownProgressImage", countDownProgressImage);
        v("countDownProgressText", countDownProgressText);
        v("onCountDown", onCountDown);
        v("maxContinueCount", maxContinueCount);
        v("continueCount", continueCount);
    }

  private:
    engine::Routine CountDownRoutine();
    void OnLevelLoaded();
    void OnAdvertAnswer(uint32_t request, bool watched);
    void GameOver();

    Phase phase_ = Phase::Idle;
    float advertWaited_ = 0;
    uint32_t advertRequest_ = 0;
};

}  // namespace game
