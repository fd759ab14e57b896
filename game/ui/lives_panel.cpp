/*
 * Builds the markers at Awake, then lights or darkens them whenever the lives-changed event
 * arrives. The markers are stored in the order they are created, so an index can be compared
 * directly with the number of lives. Awake also calls UpdateLives itself when a level is already
 * loaded, so the row is right without waiting for the next event.
 */
#include "game/ui/lives_panel.h"

#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/registry.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/ui/ui_children.h"

namespace game {

ENGINE_REGISTER(LivesPanel) {
    type.Op("UpdateLives", &LivesPanel::UpdateLives);
}

void LivesPanel::Awake() {
    // Whatever the scene left under the panel goes; only the markers made here stay.
    DestroyChildren(transform());
    markers.clear();

    auto controller = GameController::Instance();
    if (!controller) {
        engine::Log::Error("LivesPanel: the scene has no GameController; no life markers are built", this);
    } else if (!livePanelTemplate) {
        // A template kept under the panel was destroyed with the children above.
        engine::Log::Error("LivesPanel: livePanelTemplate is empty or destroyed; no life markers are built",
                           this);
    } else {
        // A maximum of zero or less builds nothing, and UpdateLives then has nothing to loop over.
        for (int i = 0; i < controller->maxLivesCount; ++i)
            markers.emplace_back(&engine::Instantiate(*livePanelTemplate, &transform()));
    }

    if (auto bus = EventManager::Instance())
        bus->AddListener<int>(Events::OnLivesCountChanged, *this, &LivesPanel::UpdateLives);
    else
        engine::Log::Error("LivesPanel: the scene has no EventManager; the markers will not follow the lives",
                           this);

    if (controller && controller->LoadedLevel()) UpdateLives(controller->LivesCount());
}

void LivesPanel::UpdateLives(int count) {
    for (size_t i = 0; i < markers.size(); ++i) {
        LivePanel* marker = markers[i].get();
        if (!marker) continue;
        // With a count of 2 and three markers, indexes 0 and 1 light up and 2 goes dark. The cast
        // keeps the comparison signed, so a negative count darkens the whole row instead of
        // turning into a huge unsigned number.
        if (static_cast<int64_t>(i) < count)
            marker->Activate();
        else
            marker->Disactivate();
    }
}

}  // namespace game
