#include "game/monetisation/dummy_ad.h"

#include <string>

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace game {

namespace {
void ShowLabel(const engine::Ref<engine::Text>& label, bool show) {
    if (engine::Text* text = label.get()) text->gameObject().SetActive(show);
}
}  // namespace

void DummyAd::Show(float seconds) {
    gameObject().SetActive(true);
    // Close judges by this value, so a Show with 0 seconds counts as watched at once.
    remaining = seconds;
    ShowLabel(lblTimer, false);
    if (seconds > 0) StartCoroutine(CountdownRoutine());
}

engine::Routine DummyAd::CountdownRoutine() {
    ShowLabel(lblTimer, true);
    while (remaining > 0) {
        remaining -= engine::Time::deltaTime();
        // The cast drops the fraction: 2.7 shows as 2, and a last step to -0.01 shows 0.
        if (engine::Text* text = lblTimer.get()) text->setText(std::to_string(static_cast<int>(remaining)));
        co_await engine::NextFrame{};
    }
    ShowLabel(lblTimer, false);
}

void DummyAd::Close() {
    onClose.Invoke(remaining <= 0);
    gameObject().SetActive(false);
}

ENGINE_REGISTER(DummyAd) {
    type.Op("Show", &DummyAd::Show);
    type.Op("Close", &DummyAd::Close);
}

}  // namespace game
