/*
 * Dresses a figure by activating the variants that pass a test and deactivating the others.
 * SetScin tests the shop record and SetRandomScin a drawn index; both go through Show, which then
 * raises onSkinChange.
 */
#include "game/ui/scin_controller.h"

#include "engine/data/registry.h"
#include "engine/time/random.h"

namespace game {

ENGINE_REGISTER(ScinElement) {}
ENGINE_REGISTER(ScinController) {
    type.Op("SetRandomScin", &ScinController::SetRandomScin);
}

void ScinController::Show(const std::function<bool(size_t, const ScinElement&)>& shown) {
    // Empty or destroyed entries are passed over but still take up an index. The event follows
    // even when no variant passed the test.
    for (size_t i = 0; i < scins.size(); ++i)
        if (ScinElement* element = scins[i].get()) element->gameObject().SetActive(shown(i, *element));
    onSkinChange.Invoke();
}

void ScinController::SetScin(std::shared_ptr<ShopItemScriptable> item, bool) {
    if (!item) return;
    Show([&](size_t, const ScinElement& element) { return element.item == item; });
}

void ScinController::SetRandomScin() {
    // Returns before drawing, as an empty list has no index to choose; listeners are still told.
    if (scins.empty()) {
        onSkinChange.Invoke();
        return;
    }
    const size_t chosen = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(scins.size())));
    Show([&](size_t i, const ScinElement&) { return i == chosen; });
}

void ScinController::Start() {
    if (setRandomScinOnStart) SetRandomScin();
}

void ScinController::OnDestroy() {
    // The shop's pages may still hold this controller's SetScin until the next binding.
    setEnabled(false);
}

}  // namespace game
