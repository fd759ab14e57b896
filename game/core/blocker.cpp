#include "game/core/blocker.h"

#include "engine/data/registry.h"
#include "engine/input/input.h"

namespace game {

void UIBlocker::OnPointerDown(engine::PointerEventData&) {
    blocked_ = true;
    releasePending_ = false;
}

void UIBlocker::OnPointerUp(engine::PointerEventData&) {
    releasePending_ = true;
}

void UIBlocker::OnEnable() {
    // A deactivation ends the routine and disabling does not, so a fresh one starts each time.
    StopCoroutine(endOfFrame_);
    endOfFrame_ = StartCoroutine(AfterEachFrame());
}

void UIBlocker::OnDisable() {
    blocked_ = false;
    releasePending_ = false;
    StopCoroutine(endOfFrame_);
    endOfFrame_ = {};
}

void UIBlocker::Update() {
    // The mouse is fed as the first finger, so a held button counts as a touch.
    if (engine::Input::touchCount() == 0) blocked_ = false;
}

engine::Routine UIBlocker::AfterEachFrame() {
    for (;;) {
        co_await engine::WaitForEndOfFrame{};
        // Readers see the block through the whole frame in which the finger lifted.
        if (releasePending_) {
            releasePending_ = false;
            blocked_ = false;
        }
    }
}

ENGINE_REGISTER(UIBlocker) {}

}  // namespace game
