#pragma once
// The end-of-game screen: the result's status picture and coin award, a take-award button shown
// after a short wait, and a rewarded advert that multiplies the award. Once the coins have landed
// it raises "OnWinPanelFinish". A panel pays one award only; while its advert is unanswered the
// plain take waits, and an advert that never answers gives the take back after a while.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/data/event.h"
#include "engine/render/sprite.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "engine/time/routine.h"
#include "engine/ui/graphic.h"
#include "game/ui/formatted_text.h"

namespace game {

class WinPanel : public engine::Behaviour {
  public:
    // Unpaused seconds after which an advert that has not answered is given up.
    static constexpr float kAdvertTimeout = 120;

    engine::Ref<FormattedText> awardText;
    int award = 50;
    int adsMult = 3;
    int coinsCount = 10;
    engine::Ref<engine::Transform> flyingFrom;
    engine::Ref<engine::Transform> flyingTo;
    engine::Event<> onGetAward;
    std::shared_ptr<engine::AudioClip> levelDoneSound;
    engine::Ref<engine::GameObject> continueHandler;
    float continueWaitTime = 1;
    engine::Ref<engine::Image> status;
    std::vector<std::shared_ptr<engine::Sprite>> statuses;
    std::vector<int> rewards;

    void Activate();
    void GetAward() { GetAward(award); }
    void GetForAds();
    void GetAward(int amount);

    // The result index: runs survived in the run mode, 0 without one.
    static int ResultIndex();
    bool IsTaken() const { return taken_; }
    bool IsAdvertPending() const { return advertPending_; }

    void Update() override;

    template <class V>
    void Fields(V& v) {
        v("awardText", awardText);
        v("award", award);
        v("adsMult", adsMult);
        v("coinsCount", coinsCount);
        v("flyingFrom", flyingFrom);
        v("flyingTo", flyingTo);
        v("onGetAward", onGetAward);
        v("levelDoneSound", levelDoneSound);
        v("continueHandler", continueHandler);
        v("continueWaitTime", continueWaitTime);
        v("status", status);
        v("statuses", statuses);
        v("rewards", rewards);
    }

  private:
    engine::Routine WaitRoutine();
    void Pay(int amount);
    void OnAdvertAnswer(uint32_t request, bool watched);
    // Shows the take-award button unless the wait still hides it or an advert holds it back.
    void GiveTakeBack();
    void ShowContinue(bool shown);

    bool taken_ = false;
    bool waiting_ = false;
    bool advertPending_ = false;
    float advertWaited_ = 0;
    uint32_t advertRequest_ = 0;
};

}  // namespace game
