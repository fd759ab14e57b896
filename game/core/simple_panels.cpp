/*
 * Turns calls from scene events into animator flags, designer callbacks and tutorial events on the
 * shared EventManager. LivePanel sends both its operations through SetFlag, and TutorialPanel
 * sends both its events through Raise, so a missing animator or manager is logged in one place
 * each. The stored tutorial flag is read in Start and written in ActivateContinue.
 */
#include "game/core/simple_panels.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/prefs_keys.h"

namespace game {

// ---- LivePanel -----------------------------------------------------------------------------------

void LivePanel::Activate() {
    // Callbacks come first and do not depend on the animator: without one they still run, and the
    // error follows.
    onActivate.Invoke();
    SetFlag(true);
}

void LivePanel::Disactivate() {
    onDisactivate.Invoke();
    SetFlag(false);
}

void LivePanel::SetActive(bool active) {
    if (active)
        Activate();
    else
        Disactivate();
}

void LivePanel::SetFlag(bool active) {
    if (engine::Animator* a = anim.get())
        a->SetBool("Active", active);
    else
        engine::Log::Error("LivePanel has no animator to show it", this);
}

// ---- FadePanel -----------------------------------------------------------------------------------

void FadePanel::OnFadeIn() {
    engine::Log::Error("Fade in", this);
    onFadeIn.Invoke();
}

void FadePanel::OnFadeOut() {
    engine::Log::Error("Fade out", this);
    onFadeOut.Invoke();
}

// ---- TutorialPanel -------------------------------------------------------------------------------

void TutorialPanel::Start() {
    // Any stored value but 1 (absent, 0, 2 ...) counts as not shown.
    if (showAlways ||
        engine::PlayerPrefs::GetInt(PrefsKeys::TutorialWasShown, PrefsKeys::TutorialWasShownDefault) != 1)
        Raise(Events::OnTutorialStart);
    else
        Continue();
}

// Reached from Start when the tutorial is skipped, and by name through the registered operation.
void TutorialPanel::Continue() {
    Raise(Events::OnTutorialFinish);
}

// Raises nothing on the bus itself; the finish event comes from Continue.
void TutorialPanel::ActivateContinue() {
    onShowOnce.Invoke();
    engine::PlayerPrefs::SetInt(PrefsKeys::TutorialWasShown, 1);
}

void TutorialPanel::Raise(const char* event) {
    // The manager is looked up at each call, so none is held across its destruction.
    if (auto bus = EventManager::Instance())
        bus->InvokeEvent(event);
    else
        engine::Log::Error(std::string("TutorialPanel finds no EventManager to raise ") + event, this);
}

// ---- registration --------------------------------------------------------------------------------

ENGINE_REGISTER(LivePanel) {
    // These names are how stored data refers to the methods, so renaming one breaks its callers.
    type.Op("Activate", &LivePanel::Activate);
    type.Op("Disactivate", &LivePanel::Disactivate);
    type.Op("SetActive", &LivePanel::SetActive);
}
ENGINE_REGISTER(FadePanel) {
    type.Op("OnFadeIn", &FadePanel::OnFadeIn);
    type.Op("OnFadeOut", &FadePanel::OnFadeOut);
}
ENGINE_REGISTER(TutorialPanel) {
    type.Op("Continue", &TutorialPanel::Continue);
    type.Op("ActivateContinue", &TutorialPanel::ActivateContinue);
}

}  // namespace game
