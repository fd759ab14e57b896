/*
 * Moves the tutorial's two arrows along with play by listening to the event bus. Awake subscribes
 * both handlers and sets the starting state, in which only arrowFrom shows; a pickup by the player
 * swaps the arrows and an install hides arrowTo. Each handler then invokes the component's own
 * event, and OnDestroy ends the subscriptions.
 */
#include "game/mission/gameplay_tutorial.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "game/core/events.h"

namespace game {

void GamePlayTutorial::Awake() {
    if (auto bus = EventManager::Instance()) {
        Unsubscribe got =
            bus->AddListener<HolderObjectPair>(Events::OnGetObject, *this, &GamePlayTutorial::OnGetObject);
        Unsubscribe installed = bus->AddListener<HoldableObject*>(Events::OnWasInstalled, *this,
                                                                  &GamePlayTutorial::OnInstallObject);
        // One callable owns both unsubscriptions, so OnDestroy has a single member to test;
        // without a bus it stays empty.
        unsubscribeAll_ = [got = std::move(got), installed = std::move(installed)] {
            got();
            installed();
        };
    } else {
        engine::Log::Error("GamePlayTutorial finds no EventManager; its arrows will not follow play", this);
    }
    Show(arrowFrom, true, "arrowFrom");
    Show(arrowTo, false, "arrowTo");
}

void GamePlayTutorial::OnDestroy() {
    // Emptied before it is called, so a repeated or nested OnDestroy finds nothing left to run.
    if (unsubscribeAll_) std::exchange(unsubscribeAll_, nullptr)();
}

void GamePlayTutorial::OnGetObject(HolderObjectPair pair) {
    if (!IsPlayersHolder(pair.holder.get())) return;
    Show(arrowFrom, false, "arrowFrom");
    Show(arrowTo, true, "arrowTo");
    onGetObject.Invoke();
}

void GamePlayTutorial::OnInstallObject(HoldableObject*) {
    Show(arrowTo, false, "arrowTo");
    onInstallObject.Invoke();
}

void GamePlayTutorial::Show(const engine::Ref<engine::GameObject>& arrow, bool shown, const char* field) {
    // An unset arrow is a level fault the checker reports; the rest of the tutorial still works.
    if (!arrow) {
        engine::Log::Warning(std::string("GamePlayTutorial has no ") + field, this);
        return;
    }
    arrow->SetActive(shown);
}

ENGINE_REGISTER(GamePlayTutorial) {}

}  // namespace game
