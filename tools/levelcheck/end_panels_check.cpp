/*
 * Checks that the panels ending a level are complete and that the scene's event wiring opens them
 * and reloads at the right time. CheckEndPanels first works out which kind of scene it has and how
 * many results it can produce, then checks each panel's fields and looks for a listener that opens
 * it, and last checks the reloads. The wiring is read from the persistent calls stored in event
 * handlers; nothing is invoked. Panels are searched among inactive objects too, while a listener
 * counts only when it and all its ancestors are active.
 */
#include "tools/levelcheck/end_panels_check.h"

#include <algorithm>
#include <string_view>

#include "engine/scene/scene_reloader.h"
#include "game/core/event_listeners.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/run/game_controller_max.h"
#include "game/ui/fail_panel.h"
#include "game/ui/win_panel.h"

namespace stash {
namespace {

std::string Where(const engine::GameObject& o) {
    const engine::Transform* parent = o.transform().parent();
    return parent ? Where(parent->gameObject()) + "/" + o.name : o.name;
}

// One inactive ancestor is enough to make the object inactive, whatever its own flag says.
bool ActiveInDocument(const engine::GameObject& o) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

// Lets a call that targets either an object or one of its components be compared by object. An
// unset target gives null, which equals no panel's address.
const engine::GameObject* ObjectOf(const engine::Object* target) {
    if (auto* o = dynamic_cast<const engine::GameObject*>(target)) return o;
    if (auto* c = dynamic_cast<const engine::Component*>(target)) return &c->gameObject();
    return nullptr;
}

// The listeners that hear: event handlers on objects active in the document.
std::vector<const game::EventHandler*> Listeners(const std::vector<engine::GameObject*>& roots,
                                                 std::string_view event) {
    // The active test matters: a handler on a panel that starts hidden cannot count as the
    // listener that opens it.
    std::vector<const game::EventHandler*> found;
    for (const engine::GameObject* root : roots)
        for (const game::EventHandler* h : root->GetComponentsInChildren<game::EventHandler>(true))
            if (ActiveInDocument(h->gameObject()) &&
                std::find(h->events.begin(), h->events.end(), event) != h->events.end())
                found.push_back(h);
    return found;
}

// The target is compared by identity, so calling Activate on another panel of the same type does
// not count.
bool Calls(const game::EventHandler& h, const engine::Object* target, std::string_view method) {
    for (const auto& call : h.action.persistentCalls())
        if (call.method == method && call.target.get() == target) return true;
    return false;
}

// Only a numeric argument that converts to true counts: SetActive with 1 shows the panel, while 0,
// a missing argument or a non-number does not. The presence and type tests come before the
// conversion.
bool Shows(const game::EventHandler& h, const engine::GameObject& panel) {
    for (const auto& call : h.action.persistentCalls())
        if (call.method == "SetActive" && ObjectOf(call.target.get()) == &panel && call.argument &&
            call.argument->IsNumber() && call.argument->Convert<bool>())
            return true;
    return false;
}

// Whether one listener of `events` shows the panel's object and calls its Activate.
template <class Panel>
bool Opened(const std::vector<engine::GameObject*>& roots, const Panel& panel) {
    // Both calls must sit on the same handler. One listener that shows the panel and another that
    // activates it do not add up, but either event will do.
    for (const char* event : {game::Events::OnWin, game::Events::OnFail})
        for (const game::EventHandler* h : Listeners(roots, event))
            if (Shows(*h, panel.gameObject()) && Calls(*h, &panel, "Activate")) return true;
    return false;
}

// Both the method name and the target's type must match; an unset target fails the cast and is
// passed over.
bool Reloads(const std::vector<engine::GameObject*>& roots, std::string_view event) {
    for (const game::EventHandler* h : Listeners(roots, event))
        for (const auto& call : h->action.persistentCalls())
            if (call.method == "ReloadActiveScene" && dynamic_cast<engine::SceneReloader*>(call.target.get()))
                return true;
    return false;
}

template <class T>
std::vector<const T*> All(const std::vector<engine::GameObject*>& roots) {
    std::vector<const T*> found;
    for (const engine::GameObject* root : roots)
        for (const T* c : root->GetComponentsInChildren<T>(true)) found.push_back(c);
    return found;
}

// `results` is the least number of statuses and rewards the panel must have. Longer lists are
// accepted, but their extra entries are still checked for missing pictures and negative rewards.
// With 4 results, 3 statuses are reported and 5 are not.
void CheckWinPanel(const game::WinPanel& panel, size_t results, std::vector<std::string>& problems) {
    const std::string at = Where(panel.gameObject()) + ": a WinPanel ";
    const std::pair<const char*, bool> fields[] = {{"awardText", bool(panel.awardText)},
                                                   {"flyingFrom", bool(panel.flyingFrom)},
                                                   {"flyingTo", bool(panel.flyingTo)},
                                                   {"levelDoneSound", bool(panel.levelDoneSound)},
                                                   {"continueHandler", bool(panel.continueHandler)},
                                                   {"status", bool(panel.status)}};
    for (const auto& [name, set] : fields)
        if (!set) problems.push_back(at + "without " + name);
    if (panel.statuses.size() < results)
        problems.push_back(at + "has " + std::to_string(panel.statuses.size()) + " statuses for " +
                           std::to_string(results) + " results");
    for (size_t i = 0; i < panel.statuses.size(); ++i)
        if (!panel.statuses[i]) problems.push_back(at + "has no picture at statuses " + std::to_string(i));
    if (panel.rewards.size() < results)
        problems.push_back(at + "has " + std::to_string(panel.rewards.size()) + " rewards for " +
                           std::to_string(results) + " results");
    for (size_t i = 0; i < panel.rewards.size(); ++i)
        if (panel.rewards[i] < 0)
            problems.push_back(at + "has the negative reward " + std::to_string(panel.rewards[i]) + " at " +
                               std::to_string(i));
}

void CheckFailPanel(const game::FailPanel& panel, std::vector<std::string>& problems) {
    const std::string at = Where(panel.gameObject()) + ": a FailPanel ";
    if (!panel.countDownProgressImage) problems.push_back(at + "without countDownProgressImage");
    if (!panel.countDownProgressText) problems.push_back(at + "without countDownProgressText");
}

}  // namespace

void CheckEndPanels(const std::vector<engine::GameObject*>& roots, std::vector<std::string>& problems) {
    const auto runs = All<game::GameControllerMax>(roots);
    const bool mission = !All<game::GameController>(roots).empty();
    // A run scene can end with one result more than it has run settings, so 3 settings give 4
    // results. A scene without a run controller has 1. Only the first run controller is consulted.
    const size_t results = runs.empty() ? 1 : runs.front()->runSettings.size() + 1;

    for (const game::WinPanel* panel : All<game::WinPanel>(roots)) {
        CheckWinPanel(*panel, results, problems);
        // Runs even when the fields have faults, so one pass can list both kinds of problem. A
        // scene without panels gets no message from these loops.
        if (!Opened(roots, *panel))
            problems.push_back(
                Where(panel->gameObject()) +
                ": no active listener of \"OnWin\" or \"OnFail\" shows and activates this WinPanel");
    }
    for (const game::FailPanel* panel : All<game::FailPanel>(roots)) {
        CheckFailPanel(*panel, problems);
        if (!Opened(roots, *panel))
            problems.push_back(
                Where(panel->gameObject()) +
                ": no active listener of \"OnWin\" or \"OnFail\" shows and activates this FailPanel");
    }
    // Each event needs its own reloading listener, though one handler listening to both satisfies
    // both tests.
    if (mission) {
        for (const char* event : {game::Events::OnGameOver, game::Events::OnWinPanelFinish})
            if (!Reloads(roots, event))
                problems.push_back(std::string("the mission scene does not reload on \"") + event +
                                   "\" (an active listener calling a SceneReloader's ReloadActiveScene)");
    }
    // The opposite rule to the mission scene's: here a reloading listener is the fault, because
    // the controller already answers the event.
    if (!runs.empty() && Reloads(roots, game::Events::OnWinPanelFinish))
        problems.push_back(
            "the run scene reloads on \"OnWinPanelFinish\", which its GameControllerMax "
            "answers itself: the scene would reload twice");
}

}  // namespace stash
