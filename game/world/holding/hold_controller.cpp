#include "game/world/holding/hold_controller.h"

#include <stdexcept>

#include "engine/data/registry.h"
#include "engine/input/input.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"

namespace game {

void HoldController::Awake() {
    holder_ = GetComponent<Holder>();
}

// Subscribed while enabled, so that a controller switched on again still stops at a win.
void HoldController::OnEnable() {
    if (auto bus = EventManager::Instance())
        bus->AddListener(Events::OnWin, Action::Of(*this, &HoldController::OnWin));
}

void HoldController::OnDisable() {
    // The bus may be gone with its scene, or this may never have subscribed: either is fine.
    try {
        if (auto bus = EventManager::Instance())
            bus->RemoveListener(Events::OnWin, Action::Of(*this, &HoldController::OnWin));
    } catch (const std::out_of_range&) {
    }
}

void HoldController::OnWin() {
    setEnabled(false);
}

void HoldController::Update() {
    Holder* holder = holder_.get();
    if (!holder) return;
    if (!engine::Input::GetMouseButtonUp(0) && !engine::Input::GetKey(engine::KeyCode::Space)) return;
    if (holder->IsHolding())
        holder->Release();
    else
        holder->Hold();
}

ENGINE_REGISTER(HoldController) {}

}  // namespace game
