/*
 * Builds an icon for each step of the loaded level and keeps its count and mode in line with the
 * GameController's mission list. The panel builds at Awake if that list is already filled, and
 * again at each level-loaded event. After its Init an icon listens to the controller's
 * onSetInstall by itself and rereads the list each time. Its finish event goes back to the panel,
 * which plays the step sound if the icon has just left another mode.
 */
#include "game/ui/mission_step_panel.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/registry.h"
#include "game/core/audio_manager.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/ui/ui_children.h"

namespace game {

ENGINE_REGISTER(MissionStepIcon) {
    type.Op("OnSetInstall", static_cast<void (MissionStepIcon::*)()>(&MissionStepIcon::OnSetInstall));
}
ENGINE_REGISTER(MissionStepPanel) {}

namespace {

// Finds the entry by the identity of the kind object, not by its contents. Gives null when the
// kind has no entry. The result points into `map`, so use it at once and do not keep it.
const std::vector<engine::Ref<HoldableObject>>* EntryOf(const GameController::MissionList& map,
                                                        const HoldableObjectType* kind) {
    auto it = std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first.get() == kind; });
    return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// ---- MissionStepIcon -----------------------------------------------------------------------------

void MissionStepIcon::Init(const std::shared_ptr<HoldableObjectType>& kind,
                           const std::vector<engine::Ref<HoldableObject>>& /*slots*/) {
    stepType = kind;
    // A kind without a picture leaves the sprite the icon already has.
    if (kind && kind->icon && iconImage) iconImage->sprite = kind->icon;

    // A second Init must not leave the first listener behind.
    if (controller_ && installListener_) controller_->onSetInstall.RemoveListener(*installListener_);
    installListener_.reset();
    controller_ = GameController::Instance();
    if (!controller_) {
        engine::Log::Error("MissionStepIcon: the scene has no GameController to follow", this);
        return;
    }
    installListener_ = controller_->onSetInstall.AddListener(
        *this, [this](HoldableObject* object, bool installed) { OnSetInstall(object, installed); });
    OnSetInstall();
}

// The arguments are not needed: the count is read afresh from the controller, so a change to
// another kind's slot refreshes this icon too, which matters when the current step moves on.
void MissionStepIcon::OnSetInstall(HoldableObject*, bool) {
    OnSetInstall();
}

void MissionStepIcon::OnSetInstall() {
    GameController* controller = controller_.get();
    if (!controller) return;
    const auto* slots = EntryOf(controller->MissionDict(), stepType.get());
    // A kind with no entry counts as 0 and therefore shows as finished.
    const size_t n = slots ? slots->size() : 0;
    if (countText) countText->setText(std::to_string(n));
    StepMode m = StepMode::future;
    // Zero is tested first, so a kind with no slots left is finished even while the controller
    // still names it as the current step. With 3 slots left the icon is `now` if its kind is
    // current, otherwise `future`.
    if (n == 0)
        m = StepMode::finish;
    else if (stepType && controller->GetCurrentStep() == stepType.get())
        m = StepMode::now;
    SetMode(m);
}

void MissionStepIcon::SetMode(StepMode m) {
    // The events go out before `mode` is updated because the panel's OnIconFinish reads the old
    // value. Assigning `mode` first would make every finish look like a repeat and silence the
    // step sound.
    switch (m) {
        case StepMode::future:
            onFuture.Invoke();
            break;
        case StepMode::now:
            onNow.Invoke();
            break;
        case StepMode::finish:
            onFinish.Invoke();
            break;
    }
    if (!mode || *mode != m) {
        // Finish needs an earlier mode to set its trigger, so an icon whose first mode is finish
        // is not animated. A change to future sets no trigger at all.
        if (m == StepMode::now) {
            if (iconAnimation) iconAnimation->SetTrigger("Activate");
        } else if (m == StepMode::finish && mode) {
            if (iconAnimation) iconAnimation->SetTrigger("Disactivate");
        }
    }
    mode = m;
}

void MissionStepIcon::OnDestroy() {
    // The controller may be gone before the icon, so its reference is checked before the listener
    // is taken off.
    if (GameController* controller = controller_.get(); controller && installListener_)
        controller->onSetInstall.RemoveListener(*installListener_);
    installListener_.reset();
}

// ---- MissionStepPanel ----------------------------------------------------------------------------

void MissionStepPanel::Awake() {
    auto controller = GameController::Instance();
    if (!controller) {
        engine::Log::Error("MissionStepPanel: the scene has no GameController; no step icons are built",
                           this);
        return;
    }
    if (!controller->MissionDict().empty()) Init(controller->MissionDict());
    auto bus = EventManager::Instance();
    if (!bus) {
        engine::Log::Error(
            "MissionStepPanel: the scene has no EventManager; the icons will not follow new levels", this);
        return;
    }
    bus->AddListener(Events::OnLevelLoaded, Action::Of(*this, &MissionStepPanel::OnLevelLoaded));
}

void MissionStepPanel::OnLevelLoaded() {
    if (auto controller = GameController::Instance()) Init(controller->MissionDict());
}

void MissionStepPanel::Init(const GameController::MissionList& map) {
    // Emptied before any check, so a build that stops early leaves Icons() empty instead of
    // listing icons of the previous level.
    icons_.clear();
    if (!stepsContainer) {
        engine::Log::Error("MissionStepPanel: stepsContainer is empty or destroyed; no step icons are built",
                           this);
        return;
    }
    DestroyChildren(*stepsContainer);
    // Checked after the clearing: a template kept under the container has just gone with it.
    if (!missionStepIconTemplate) {
        engine::Log::Error(
            "MissionStepPanel: missionStepIconTemplate is empty or destroyed; no step icons are built", this);
        return;
    }
    auto controller = GameController::Instance();
    Level* level = controller ? controller->LoadedLevel() : nullptr;
    if (!level) return;

    // The listener below holds references, not raw pointers, so it can tell when the panel or the
    // icon has gone.
    engine::Ref<MissionStepPanel> self = this;
    for (const auto& kind : level->steps) {
        MissionStepIcon& icon = engine::Instantiate(*missionStepIconTemplate, stepsContainer.get());
        icons_.emplace_back(&icon);
        const auto* slots = EntryOf(map, kind.get());
        // A step without an entry in `map` keeps an icon as the template made it: it gets no
        // picture or count here and follows no slot changes.
        if (!slots) continue;
        engine::Ref<MissionStepIcon> iconRef = &icon;
        icon.onFinish.AddListener(*this, [self, iconRef] {
            if (self && iconRef) self->OnIconFinish(*iconRef);
        });
        icon.Init(kind, *slots);
    }
}

void MissionStepPanel::OnIconFinish(MissionStepIcon& icon) {
    // The icon's mode is still the one it leaves: only a step that has just been done sounds, once.
    if (!icon.mode || *icon.mode == StepMode::finish) return;
    if (auto audio = AudioManager::Instance())
        audio->PlaySound(newStepSound);
    else
        engine::Log::Error("MissionStepPanel: the scene has no AudioManager to play the step sound", this);
}

}  // namespace game
