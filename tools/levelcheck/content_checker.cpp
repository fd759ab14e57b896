/*
 * Loads the game's content (mission and run levels, racer templates, scenes, settings documents)
 * and collects as text what breaks its rules. The helpers append plain messages to a list, or
 * return one; the entry functions join them with the path or document name into ContentProblem
 * entries. Functions that go through a whole store or folder call a check per item and report a
 * count through an optional pointer. Load failures are caught and become problems themselves, so
 * one broken document does not hide the findings on the next. Checks return early where later ones
 * would dereference what is missing.
 */
#include "tools/levelcheck/content_checker.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <typeinfo>

#include "engine/behaviour/tree_document.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/data/fields.h"
#include "engine/data/project_settings.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "engine/nav/nav_graph.h"
#include "engine/path/spline_mover.h"
#include "engine/path/waypoint_path.h"
#include "engine/physics/physics.h"
#include "engine/platform/ad_networks.h"
#include "engine/platform/analytics_config.h"
#include "engine/platform/analytics_services.h"
#include "engine/platform/json_object.h"
#include "engine/platform/store.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/audio_manager.h"
#include "game/core/composite_format.h"
#include "game/core/event_listeners.h"
#include "game/core/simple_panels.h"
#include "game/core/touch_controls.h"
#include "game/mission/gameplay_tutorial.h"
#include "game/mission/level.h"
#include "game/mission/objects_selector.h"
#include "game/monetisation/ads_controller.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/coins_for_ads_manager.h"
#include "game/monetisation/control_script.h"
#include "game/monetisation/iap_controller.h"
#include "game/monetisation/own_ads_provider.h"
#include "game/monetisation/saltmarsh.h"
#include "game/run/false_doors.h"
#include "game/run/game_controller_max.h"
#include "game/run/game_state.h"
#include "game/run/player.h"
#include "game/run/press.h"
#include "game/run/run_level.h"
#include "game/run/spin_door.h"
#include "game/ui/flying_coins_manager.h"
#include "game/ui/formatted_text.h"
#include "game/ui/library.h"
#include "game/ui/lives_panel.h"
#include "game/ui/mission_step_panel.h"
#include "game/ui/options_panel.h"
#include "game/ui/scin_controller.h"
#include "game/ui/shop_panel.h"
#include "game/ui/unlock_roulette.h"
#include "game/world/ai/behaviour_tasks.h"
#include "game/world/ai/character_ai.h"
#include "game/world/ai/gun.h"
#include "game/world/ai/spline_move_controller.h"
#include "game/world/character/character.h"
#include "game/world/character/character_controller_max.h"
#include "game/world/character/character_mover.h"
#include "game/world/holding/activator.h"
#include "game/world/holding/hold_controller.h"
#include "game/world/holding/holdable_object.h"
#include "game/world/holding/holdable_releaser.h"
#include "game/world/holding/holder.h"
#include "game/world/props/door.h"
#include "game/world/props/trap.h"
#include "game/world/props/water.h"
#include "tools/levelcheck/camera_rules.h"
#include "tools/levelcheck/control_rules.h"
#include "tools/levelcheck/end_panels_check.h"
#include "tools/levelcheck/lightmap_rules.h"
#include "tools/levelcheck/movers_check.h"
#include "tools/levelcheck/run_level_rules.h"

namespace stash {
namespace {

// What a figure finds below it at creation: inactive objects are not searched. (Templates are in
// no scene, so the engine's own look-up would search them all.)
template <class T>
const T* FindBelow(const engine::GameObject& o) {
    // An inactive object hides its whole subtree, since the search returns before looking at its
    // children. Otherwise the object itself comes first and then its children in order, depth
    // first, so the result is the first match on that path and null when there is none.
    if (!o.activeSelf()) return nullptr;
    if (const T* found = o.GetComponent<T>()) return found;
    for (const auto& child : o.childObjects())
        if (const T* found = FindBelow<T>(*child)) return found;
    return nullptr;
}

// Only a condition of mode If counts, so a transition that names the parameter with another mode
// is not taken as one the trigger fires.
bool HasCondition(const engine::AnimatorStateTransition& t, std::string_view parameter) {
    return std::any_of(t.conditions.begin(), t.conditions.end(), [&](const engine::AnimatorCondition& c) {
        return c.parameter == parameter && c.mode == engine::AnimatorConditionMode::If;
    });
}

// The time of the clip's event that calls the holder at `moment`, if it has one within the clip.
std::optional<float> MomentOf(const engine::AnimationClip* clip, std::string_view moment) {
    if (!clip) return std::nullopt;
    // The first matching event wins. One placed outside the clip is passed over, as playback would
    // not reach it: on a clip 1.2 long, an event at 1.3 does not count while one at 1.2 does.
    for (const auto& e : clip->events)
        if (e.function == "InvokeEvent" && e.stringParameter == moment && e.time >= 0 &&
            e.time <= clip->length)
            return e.time;
    return std::nullopt;
}

// The holder waits on the clip's event after setting the trigger of the same name: every state the
// trigger enters must fire it, and only a fall (whose drop cancels the wait) may leave the state
// before it fired. Anything else would leave the figure unable to pick up or put down for good.
void CheckHandClips(const engine::RuntimeAnimatorController& controller, const char* moment,
                    std::vector<std::string>& problems) {
    // Dereferenced below without a test: CheckFigureAnimator, the caller, has already returned
    // when the controller has no state machine.
    const engine::AnimatorController* machine = controller.stateMachine();
    const std::string quoted = std::string("\"") + moment + "\"";
    bool entered = false;
    for (const auto& layer : machine->layers) {
        // Collected per layer, because state names are looked up within a layer. The set keeps a
        // state that several transitions enter from being checked, and reported, more than once.
        std::set<std::string> targets;
        auto collect = [&](const engine::AnimatorStateTransition& t) {
            if (HasCondition(t, moment)) targets.insert(t.to);
        };
        for (const auto& state : layer.states)
            for (const auto& t : state.transitions) collect(t);
        // Transitions from any state are kept apart from those of the single states, so both lists
        // have to be searched for ways in, and again below for ways out.
        for (const auto& t : layer.anyStateTransitions) collect(t);
        for (const std::string& name : targets) {
            entered = true;
            const engine::AnimatorState* state = layer.FindState(name);
            if (!state) continue;
            const engine::AnimationClip* clip = controller.ResolveClip(state->clip);
            const std::optional<float> at = MomentOf(clip, moment);
            // Without an event there is no moment to compare exits with, so this state's
            // transitions are not looked at further.
            if (!at) {
                problems.push_back("enters the state \"" + name + "\" on " + quoted +
                                   " but its clip calls no InvokeEvent " + quoted);
                continue;
            }
            // Exit times are fractions of the clip. With a clip 1.2 long and the event at 0.8, an
            // exit time of 0.5 leaves at 0.6 and is early, while 0.75 leaves at 0.9 and passes. A
            // transition without an exit time can fire at once, so it counts as early whatever its
            // conditions, unless "Fall" is among them.
            auto early = [&](const engine::AnimatorStateTransition& t) {
                if (HasCondition(t, "Fall")) return false;
                return !t.hasExitTime || t.exitTime * clip->length < *at;
            };
            for (const auto& t : state->transitions)
                if (early(t))
                    problems.push_back("leaves the state \"" + name + "\" for \"" + t.to + "\" before its " +
                                       quoted + " event; only \"Fall\" may");
            // A transition from any state back into this one matters only if it may restart the
            // state it is in; otherwise it cannot cut the clip short and is skipped.
            for (const auto& t : layer.anyStateTransitions)
                if ((t.to != name || t.canTransitionToSelf) && early(t))
                    problems.push_back("leaves the state \"" + name + "\" for \"" + t.to +
                                       "\" from any state before its " + quoted +
                                       " event; only \"Fall\" may");
        }
    }
    // Reported once for the controller, after its layers have been searched: a state entered in
    // one layer is enough, and layers that do not react to the trigger are no problem.
    if (!entered) problems.push_back("enters no state on " + quoted);
}

// One animator parameter that the game's code relies on. The kind is the type's name as a message
// shows it, so it has to be kept in step with the type beside it.
struct WantedParameter {
    const char* name;
    engine::AnimatorControllerParameterType type;
    const char* kind;
};
using ParameterType = engine::AnimatorControllerParameterType;
// What the measurement and the knock-down read and set, on racers and mission figures alike.
constexpr WantedParameter kMovingParameters[] = {{"Move", ParameterType::Bool, "bool"},
                                                 {"MoveSpeed", ParameterType::Float, "float"},
                                                 {"Fall", ParameterType::Trigger, "trigger"}};
// What holding adds.
constexpr WantedParameter kHoldingParameters[] = {{"Get", ParameterType::Trigger, "trigger"},
                                                  {"Put", ParameterType::Trigger, "trigger"},
                                                  {"Hold", ParameterType::Bool, "bool"}};

// N is deduced from the table passed in, so a table can grow without a count to maintain. A
// parameter of the right name but the wrong type gives the same message as a missing one. The
// messages start with "has no" because callers put the controller or animator in front of them.
template <size_t N>
void CheckParameters(const engine::AnimatorController& machine, const WantedParameter (&wanted)[N],
                     std::vector<std::string>& problems) {
    for (const auto& w : wanted) {
        const auto* p = machine.FindParameter(w.name);
        if (!p || p->type != w.type)
            problems.push_back(std::string("has no ") + w.kind + " parameter \"" + w.name + "\"");
    }
}

// A hit's fall plays "FallFlat", entered on "Fall" from any state; its length is the fall's lock.
void CheckFall(const engine::RuntimeAnimatorController& controller, std::vector<std::string>& problems) {
    const engine::AnimatorController* machine = controller.stateMachine();
    const auto clips = controller.animationClips();
    // Null entries in the clip list are skipped. The name is compared exactly, so a renamed clip
    // is reported here even if the state that plays it still works.
    if (std::none_of(clips.begin(), clips.end(),
                     [](const engine::AnimationClip* c) { return c && c->name == "FallFlat"; }))
        problems.push_back("has no clip \"FallFlat\"");
    // The state, its clip and the transition must be found together in one layer. A layer with a
    // state "FallFlat" that plays some other clip does not count, nor does one whose state is
    // entered on "Fall" only from particular states.
    const bool fallEntered =
        std::any_of(machine->layers.begin(), machine->layers.end(), [&](const auto& layer) {
            const engine::AnimatorState* state = layer.FindState("FallFlat");
            if (!state) return false;
            const engine::AnimationClip* clip = controller.ResolveClip(state->clip);
            if (!clip || clip->name != "FallFlat") return false;
            return std::any_of(layer.anyStateTransitions.begin(), layer.anyStateTransitions.end(),
                               [](const auto& t) { return t.to == "FallFlat" && HasCondition(t, "Fall"); });
        });
    if (!fallEntered)
        problems.push_back("enters no state \"FallFlat\" playing that clip on \"Fall\" from any state");
}

// What the measurement, the knock-down and holding need of a mission figure's animation controller.
std::vector<std::string> CheckFigureAnimator(const engine::RuntimeAnimatorController& controller) {
    const engine::AnimatorController* machine = controller.stateMachine();
    // Has to come first, since the checks below dereference the state machine. It is the single
    // problem returned then, as nothing else can be judged.
    if (!machine) return {"has no state machine"};
    std::vector<std::string> problems;
    CheckParameters(*machine, kMovingParameters, problems);
    CheckParameters(*machine, kHoldingParameters, problems);
    CheckFall(controller, problems);
    // "Get" and "Put" each serve as the name of a trigger and as the argument of the clip's
    // InvokeEvent, so one string drives both halves of the check.
    for (const char* moment : {"Get", "Put"}) CheckHandClips(controller, moment, problems);
    return problems;
}

// A racer walks and falls but never holds anything.
std::vector<std::string> CheckRacerAnimator(const engine::RuntimeAnimatorController& controller) {
    // The same guard as for a mission figure. The parameter and fall checks that follow are shared
    // with it; the hand clips and holding parameters are left out, so a racer's controller need
    // not have them.
    const engine::AnimatorController* machine = controller.stateMachine();
    if (!machine) return {"has no state machine"};
    std::vector<std::string> problems;
    CheckParameters(*machine, kMovingParameters, problems);
    CheckFall(controller, problems);
    return problems;
}

// Messages carry no object name here; the caller puts the figure's name in front. The Holder and
// the animator are looked up separately, so lacking one does not hide a problem with the other.
std::vector<std::string> CheckFigure(const game::Character& character) {
    std::vector<std::string> problems;
    // FindBelow skips inactive objects, so a Holder on a child that is switched off is reported as
    // absent.
    if (!FindBelow<game::Holder>(character.gameObject()))
        problems.push_back("a Character without a Holder below it");
    const engine::Animator* animator = FindBelow<engine::Animator>(character.gameObject());
    if (!animator) {
        problems.push_back("a Character without an animation controller below it");
    } else if (!animator->runtimeAnimatorController()) {
        problems.push_back("a Character whose animator has no controller");
    } else {
        // The controller's own messages begin with a verb, so the sentence is completed with its
        // resource path. That tells figures sharing one controller from figures with different
        // ones in the report.
        for (auto& p : CheckFigureAnimator(*animator->runtimeAnimatorController()))
            problems.push_back("the Character's animation controller " +
                               animator->runtimeAnimatorController()->resourcePath() + " " + p);
    }
    return problems;
}

// A racer moves through the body on its own object and animates the figure below it.
std::vector<std::string> CheckRacer(const game::CharacterControllerMax& racer) {
    std::vector<std::string> problems;
    // Looked for on the racer's own object and not below it, unlike the animator: a Rigidbody on a
    // child does not satisfy this.
    if (!racer.GetComponent<engine::Rigidbody>())
        problems.push_back("a CharacterControllerMax without a Rigidbody on its object");
    const engine::Animator* animator = FindBelow<engine::Animator>(racer.gameObject());
    if (!animator) {
        problems.push_back("a CharacterControllerMax without an animation controller below it");
    } else if (!animator->runtimeAnimatorController()) {
        problems.push_back("a CharacterControllerMax whose animator has no controller");
    } else {
        for (auto& p : CheckRacerAnimator(*animator->runtimeAnimatorController()))
            problems.push_back("the racer's animation controller " +
                               animator->runtimeAnimatorController()->resourcePath() + " " + p);
    }
    return problems;
}

// Racers and the players driving them, on the object and below it.
void CheckRunObjects(const engine::GameObject& root, std::vector<std::string>& problems) {
    // These searches include inactive objects, so a racer that the scene switches on later is
    // checked as well. The lookup of its animator inside CheckRacer does skip inactive ones.
    for (const game::CharacterControllerMax* racer :
         root.GetComponentsInChildren<game::CharacterControllerMax>(true))
        for (auto& p : CheckRacer(*racer)) problems.push_back(racer->gameObject().name + ": " + p);
    for (const game::Player* player : root.GetComponentsInChildren<game::Player>(true))
        if (!player->controller)
            problems.push_back(player->gameObject().name + ": a Player without controller");
}

// A guard's blow is started by the trigger "Hit" and lands at its clip's "Hit" event or when its
// state is left (the state's StateBehaviourEvent); without both a blow could wait for ever.
std::vector<std::string> CheckGuardBlow(const engine::RuntimeAnimatorController& controller) {
    using Type = engine::AnimatorControllerParameterType;
    std::vector<std::string> problems;
    const engine::AnimatorController* machine = controller.stateMachine();
    if (!machine) return problems;  // the figure's check reports it
    const auto* hit = machine->FindParameter("Hit");
    // A parameter of the right name but another type is treated as missing, as in CheckParameters.
    if (!hit || hit->type != Type::Trigger) problems.push_back("has no trigger parameter \"Hit\"");
    const auto* speed = machine->FindParameter("HitSpeed");
    if (!speed || speed->type != Type::Float) problems.push_back("has no float parameter \"HitSpeed\"");
    bool entered = false, withEvent = false, withExit = false;
    for (const auto& layer : machine->layers) {
        // Gathers the states entered on "Hit" in this layer, whether from a particular state or
        // from any state, without repeats.
        std::set<std::string> targets;
        for (const auto& state : layer.states)
            for (const auto& t : state.transitions)
                if (HasCondition(t, "Hit")) targets.insert(t.to);
        for (const auto& t : layer.anyStateTransitions)
            if (HasCondition(t, "Hit")) targets.insert(t.to);
        for (const std::string& name : targets) {
            const engine::AnimatorState* state = layer.FindState(name);
            if (!state) continue;
            entered = true;
            // The two findings are gathered over all entered states: if one state plays the clip
            // with the event and another carries the behaviour, neither is reported. The flags
            // start false and are only ever raised.
            withEvent = withEvent || MomentOf(controller.ResolveClip(state->clip), "Hit").has_value();
            // The behaviour's registered type is compared exactly, so a type derived from
            // StateBehaviourEvent would not count. An entry without a type is passed over.
            for (const auto& b : state->behaviours.entries())
                withExit = withExit || (b.type && *b.type->type == typeid(game::StateBehaviourEvent));
        }
    }
    // With no state entered the other two messages would follow of themselves, so only the cause
    // is reported.
    if (!entered) {
        problems.push_back("enters no state on \"Hit\"");
    } else {
        if (!withEvent)
            problems.push_back("plays no clip with the \"Hit\" event in a state entered on \"Hit\"");
        if (!withExit) problems.push_back("has no StateBehaviourEvent on a state entered on \"Hit\"");
    }
    return problems;
}

// What a guard's blow and view cone need.
// Every task of a tree document, the trees it references included.
template <class F>
void VisitTasks(const engine::TreeDocument& document, const engine::Task& task, F&& visit) {
    // The task is visited before what lies below it, so the callback sees parents ahead of
    // children.
    visit(task);
    // A referenced tree is looked up through the document that names it, and the recursion passes
    // that inner document on, so references inside it are resolved against it and not against the
    // outer one. Paths that lead to no document are skipped.
    if (const auto* reference = dynamic_cast<const engine::BehaviourReference*>(&task))
        for (const auto& path : reference->trees)
            if (const engine::TreeDocument* inner = document.FindReference(path))
                VisitTasks(*inner, inner->root(), visit);
    // A separate test and not an else, so a task that is both a reference and a parent has its
    // children visited too.
    if (const auto* parent = dynamic_cast<const engine::ParentTask*>(&task))
        for (int i = 0; i < parent->childCount(); ++i) VisitTasks(document, parent->child(i), visit);
}

// True when the document has a variable of this name whose type is registered under exactly this
// name; a variable of another type counts as not declared.
bool Declares(const engine::TreeDocument& document, const char* name, const char* type) {
    const engine::SharedVariable* v = document.FindVariable(name);
    return v && v->type().name == type;
}

// The tree a guard runs: the variables the game reads and writes, and no task that erases the
// player's stored progress.
void CheckGuardTree(const game::CharacterAI& ai, std::vector<std::string>& problems) {
    // Without a tree, or below without its document, there is nothing to read, so each case
    // reports one problem and ends the check.
    const engine::BehaviourTree* tree = ai.behaviourTree.get();
    if (!tree) {
        problems.push_back("a CharacterAI without a behaviour tree (behaviourTree)");
        return;
    }
    const engine::TreeDocument* document = tree->tree.get();
    if (!document) {
        problems.push_back("its behaviour tree has no tree document");
        return;
    }
    // Holds both the resource path and the tree's name, since the rule for "Chase" goes by the
    // name while a maintainer has to open the file at the path.
    const std::string which = "the tree " + document->resourcePath() + " (\"" + tree->treeName() + "\")";
    if (!Declares(*document, game::CharacterAI::kVictim, "SharedCharacter"))
        problems.push_back(which + " declares no SharedCharacter \"Victim\", which the blow strikes");
    // The game controller gives dropped objects to every guard but the chasers.
    if (tree->treeName() != "Chase" && !Declares(*document, "ReturnObject", "SharedHoldableObject"))
        problems.push_back(which +
                           " declares no SharedHoldableObject \"ReturnObject\", which the game gives "
                           "dropped objects in");
    bool wipes = false;
    // The visitor only raises a flag, so a tree that uses the task in several places, or through a
    // referenced tree, still gives one message.
    VisitTasks(*document, document->root(), [&](const engine::Task& t) {
        wipes = wipes || dynamic_cast<const game::DeleteAllPreferences*>(&t) != nullptr;
    });
    if (wipes)
        problems.push_back(
            which + " uses DeleteAllPreferences, which erases the player's progress, coins and purchases");
}

// Node settings bind to waypoints of the mover's path; one beyond it would never play.
void CheckNodeSettings(const game::SplineMoveController& controller, std::vector<std::string>& problems) {
    // Nothing below can be checked without the mover, because the number of waypoints comes from
    // its path.
    const engine::SplineMover* mover = controller.spMove.get();
    if (!mover) {
        problems.push_back("a SplineMoveController without a spline mover (spMove)");
        return;
    }
    const engine::WaypointPath* path = mover->path.get();
    if (!path) return;  // standing: the entries play in order, whatever their numbers
    // Indexes count from zero: a path of 4 waypoints accepts 0 to 3, while 4 and -1 are reported.
    // Each bad entry gets its own message with the number it holds.
    const int count = path->WaypointCount();
    for (const auto& entry : controller.splineEvents)
        if (entry.nodeIndex < 0 || entry.nodeIndex >= count)
            problems.push_back("a SplineMoveController entry with nodeIndex " +
                               std::to_string(entry.nodeIndex) + ", outside its path's " +
                               std::to_string(count) + " waypoints");
}

// Gathers what a guard needs beyond an ordinary figure: its tree, the node settings below it, the
// blow in its animation controller and its view cone. Messages carry no object name; CheckGuards
// adds it.
std::vector<std::string> CheckGuard(const game::CharacterAI& ai) {
    std::vector<std::string> problems;
    CheckGuardTree(ai, problems);
    for (const game::SplineMoveController* c :
         ai.gameObject().GetComponentsInChildren<game::SplineMoveController>(true))
        CheckNodeSettings(*c, problems);
    const engine::Animator* animator = FindBelow<engine::Animator>(ai.gameObject());
    // A missing animator or controller is passed over here, because CheckFigure reports it for a
    // Character; this part looks only at what a blow adds.
    if (animator && animator->runtimeAnimatorController())
        for (auto& p : CheckGuardBlow(*animator->runtimeAnimatorController()))
            problems.push_back("the guard's animation controller " +
                               animator->runtimeAnimatorController()->resourcePath() + " " + p);
    const game::FieldOfViewVisualization* fov = ai.fieldOfViewVisualization.get();
    if (!fov) {
        problems.push_back("a CharacterAI without a view cone (fieldOfViewVisualization)");
        // The remaining checks read the view cone itself, so they end here. The problems found so
        // far are kept.
        return problems;
    }
    const engine::Renderer* renderer = fov->GetComponent<engine::Renderer>();
    if (!renderer) {
        problems.push_back("the view cone has no renderer");
    } else {
        const auto& materials = renderer->sharedMaterials();
        // Only the first material is examined, and the order of the tests matters: an empty list
        // or a null first entry has to be ruled out before the property is asked for.
        if (materials.empty() || !materials.front() || !materials.front()->HasProperty("_Color"))
            problems.push_back("the view cone's material has no colour \"_Color\" to tint");
    }
    if (!fov->viewMeshFilter) problems.push_back("the view cone has no mesh holder for its fan");
    return problems;
}

// A pool copies its template; an effect goes back to its pool only by switching itself off.
template <class T>
void CheckPool(const game::Pool<T>& pool, const std::string& who, std::vector<std::string>& problems) {
    // Shared by the bullet, effect and coin pools. It tests only that a template is set; what the
    // template must be like is up to the caller, which has to allow for a null one.
    if (!pool.pooledObject) problems.push_back(who + " has no template");
}

void CheckEffectPool(const game::Pool<engine::ParticleSystem>& pool, const std::string& who,
                     std::vector<std::string>& problems) {
    CheckPool(pool, who, problems);
    // Null when CheckPool has just reported a missing template, so the settings are read only if
    // there is an effect. A looping effect does not finish, and one with another stop action
    // finishes without being switched off; either way it would not return to the pool.
    const engine::ParticleSystem* effect = pool.pooledObject.get();
    if (effect && (effect->loop || effect->stopAction != engine::ParticleSystemStopAction::Disable))
        problems.push_back(who + "'s effect " + effect->gameObject().name +
                           " does not switch itself off when finished (it must not loop and must stop with "
                           "\"Disable\")");
}

std::vector<std::string> CheckGun(const game::Gun& gun) {
    std::vector<std::string> problems;
    if (!gun.barrel) problems.push_back("a Gun without a barrel");
    CheckPool(gun.bulletsPool, "the Gun's bullets pool", problems);
    // A pool without a template has been reported by the line above, and the bullet's own needs
    // are then skipped. The impact pool belongs to the bullet, so its messages name the bullet and
    // not the gun.
    if (const game::Bullet* bullet = gun.bulletsPool.pooledObject.get()) {
        const std::string who = "the bullet " + bullet->gameObject().name;
        if (!bullet->body) problems.push_back(who + " has no body");
        CheckEffectPool(bullet->collisionEffect, who + "'s impact pool", problems);
    }
    return problems;
}

// A volume sensor sees only what its own collider's layer meets.
void CheckSensorLayers(const engine::VolumeSensor& sensor, const std::string& who,
                       std::vector<std::string>& problems) {
    // Which layers meet is asked of the physics only while a world exists. Without one the check
    // adds nothing, so a run without a world can pass a sensor that a run with one reports.
    if (!engine::World::TryCurrent()) return;
    const int own = sensor.gameObject().layer();
    // Goes through the 32 layers of a mask and reports a layer that the sensor looks for but that
    // its own layer is set to ignore. Layers outside the detection mask may be ignored freely.
    for (int layer = 0; layer < 32; ++layer)
        if (sensor.detectionMask.Contains(layer) && engine::Physics::GetIgnoreLayerCollision(own, layer))
            problems.push_back(who + "'s sensor is on a layer that never meets layer " +
                               std::to_string(layer) + ", which it looks for");
}

// A sensor to list the candidates and a view cone to choose among them.
void CheckReach(const engine::VolumeSensor* sensor, const game::TargetGetter& getter, const std::string& who,
                std::vector<std::string>& problems) {
    // The sensor and the view cone are tested separately, so both can be reported in one run. The
    // same two needs hold for picking up and for installing, hence the name passed in.
    if (!sensor) {
        problems.push_back(who + " has no sensor");
    } else {
        CheckSensorLayers(*sensor, who, problems);
    }
    if (!getter.fovCollider) problems.push_back(who + " has no view cone");
}

// What the player needs to pick up, carry and install by play.
std::vector<std::string> CheckPlayerHolding(const engine::GameObject& figure) {
    std::vector<std::string> problems;
    const game::Holder* holder = FindBelow<game::Holder>(figure);
    // Returned before anything else because the sensor, the receiver and the identity tests below
    // compare with or read from this Holder.
    if (!holder) return {};  // every figure's check reports it
    // Must be on the Holder's very object; one on a parent or child does not count.
    if (!holder->gameObject().GetComponent<game::HoldController>())
        problems.push_back("the player's figure has no HoldController beside its Holder");
    CheckReach(holder->sensor.get(), holder->targetGetter, "the player's Holder", problems);
    const engine::Animator* animator = FindBelow<engine::Animator>(figure);
    // Three outcomes: no receiver is a problem, a receiver on another object than the animator's
    // is a problem, and without an animator the second test is left out, since there is nothing to
    // compare with.
    if (!holder->eventReceiver) {
        problems.push_back("the player's Holder has no event receiver");
    } else if (animator && &holder->eventReceiver->gameObject() != &animator->gameObject()) {
        problems.push_back(
            "the player's Holder listens to an event receiver that is not on the animator's object");
    }
    // Asked of the animator's bone mapping and not by an object's name, so a rig may call the bone
    // what it likes as long as it maps it.
    if (animator && !animator->GetBoneTransform(engine::HumanBodyBones::RightLowerArm))
        problems.push_back("the player's animator maps no right lower-arm bone");
    const game::HoldableReleaserMission* releaser = FindBelow<game::HoldableReleaserMission>(figure);
    if (!releaser) {
        problems.push_back("the player's figure has no HoldableReleaserMission");
    } else {
        // Compares identity: the first active Holder at or below the releaser must be the one
        // found from the figure. A second Holder under the releaser would fail here even though
        // the figure has a Holder.
        if (FindBelow<game::Holder>(releaser->gameObject()) != holder)
            problems.push_back(
                "the player's HoldableReleaserMission has not the player's Holder on or below it");
        CheckReach(releaser->sensor.get(), releaser->targetGetter, "the player's HoldableReleaserMission",
                   problems);
    }
    // The highlight: one selector over the Holder (the next pick-up), one over the releaser (the
    // slot it would fill).
    bool overHolder = false, overReleaser = false;
    // Sources are compared by address, as the interface pointer of the very Holder or releaser
    // found above. A selector over some other source counts for neither flag but is no problem in
    // itself.
    for (const game::ObjectsSelector* s : figure.GetComponentsInChildren<game::ObjectsSelector>(true)) {
        const game::IHoldableTargetSource* source = s->seeHoldableObject.get();
        if (!source) {
            problems.push_back("the player has an ObjectsSelector without a target source");
            continue;
        }
        overHolder = overHolder || (holder && source == holder);
        overReleaser = overReleaser || (releaser && source == releaser);
    }
    if (!overHolder) problems.push_back("the player has no ObjectsSelector over its Holder");
    // Asked only if there is a releaser; its absence has been reported above, and a second message
    // about its selector would add nothing.
    if (releaser && !overReleaser)
        problems.push_back("the player has no ObjectsSelector over its HoldableReleaserMission");
    return problems;
}

// Builds the path from the topmost object down, for example "Level/Room/Door", by recursing to the
// parent first. It climbs to the very top whatever object the check started from.
std::string PathOf(const engine::GameObject& o) {
    const engine::Transform* parent = o.transform().parent();
    return parent ? PathOf(parent->gameObject()) + "/" + o.name : o.name;
}

std::string TypeNameOf(const engine::Component& c) {
    // An unregistered component falls back on the C++ type name, whose spelling depends on the
    // compiler; it serves messages and is not compared with anything.
    const engine::TypeInfo* type = engine::TypeRegistry::Of(c);
    return type ? type->name : typeid(c).name();
}

// An object's name, or its path from the template's root when another object there shares it.
std::string NameIn(const engine::GameObject& root, const engine::GameObject& o) {
    // The count includes the object itself, so 1 means the name is unique. With two objects named
    // "Guard" it is 2 and the full path is given, which tells them apart in the report.
    int same = 0;
    for (const engine::Transform* t : root.GetComponentsInChildren<engine::Transform>(true))
        if (t->gameObject().name == o.name) ++same;
    return same > 1 ? PathOf(o) : o.name;
}

// Maps a binding's target to the object it sits on, so that a call on an object and a call on one
// of its components can be treated alike. Null, or a target of another kind, gives null.
const engine::GameObject* ObjectOf(const engine::Object* target) {
    if (auto* o = dynamic_cast<const engine::GameObject*>(target)) return o;
    if (auto* c = dynamic_cast<const engine::Component*>(target)) return &c->gameObject();
    return nullptr;
}

// The audio manager survives scene loads and a later scene's copy destroys its whole object, so
// that object holds the manager, its own two sources and the clip library, and nothing else;
// and bindings that reach into the scene would go dead at the first reload.
void CheckAudioObject(const game::AudioManager& manager, std::vector<std::string>& problems) {
    const engine::GameObject& o = manager.gameObject();
    const std::string at = PathOf(o) + ": ";
    if (o.transform().parent())
        problems.push_back(at + "the AudioManager must be on a root object of its own");
    if (!o.childObjects().empty()) problems.push_back(at + "the AudioManager's object must have no children");
    int libraries = 0;
    for (const auto& c : o.components()) {
        // The expected parts are ruled out one by one and what remains is reported by its type:
        // first the transform and the manager, then its two sources compared by address, so a
        // third source on the object is reported.
        const engine::Component* component = c.get();
        if (component == &o.transform() || component == &manager) continue;
        if (component == manager.audioSourceSounds.get() || component == manager.audioSourceMusic.get())
            continue;
        // The counter rises only for an SFXLibrary, because the type test comes first. The first
        // library is let through and a second one falls on to the message.
        if (dynamic_cast<const game::SFXLibrary*>(component) && ++libraries == 1) continue;
        problems.push_back(at + "the AudioManager's object also holds " + TypeNameOf(*component) +
                           "; it may hold only the manager, its two sources and one SFXLibrary");
    }
    // A source that is not set is no problem here; this rule concerns only sources that exist but
    // sit elsewhere, which would not be carried along with the manager's object.
    for (const engine::AudioSource* source :
         {manager.audioSourceSounds.get(), manager.audioSourceMusic.get()})
        if (source && &source->gameObject() != &o)
            problems.push_back(at + "the AudioManager's source on " + PathOf(source->gameObject()) +
                               " must be on the manager's own object");
    for (const auto& call : manager.switchSoundEvent.persistentCalls()) {
        const engine::GameObject* target = ObjectOf(call.target.get());
        // Compared by object, so a binding to the manager, its sources or its library passes. A
        // null target yields no object either and is reported as "nothing".
        if (target == &o) continue;
        const std::string what = target ? PathOf(*target) : call.target ? call.target->ToString() : "nothing";
        problems.push_back(at + "switchSoundEvent calls \"" + call.method + "\" on " + what +
                           "; it may bind only to the AudioManager's own object");
    }
}

// The advert controller survives scene loads and a later copy destroys its whole object: it must
// be a root, with its banner on the same object, and every provider entry filled.
void CheckAdvertObject(const engine::GameObject& o, std::vector<std::string>& problems) {
    const std::string at = PathOf(o) + ": ";
    for (const game::AdsController* controller : o.GetComponents<game::AdsController>()) {
        // An object below another would not be kept as a whole of its own, so a parent is a
        // problem even if everything on the object is right.
        if (o.transform().parent()) problems.push_back(at + "the AdsController must be on a root object");
        // Providers are named by their index in the list, counted from zero, because an empty
        // entry has no name to show.
        for (size_t i = 0; i < controller->providers.size(); ++i)
            if (!controller->providers[i])
                problems.push_back(at + "the AdsController's provider " + std::to_string(i) + " is empty");
    }
    if (!o.GetComponents<game::AutoBanner>().empty() && !o.GetComponent<game::AdsController>())
        problems.push_back(at + "an AutoBanner must sit on the AdsController's object");
    // Each provider reads its chance by its object's name, so two on one object share a key.
    if (o.GetComponents<game::AdsProvider>().size() > 1)
        problems.push_back(at + "two advert providers on one object");
}

// Rules of scene components that would fail only at run time.
std::vector<std::string> CheckSceneObject(const engine::GameObject& o) {
    // Checks this object and then recurses into its children, inactive ones included, joining
    // their messages to its own. It reads components of the single object, so that no component is
    // reported twice on the way down.
    std::vector<std::string> problems;
    const std::string at = PathOf(o) + ": ";
    for (const game::EventHandler* handler : o.GetComponents<game::EventHandler>()) {
        // A fresh set per handler: two handlers may list the same event. A name listed three times
        // in one handler gives two messages, one for each repeat.
        std::set<std::string> seen;
        for (const auto& name : handler->events)
            if (!seen.insert(name).second)
                problems.push_back(at + "an EventHandler lists the event \"" + name + "\" twice");
    }
    if (!o.GetComponents<game::ButtonSound>().empty() && !o.GetComponent<engine::Button>())
        problems.push_back(at + "a ButtonSound without a Button");
    for (const game::AudioManager* manager : o.GetComponents<game::AudioManager>())
        CheckAudioObject(*manager, problems);
    // A coin bursts by moving its anchored position: it must be an interface element.
    for (const game::FlyingCoinsManager* manager : o.GetComponents<game::FlyingCoinsManager>()) {
        std::vector<std::string> pool;
        // The pool check writes into a list of its own, so that the object's path can be put in
        // front of its messages afterwards, like that of the others.
        CheckPool(manager->coinsPool, "the FlyingCoinsManager's coin pool", pool);
        const game::FlyingCoin* coin = manager->coinsPool.pooledObject.get();
        // Tests the kind of the coin's transform, since an object has either a plain transform or
        // a rect transform. The null test comes first because a missing template has already been
        // reported.
        if (coin && !dynamic_cast<const engine::RectTransform*>(&coin->transform()))
            pool.push_back("the coin template " + coin->gameObject().name + " has no rect transform");
        for (auto& p : pool) problems.push_back(at + std::move(p));
    }
    // Off the root it fails at start and analytics never starts.
    if (o.GetComponent<game::SaltmarshBehaviour>() && o.transform().parent())
        problems.push_back(at + "a SaltmarshBehaviour must sit on a root object");
    CheckAdvertObject(o, problems);
    for (const auto& child : o.childObjects()) {
        auto below = CheckSceneObject(*child);
        problems.insert(problems.end(), below.begin(), below.end());
    }
    return problems;
}

// A label that would show nothing or keep its old text: no values, or a format its own values
// cannot fill.
void CheckFormattedTexts(const engine::GameObject& root, std::vector<std::string>& problems) {
    for (const game::FormattedText* label : root.GetComponentsInChildren<game::FormattedText>(true)) {
        const std::string at = PathOf(label->gameObject()) + ": a FormattedText ";
        // Handled apart from the format test, because a format without placeholders could succeed
        // with no values at all and would then hide the empty list.
        if (label->values.empty()) {
            problems.push_back(at + "with an empty values list");
            continue;
        }
        try {
            // The text is formatted for real and thrown away; what matters is whether it throws.
            // This uses the same values the label holds in the document, so a placeholder that
            // asks for more values than the list has is found here.
            game::CompositeFormat(label->format, label->values);
        } catch (const std::exception& e) {
            problems.push_back(at + "whose format \"" + label->format +
                               "\" fails with its own values: " + e.what());
        }
    }
}

void CheckTutorials(const engine::GameObject& root, std::vector<std::string>& problems) {
    for (const game::GamePlayTutorial* tutorial :
         root.GetComponentsInChildren<game::GamePlayTutorial>(true)) {
        const std::string at = PathOf(tutorial->gameObject()) + ": a GamePlayTutorial without ";
        // Both ends of the arrow are tested on their own, so a tutorial lacking both gives two
        // messages.
        if (!tutorial->arrowFrom) problems.push_back(at + "arrowFrom");
        if (!tutorial->arrowTo) problems.push_back(at + "arrowTo");
    }
}

// The shop frames the figure the level's one Library names.
void CheckLibrary(const engine::GameObject& root, const game::CharacterMover* playerMover,
                  std::vector<std::string>& problems) {
    const auto libraries = root.GetComponentsInChildren<game::Library>(true);
    // None and several are one rule: the message gives the number found, and the check ends
    // because there is then no single library to compare.
    if (libraries.size() != 1) {
        problems.push_back("the level has " + std::to_string(libraries.size()) +
                           " Library components; it needs exactly one, naming the player's mover");
        return;
    }
    const game::Library& library = *libraries.front();
    // Compared by address with the level's first mover, which the caller passes in. Without a
    // mover the library cannot name it, so that case is a problem as well.
    if (!playerMover || library.character.get() != playerMover)
        problems.push_back(PathOf(library.gameObject()) + ": the Library does not name the player's mover");
}

// The shop's pages: each needs a default card to start on, and its record names (the stored
// keys) must be unique; every record under the shop's folder loads and is sold by a page.
void CheckShop(const game::ShopPanel& shop, std::vector<std::string>& problems) {
    const std::string at = PathOf(shop.gameObject()) + ": ";
    // Ends here because the folder to load from is not known, and an empty path would not say
    // which records are meant.
    if (shop.resourcesPath.empty()) {
        problems.push_back(at + "a ShopPanel without a resourcesPath");
        return;
    }
    std::vector<std::shared_ptr<game::ShopItemScriptable>> records;
    try {
        // The whole folder is loaded in one call, so the first record that throws ends the check
        // of this shop; the exception's text is passed on to point to it.
        records = engine::Resources::LoadAll<game::ShopItemScriptable>(shop.resourcesPath);
    } catch (const std::exception& e) {
        problems.push_back(at + "a shop record does not load: " + e.what());
        return;
    }
    for (size_t i = 0; i < shop.merch.size(); ++i) {
        // Pages and records are matched by scinType. The name set is made anew for each page, so
        // "Red" may be sold on two pages but not twice on the same one. A page without records
        // lacks its default too and is reported for that.
        const game::ItemType& page = shop.merch[i];
        const std::string pageAt = at + "page " + std::to_string(i) + " (\"" + page.scinType + "\") ";
        std::set<std::string> names;
        bool hasDefault = false;
        for (const auto& record : records) {
            if (record->scinType != page.scinType) continue;
            hasDefault = hasDefault || record->isDefault;
            if (!names.insert(record->name).second)
                problems.push_back(pageAt + "sells two records named \"" + record->name + "\"");
        }
        if (!hasDefault) problems.push_back(pageAt + "has no default record");
    }
    // The opposite direction: the loop above starts from the pages and would not notice a record
    // whose scinType fits none of them, for example after a page was removed or its type
    // misspelled.
    for (const auto& record : records) {
        const bool sold = std::any_of(shop.merch.begin(), shop.merch.end(), [&](const game::ItemType& page) {
            return page.scinType == record->scinType;
        });
        if (!sold)
            problems.push_back(at + "the record " + record->resourcePath() + " (\"" + record->scinType +
                               "\") is sold by no page");
    }
}

// An award is credited to the shop's balance and shown with flying coins: a scene paying awards
// needs both.
void CheckCoinAwards(const std::vector<engine::GameObject*>& roots, std::vector<std::string>& problems) {
    // Collected over all roots before judging, since the award, the shop and the coins may stand
    // under different roots of one scene. A scene without awards needs neither of the other two.
    bool awards = false, shop = false, coins = false;
    for (const engine::GameObject* root : roots) {
        awards |= !root->GetComponentsInChildren<game::CoinsForAdsManager>(true).empty();
        shop |= !root->GetComponentsInChildren<game::ShopPanel>(true).empty();
        coins |= !root->GetComponentsInChildren<game::FlyingCoinsManager>(true).empty();
    }
    if (awards && !shop) problems.push_back("a CoinsForAdsManager without a ShopPanel to credit");
    if (awards && !coins)
        problems.push_back("a CoinsForAdsManager without a FlyingCoinsManager to show the coins");
}

// The roulette has a price, a button to start it, and a first page with something to win.
void CheckRoulette(const game::UnlockRoulette& roulette, std::vector<std::string>& problems) {
    const std::string at = PathOf(roulette.gameObject()) + ": the UnlockRoulette ";
    if (roulette.unlockCost <= 0)
        problems.push_back(at + "costs " + std::to_string(roulette.unlockCost) + "; it must cost above 0");
    if (!roulette.unlockButton) problems.push_back(at + "has no unlockButton");
    // Looked for on the roulette's own object, not above or below it, because the roulette draws
    // from the shop it shares an object with.
    const game::ShopPanel* shop = roulette.GetComponent<game::ShopPanel>();
    if (!shop) {
        problems.push_back(at + "lies on no ShopPanel's object");
        return;
    }
    // Both are needed below: the first page gives the type to draw from and the path the folder to
    // load. This has to precede the use of merch[0].
    if (shop->merch.empty() || shop->resourcesPath.empty()) {
        problems.push_back(at + "has no first page to draw from");
        return;
    }
    try {
        // Returns at the first record of page 0 that is not a default, so reaching the end means
        // there is none. Records of later pages do not help, as only the first page is drawn from.
        for (const auto& record : engine::Resources::LoadAll<game::ShopItemScriptable>(shop->resourcesPath))
            if (record->scinType == shop->merch[0].scinType && !record->isDefault) return;
    } catch (const std::exception&) {
        return;  // the shop's own rule names the broken record
    }
    problems.push_back(at + "has no record to win: page 0 (\"" + shop->merch[0].scinType +
                       "\") sells no record but its default");
}

// The shops come before the roulettes: the roulette check stays silent when records fail to load
// and leaves that message to the shop check.
void CheckShops(const engine::GameObject& root, std::vector<std::string>& problems) {
    for (const game::ShopPanel* shop : root.GetComponentsInChildren<game::ShopPanel>(true))
        CheckShop(*shop, problems);
    for (const game::UnlockRoulette* roulette : root.GetComponentsInChildren<game::UnlockRoulette>(true))
        CheckRoulette(*roulette, problems);
}

// The record folders of the shops in the shipped scenes, read from the documents alone.
std::vector<std::string> ShopFolders() {
    std::vector<std::string> folders;
    const auto dir = engine::Paths::ContentDir() / "scenes";
    // A content folder without scenes gives an empty list. CheckSkins takes an empty list as "not
    // known" and then leaves out its rule about folders.
    if (!std::filesystem::is_directory(dir)) return folders;
    // A std::function because the lambda calls itself; it holds itself by reference and is used
    // only while this function runs. It looks at objects at every depth, so a panel nested in
    // children or written into a template's overrides is found by its "type".
    std::function<void(const engine::Json&)> walk = [&](const engine::Json& j) {
        if (j.is_object()) {
            // A panel whose path is absent or not a string is passed over. Normalise brings the
            // folder into the form the resource store uses, since CheckSkins compares it with the
            // beginning of resource paths.
            if (j.value("type", "") == "ShopPanel" && j.contains("resourcesPath") &&
                j["resourcesPath"].is_string())
                folders.push_back(engine::Resources::Normalise(j["resourcesPath"].get<std::string>()));
            for (const auto& [key, value] : j.items()) walk(value);
        } else if (j.is_array()) {
            for (const auto& value : j) walk(value);
        }
    };
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        try {
            // An exception ends the reading of this one scene; folders found before it, and the
            // other scenes, still count.
            walk(engine::ReadJsonFile(entry.path()));
        } catch (const std::exception&) {
            // The scene's own check reports it.
        }
    }
    return folders;
}

// A figure's skins are dressed by the shop page of their type, matching its records by identity:
// a variant naming a record from elsewhere, or of another type, would never be shown.
void CheckSkins(const engine::GameObject& root, const std::vector<std::string>& shopFolders,
                std::vector<std::string>& problems) {
    for (const game::ScinController* controller : root.GetComponentsInChildren<game::ScinController>(true)) {
        for (const auto& ref : controller->scins) {
            const game::ScinElement* element = ref.get();
            // An empty slot in the list is skipped and not reported.
            if (!element) continue;
            const std::string at = NameIn(root, element->gameObject()) + ": a ScinElement ";
            if (!element->item) {
                problems.push_back(at + "without a record");
                continue;
            }
            const std::string path = element->item->resourcePath();
            // The slash is added so that whole folder names are compared: with the folder "Shop",
            // "Shop/Red" lies inside but "Shop2/Red" does not.
            const bool inShop =
                std::any_of(shopFolders.begin(), shopFolders.end(),
                            [&](const std::string& folder) { return path.starts_with(folder + "/"); });
            // Independent of the type test below, so one record can break both rules. With no shop
            // folder known, this one is left out, because otherwise every record would count as
            // outside.
            if (!shopFolders.empty() && !inShop)
                problems.push_back(at + "whose record " + path + " lies outside the shop's records");
            if (element->item->scinType != controller->scinType)
                problems.push_back(at + "whose record " + path + " has scinType \"" +
                                   element->item->scinType + "\", its ScinController \"" +
                                   controller->scinType + "\"");
        }
    }
}

// The stick's reach as its start would find it on a screen of the canvas's reference size.
float RadiusAtReference(const game::Joystick2& stick) {
    // Without a scaler above the stick, the screen stays at 1080 by 1920 and the scale at 1. The
    // search includes inactive parents, since the panel may be hidden in the document.
    const engine::CanvasScaler* scaler = stick.GetComponentInParent<engine::CanvasScaler>(true);
    engine::Vector2 screen(1080, 1920);
    float scale = 1;
    if (scaler) {
        // When the canvas scales with the screen, a screen of the reference size has scale 1, so
        // only the screen's size is taken over. In the other modes the scale factor applies and
        // the default screen stays.
        if (scaler->uiScaleMode == engine::CanvasScaler::ScaleMode::ScaleWithScreenSize)
            screen = scaler->referenceResolution;
        else
            scale = scaler->scaleFactor;
    }
    float size = stick.size;
    // Reads the knob, so the caller must have made sure that it is set. The smaller side is taken,
    // which makes a knob of 80 by 120 count as 80.
    if (stick.sizeType == game::Joystick2::SizeType::current) {
        const engine::Vector2 knob = stick.joystick->sizeDelta();
        size = std::min(knob.x, knob.y);
    } else if (stick.sizeType == game::Joystick2::SizeType::autoSize) {
        // A tenth of the geometric mean of the sides: for 1080 by 1920 that is the root of
        // 2073600, which is 1440, giving a size of 144.
        size = std::sqrt(screen.x * screen.y) / 10;
    }
    return size * scale;
}

bool CallsOn(const engine::EventBase& event, const engine::Object& target, std::string_view method) {
    for (const auto& call : event.persistentCalls())
        if (call.method == method && ObjectOf(call.target.get()) == ObjectOf(&target)) return true;
    return false;
}

// Touch controls and panels whose parts a scene must supply.
void CheckTouchControls(const engine::GameObject& root, std::vector<std::string>& problems) {
    for (const game::Joystick2* stick : root.GetComponentsInChildren<game::Joystick2>(true)) {
        const std::string at = PathOf(stick->gameObject()) + ": a Joystick2 ";
        // The radius below reads the knob, so a stick that lacks a part is reported and left at
        // that.
        if (!stick->border || !stick->joystick) {
            problems.push_back(at + "without its ring (border) or knob (joystick)");
            continue;
        }
        const float radius = RadiusAtReference(*stick);
        // Written as a negation so that NaN is caught along with zero and negative values;
        // infinity passes the first test and is caught by the second.
        if (!(radius > 0) || !std::isfinite(radius))
            problems.push_back(at + "whose radius is 0 at the reference resolution");
    }
    // Empty entries in the list are skipped. An object qualifies if one of its own components
    // implements IBlocker; one on a child is not considered.
    for (const game::SwipeLook* look : root.GetComponentsInChildren<game::SwipeLook>(true))
        for (const auto& object : look->blockersObjects)
            if (object && !object->GetComponent<game::IBlocker>())
                problems.push_back(PathOf(look->gameObject()) + ": a SwipeLook lists " + PathOf(*object) +
                                   " among its blockers, which has no IBlocker");
    for (const game::FadePanel* fade : root.GetComponentsInChildren<game::FadePanel>(true)) {
        const engine::Animator* animator = fade->GetComponent<engine::Animator>();
        // Both events have to be found in the same clip: one clip with OnFadeIn and another with
        // OnFadeOut do not satisfy this. A panel without an animator leaves the flag false and is
        // reported likewise.
        bool both = false;
        if (animator)
            for (const engine::AnimationClip* clip : animator->animationClips()) {
                auto fires = [clip](std::string_view f) {
                    return std::any_of(clip->events.begin(), clip->events.end(),
                                       [f](const engine::AnimationEvent& e) { return e.function == f; });
                };
                both = both || (fires("OnFadeIn") && fires("OnFadeOut"));
            }
        if (!both)
            problems.push_back(
                PathOf(fade->gameObject()) +
                ": a FadePanel without an animator clip whose events call OnFadeIn and OnFadeOut");
    }
    // A tutorial's button stores that it was shown and then finishes it.
    for (const engine::Button* button : root.GetComponentsInChildren<engine::Button>(true))
        for (const game::TutorialPanel* panel : root.GetComponentsInChildren<game::TutorialPanel>(true)) {
            // Each button is tried with each panel below this root. Calling neither method is
            // fine, since the button then has nothing to do with that tutorial; calling exactly
            // one of the two is the problem.
            const bool shows = CallsOn(button->onClick, *panel, "ActivateContinue");
            const bool continues = CallsOn(button->onClick, *panel, "Continue");
            if (shows != continues)
                problems.push_back(PathOf(button->gameObject()) +
                                   ": a tutorial button must call both ActivateContinue and Continue");
        }
}

// The parameters needed by the marker that the lives panel copies; CheckMissionPanels passes this
// table to CheckAnimatorOf.
constexpr WantedParameter kMarkerParameters[] = {{"Active", ParameterType::Bool, "bool"}};
// Names are compared letter by letter with those in the controller, so "Disactivate" has to be
// spelled there as it is here.
constexpr WantedParameter kStepIconParameters[] = {{"Activate", ParameterType::Trigger, "trigger"},
                                                   {"Disactivate", ParameterType::Trigger, "trigger"}};

// What an animator's controller lacks of `wanted`, as one problem per parameter.
template <size_t N>
void CheckAnimatorOf(const engine::Animator* animator, const WantedParameter (&wanted)[N],
                     const std::string& at, std::vector<std::string>& problems) {
    // Follows animator, controller and state machine in turn and gives null at the first that is
    // absent, so the three cases share one message.
    const engine::AnimatorController* machine = animator && animator->runtimeAnimatorController()
                                                    ? animator->runtimeAnimatorController()->stateMachine()
                                                    : nullptr;
    if (!machine) {
        problems.push_back(at + "without an animator");
        return;
    }
    std::vector<std::string> missing;
    // CheckParameters writes messages that begin with "has no", so they are gathered apart and
    // joined to the caller's prefix, as in "a LivesPanel with a marker template whose animator has
    // no bool parameter".
    CheckParameters(*machine, wanted, missing);
    for (auto& m : missing) problems.push_back(at + "whose animator " + m);
}

// A panel's template must be a resource template: one under the panel goes with the panel's first
// clearing.
bool Inside(const engine::Component& copied, const engine::Transform& container) {
    return copied.transform().IsChildOf(container);
}

// The lives and mission step panels and the templates they copy.
void CheckMissionPanels(const engine::GameObject& root, std::vector<std::string>& problems) {
    for (const game::LivesPanel* panel : root.GetComponentsInChildren<game::LivesPanel>(true)) {
        const std::string at = PathOf(panel->gameObject()) + ": a LivesPanel ";
        const game::LivePanel* marker = panel->livePanelTemplate.get();
        // The template is read by the tests below, so a panel without one is finished here; the
        // next panel is still checked.
        if (!marker) {
            problems.push_back(at + "without livePanelTemplate");
            continue;
        }
        if (Inside(*marker, panel->transform())) problems.push_back(at + "that keeps its template inside it");
        CheckAnimatorOf(marker->anim.get(), kMarkerParameters, at + "with a marker template ", problems);
    }
    for (const game::MissionStepPanel* panel : root.GetComponentsInChildren<game::MissionStepPanel>(true)) {
        const std::string at = PathOf(panel->gameObject()) + ": a MissionStepPanel ";
        if (!panel->stepsContainer) problems.push_back(at + "without stepsContainer");
        if (!panel->newStepSound) problems.push_back(at + "without newStepSound");
        const game::MissionStepIcon* icon = panel->missionStepIconTemplate.get();
        if (!icon) {
            problems.push_back(at + "without missionStepIconTemplate");
            continue;
        }
        // The container may lie outside the panel, so the template is tested against both. The
        // container is dereferenced only after the test that it is set; its absence has been
        // reported above.
        if (Inside(*icon, panel->transform()) ||
            (panel->stepsContainer && Inside(*icon, *panel->stepsContainer)))
            problems.push_back(at + "that keeps its template inside it");
        // One message covers the text and the image, whichever of them is missing.
        if (!icon->countText || !icon->iconImage)
            problems.push_back(at + "with an icon template without its count text or image");
        CheckAnimatorOf(icon->iconAnimation.get(), kStepIconParameters, at + "with an icon template ",
                        problems);
    }
}

// The options panel slides in and out by these two triggers.
constexpr WantedParameter kOptionsParameters[] = {{"Show", ParameterType::Trigger, "trigger"},
                                                  {"Hide", ParameterType::Trigger, "trigger"}};

// The animator is the one the panel itself refers to, which may be null; CheckAnimatorOf reports
// that case, so it needs no test here.
void CheckOptionsPanels(const engine::GameObject& root, std::vector<std::string>& problems) {
    for (const game::OptionsPanel* panel : root.GetComponentsInChildren<game::OptionsPanel>(true))
        CheckAnimatorOf(panel->anim.get(), kOptionsParameters,
                        PathOf(panel->gameObject()) + ": an OptionsPanel ", problems);
}

// A collider on the object that only overlaps: what traps and water listen through.
bool HasTrigger(const engine::GameObject& o) {
    // One overlapping collider among several is enough, so an object may have solid ones beside
    // it. Colliders on children are not considered.
    for (const engine::Collider* c : o.GetComponents<engine::Collider>())
        if (c->isTrigger()) return true;
    return false;
}

// Doors that could not swing or lock, and hazards that would never hear anything.
void CheckProps(const engine::GameObject& root, std::vector<std::string>& problems) {
    for (const game::Door* door : root.GetComponentsInChildren<game::Door>(true)) {
        const std::string at = PathOf(door->gameObject()) + ": a Door ";
        if (const engine::HingeJoint* hinge = door->joint.get()) {
            const engine::JointLimits& l = hinge->limits();
            // The tests form a chain, so a hinge gets one message, for the first rule it breaks.
            // Limits of -90 and 90 pass; 0 and 90 fail the last test, because the rest angle 0 has
            // to lie strictly between them. The order check is negated so that NaN limits fail as
            // well.
            if (!hinge->useLimits())
                problems.push_back(at + "whose hinge has no limits");
            else if (!(l.min < l.max))
                problems.push_back(at + "whose hinge limits have min not below max");
            else if (!(l.min < 0 && 0 < l.max))
                problems.push_back(at + "whose rest angle is not strictly inside its hinge limits");
        } else {
            problems.push_back(at + "without its hinge joint");
        }
        if (!door->rigid) problems.push_back(at + "without its physics body");
        // A trigger collider lets things through, so it is treated like a missing one.
        if (!door->collider || door->collider->isTrigger())
            problems.push_back(at + "without a solid collider");
    }
    for (const game::Trap* trap : root.GetComponentsInChildren<game::Trap>(true)) {
        const std::string at = PathOf(trap->gameObject()) + ": a Trap ";
        if (!HasTrigger(trap->gameObject())) problems.push_back(at + "without a trigger collider");
        // An empty mask selects no layer, so nothing that touches the trap could be recognised;
        // the same test follows for water.
        if (trap->layerMask.value == 0) problems.push_back(at + "with an empty layerMask");
    }
    for (const game::Water* water : root.GetComponentsInChildren<game::Water>(true)) {
        const std::string at = PathOf(water->gameObject()) + ": a Water ";
        if (!HasTrigger(water->gameObject())) problems.push_back(at + "without a trigger collider");
        if (water->layerMask.value == 0) problems.push_back(at + "with an empty layerMask");
        if (!water->waterEffect) problems.push_back(at + "without its waterEffect");
    }
}

// What scenes and level templates alike must not carry.
std::vector<std::string> CheckSharedRules(const engine::GameObject& root) {
    std::vector<std::string> problems;
    CheckProps(root, problems);
    CheckFormattedTexts(root, problems);
    CheckTutorials(root, problems);
    CheckTouchControls(root, problems);
    CheckMissionPanels(root, problems);
    CheckOptionsPanels(root, problems);
    CheckLightmapData(root, problems);
    CheckCameraShakers(root, problems);
    return problems;
}

// Messages go to a callback and not to a list, so the caller decides what is put in front. Guns
// are searched from the root and not below each guard, so one that no guard carries is checked
// too.
template <class F>
void CheckGuards(const engine::GameObject& root, F&& problem) {
    for (const game::CharacterAI* ai : root.GetComponentsInChildren<game::CharacterAI>(true))
        for (const auto& p : CheckGuard(*ai)) problem(NameIn(root, ai->gameObject()) + ": " + p);
    for (const game::Gun* gun : root.GetComponentsInChildren<game::Gun>(true))
        for (const auto& p : CheckGun(*gun)) problem(NameIn(root, gun->gameObject()) + ": " + p);
}

}  // namespace

std::vector<ContentProblem> CheckMissionLevel(const std::string& path) {
    std::vector<ContentProblem> problems;
    // Puts the level's path on each message; it refers to the list above and is passed on to
    // CheckGuards, which runs within this function.
    auto problem = [&](std::string message) { problems.push_back({path, std::move(message)}); };
    std::shared_ptr<engine::Prefab> prefab;
    try {
        prefab = engine::Resources::Load<engine::Prefab>(path);
    } catch (const std::exception& e) {
        problem(std::string("does not load: ") + e.what());
        // A level that does not load, does not exist or has no Level at its root gives this one
        // problem, since the checks that follow read the root and the Level.
        return problems;
    }
    if (!prefab) {
        problem("no such template");
        return problems;
    }
    const engine::GameObject& root = prefab->root();
    const game::Level* level = root.GetComponent<game::Level>();
    if (!level) {
        problem("the root has no Level");
        return problems;
    }
    for (auto& p : CheckControlRules({&root})) problem(std::move(p));
    // Inactive objects are included, because slots and carried objects may start hidden. The list
    // is used for the slot search, the per-object rules and the counts below.
    const auto holdables = root.GetComponentsInChildren<game::HoldableObject>(true);
    if (level->steps.empty()) problem("the level has no mission steps");
    for (size_t i = 0; i < level->steps.size(); ++i) {
        const auto& kind = level->steps[i];
        // An empty step is reported by its index and left, as the slot and icon tests would read
        // its kind.
        if (!kind) {
            problem("step " + std::to_string(i) + " names no kind");
            continue;
        }
        // A slot is a mission holdable of the step's kind that does not start out installed: one
        // already filled at the start could not fulfil the step.
        const bool hasSlot =
            std::any_of(holdables.begin(), holdables.end(), [&](const game::HoldableObject* h) {
                return h->isMission && !h->installedOnStart && h->holdableType == kind;
            });
        if (!hasSlot)
            problem("step " + std::to_string(i) + " names the kind " + kind->resourcePath() +
                    ", which has no slot");
        // The mission step panel shows it.
        if (!kind->icon)
            problem("step " + std::to_string(i) + " names the kind " + kind->resourcePath() +
                    ", which has no icon");
    }
    for (const game::HoldableObject* h : holdables) {
        // Three separate tests, so one object can give three messages. The body must be on the
        // object itself, while the collider may also be on a child.
        if (!h->holdableType) problem(NameIn(root, h->gameObject()) + ": a holdable object without a kind");
        if (!h->GetComponent<engine::Rigidbody>())
            problem(NameIn(root, h->gameObject()) + ": a holdable object without a Rigidbody");
        if (h->GetComponentsInChildren<engine::Collider>(true).empty())
            problem(NameIn(root, h->gameObject()) + ": a holdable object without a collider");
    }
    // Each slot of a step needs an object of its kind to be carried there.
    std::set<const game::HoldableObjectType*> counted;
    for (const auto& kind : level->steps) {
        // A kind that several steps name is counted once, at its first mention; otherwise the same
        // shortage would be reported for each of those steps.
        if (!kind || !counted.insert(kind.get()).second) continue;
        size_t slots = 0, objects = 0;
        for (const game::HoldableObject* h : holdables) {
            if (h->holdableType != kind || h->installedOnStart) continue;
            // What starts installed was left out above. Of the rest, mission holdables are slots
            // to fill and the others are what the player can carry. Three slots with two such
            // objects are reported; three with three or more pass.
            ++(h->isMission ? slots : objects);
        }
        if (objects < slots)
            problem("the step kind " + kind->resourcePath() + " has " + std::to_string(slots) +
                    " slots but only " + std::to_string(objects) + " free objects");
    }
    try {
        const auto graph = level->Data();
        // The graph is first decoded and tested for content. It is loaded for real only while a
        // world exists, since that takes an object to put the NavGraph on; without a world a graph
        // that decodes passes.
        if (graph.empty()) {
            problem("the level has no navigation graph (bake it with navbake)");
        } else if (engine::World::TryCurrent()) {
            // A scratch object in the current world. The inner try catches a failed load so that
            // the object is destroyed on both ways out and does not stay behind in the world.
            auto& probe = engine::GameObject::Create("navigation check");
            try {
                probe.AddComponent<engine::NavGraph>().LoadGraphs(graph);
            } catch (const std::exception& e) {
                problem(std::string("the navigation graph does not load: ") + e.what());
            }
            engine::DestroyImmediate(probe);
        }
    } catch (const std::exception& e) {
        problem(std::string("the navigation graph is not valid Base64: ") + e.what());
    }
    const auto movers = root.GetComponentsInChildren<game::CharacterMover>(true);
    // Gathers the rules that work on lists of text, so that the level's path can be put on them
    // together. The library has to name the first mover found, which is the one treated as the
    // player's below.
    std::vector<std::string> rules = CheckSharedRules(root);
    CheckLibrary(root, movers.empty() ? nullptr : movers.front(), rules);
    CheckSkins(root, ShopFolders(), rules);
    for (auto& p : rules) problem(std::move(p));
    if (movers.empty()) {
        problem("the level has no player mover");
    } else if (!movers.front()->GetComponent<game::ICharacter>()) {
        problem(NameIn(root, movers.front()->gameObject()) +
                ": the player's mover has no Character beside it");
    } else {
        const engine::GameObject& figure = movers.front()->gameObject();
        for (const auto& p : CheckPlayerHolding(figure)) problem(NameIn(root, figure) + ": " + p);
    }
    // Covers the player's figure as well as the guards, which is why the more special checks leave
    // a missing Holder or animation controller to it.
    for (const game::Character* c : root.GetComponentsInChildren<game::Character>(true))
        for (const auto& p : CheckFigure(*c)) problem(NameIn(root, c->gameObject()) + ": " + p);
    CheckGuards(root, problem);
    // An activator listens from its Awake: one hidden in its template would wake only when first
    // shown, after the slots' Init, and show with its slots empty.
    for (const game::Activator* a : root.GetComponentsInChildren<game::Activator>(true))
        if (!a->gameObject().activeInHierarchy())
            problem(NameIn(root, a->gameObject()) +
                    ": an Activator that is inactive in its template (author it shown; the slots hide it)");
    return problems;
}

std::vector<ContentProblem> CheckMissionLevels(int* levelsChecked) {
    std::vector<ContentProblem> problems;
    int n = 0;
    // Levels are numbered from 1 without gaps and the loop has no upper limit; the first number
    // that does not exist ends it. With levels 1, 2 and 4 in the store, two are checked and the
    // fourth is not reached.
    for (int i = 1;; ++i) {
        const std::string path = "Levels/Level" + std::to_string(i) + " Variant";
        if (!engine::Resources::Exists(path)) break;
        auto found = CheckMissionLevel(path);
        problems.insert(problems.end(), found.begin(), found.end());
        ++n;
    }
    // An empty store would otherwise pass as having no problems, for instance when the content
    // folder is set wrongly.
    if (n == 0) problems.push_back({"Levels", "the level store has no first level"});
    // The caller may pass null when it does not want the count.
    if (levelsChecked) *levelsChecked = n;
    return problems;
}

// A run scene (one with a GameControllerMax): one Player racer, at least one run, and GameState
// alone on a root object of its own, which a reloaded copy destroys.
void CheckRunScene(const std::vector<std::unique_ptr<engine::GameObject>>& roots,
                   std::vector<std::string>& problems) {
    // Whether this is a run scene is known only after all roots were seen, so racers are counted
    // throughout and judged at the end. The GameState rule needs no such wait and applies to a
    // scene of either kind.
    bool isRun = false;
    int players = 0;
    for (const auto& root : roots) {
        for (const auto* controller : root->GetComponentsInChildren<game::GameControllerMax>(true)) {
            isRun = true;
            if (controller->runSettings.empty())
                problems.push_back(PathOf(controller->gameObject()) + ": runSettings has no row");
        }
        for (const auto* player : root->GetComponentsInChildren<game::Player>(true))
            if (player->GetComponent<game::CharacterControllerMax>()) ++players;
        for (const auto* state : root->GetComponentsInChildren<game::GameState>(true)) {
            const engine::GameObject& o = state->gameObject();
            // Two components are allowed, the transform and the GameState, because the transform
            // is part of the object's component list.
            if (o.transform().parent() || o.components().size() > 2 || !o.childObjects().empty())
                problems.push_back(
                    PathOf(o) +
                    ": GameState must sit alone on a root object (a reloaded copy destroys its object)");
        }
    }
    if (isRun && players != 1)
        problems.push_back("a run scene needs exactly one racer with a Player, not " +
                           std::to_string(players));
}

namespace {

// Local ids of the advert controllers in a scene document, with their objects' ids.
void CollectControllerIds(const engine::Json& node, std::set<int64_t>& ids) {
    // Works on the plain JSON without building objects. Arrays and objects are entered at every
    // depth, so controllers in nested children are found too.
    if (node.is_array()) {
        for (const auto& element : node) CollectControllerIds(element, ids);
        return;
    }
    if (!node.is_object()) return;
    if (node.contains("components") && node["components"].is_array())
        for (const auto& c : node["components"])
            if (c.is_object() && c.value("type", "") == "AdsController") {
                // Both ids go into one set, because a binding may refer to the controller itself
                // or to the object it sits on. An id that is absent or not an integer is skipped,
                // since nothing could refer to it.
                if (c.contains("id") && c["id"].is_number_integer()) ids.insert(c["id"].get<int64_t>());
                if (node.contains("id") && node["id"].is_number_integer())
                    ids.insert(node["id"].get<int64_t>());
            }
    for (const auto& [key, value] : node.items()) CollectControllerIds(value, ids);
}

// Bindings that would switch every advert off (every rewarded request then pays unwatched).
void FindDisableBindings(const engine::Json& node, const std::set<int64_t>& controllers, int& found) {
    if (node.is_array()) {
        for (const auto& element : node) FindDisableBindings(element, controllers, found);
        return;
    }
    if (!node.is_object()) return;
    // A binding is recognised by its shape: an object with a method and a target that refers to a
    // local id. A method named "Disable" on another target is not counted, as its id is not in the
    // set.
    if (node.value("method", "") == "Disable" && node.contains("target") && node["target"].is_object()) {
        const auto& target = node["target"];
        if (target.contains("ref") && target["ref"].is_number_integer() &&
            controllers.count(target["ref"].get<int64_t>()))
            ++found;
    }
    // Goes on below a match as well, as this object's values may hold further bindings.
    for (const auto& [key, value] : node.items()) FindDisableBindings(value, controllers, found);
}

}  // namespace

std::vector<ContentProblem> CheckAdvertBindings(const engine::Json& scene, const std::string& where) {
    // Two passes over the document, because a button's binding may come before the controller it
    // refers to; the full set of ids has to be known before bindings are judged.
    std::set<int64_t> controllers;
    CollectControllerIds(scene, controllers);
    int found = 0;
    FindDisableBindings(scene, controllers, found);
    if (found == 0) return {};
    // One problem for the whole document with the number of bindings in it, instead of one for
    // each.
    return {{where,
             std::to_string(found) + " binding(s) call the AdsController's Disable; no shipped scene may"}};
}

namespace {

// A stand-in's script under content/settings, read by the stand-in's own parser, which logs why it
// refuses one.
std::vector<ContentProblem> CheckSettingsScript(
    const std::string& name,
    const std::function<bool(const std::string& text, const std::string& where)>& parses) {
    const std::string where = "settings/" + name;
    try {
        // An absent file and an unreadable one are told apart: the first gives an empty result and
        // "is missing", the second throws and is reported with its reason.
        const auto text = engine::ReadIfPresent(engine::Paths::ContentDir() / "settings" / name);
        if (!text) return {{where, "is missing"}};
        // Has to be in place before the parser runs, because the reason for a refusal exists only
        // as a log line. The last error is taken, and "malformed" stands in when the parser logged
        // none.
        engine::LogCapture log;
        if (parses(*text, where)) return {};
        const auto errors = log.Messages(engine::LogLevel::Error);
        return {{where, errors.empty() ? "malformed" : errors.back()}};
    } catch (const std::exception& e) {
        return {{where, std::string("cannot be read: ") + e.what()}};
    }
}

}  // namespace

std::vector<ContentProblem> CheckAdNetworkScript(int* documentsChecked) {
    // Set before the document is read, so the count says how many documents were looked at and not
    // how many were good.
    if (documentsChecked) *documentsChecked = 1;
    return CheckSettingsScript("ad-networks.json", [](const std::string& text, const std::string& where) {
        return engine::AdNetworkScript::Parse(text, where).has_value();
    });
}

std::vector<ContentProblem> CheckStoreAndAnalyticsScripts(int* documentsChecked) {
    if (documentsChecked) *documentsChecked = 2;
    // Two separate calls, so a faulty store script does not keep the analytics script from being
    // checked; their problems are joined in this order.
    auto problems = CheckSettingsScript("store.json", [](const std::string& text, const std::string& where) {
        return engine::Store::ParseScript(text, where).has_value();
    });
    const auto analytics =
        CheckSettingsScript("analytics-services.json", [](const std::string& text, const std::string& where) {
            return engine::AnalyticsServices::ParseScript(text, where).has_value();
        });
    problems.insert(problems.end(), analytics.begin(), analytics.end());
    return problems;
}

// The scenes a player starts in restore a payer's no-ads state there, so each must sell it; a
// product listed twice would be granted to the first entry only, and the purchase log is for
// development builds.
void CheckPurchases(const std::string& scene, const std::vector<std::unique_ptr<engine::GameObject>>& roots,
                    std::vector<std::string>& problems) {
    // Gathered over all controllers in the scene and judged after the loops: one of them selling
    // the product is enough.
    bool sellsNoAds = false;
    for (const auto& root : roots)
        for (const game::IAPController* controller :
             root->GetComponentsInChildren<game::IAPController>(true)) {
            const std::string at = PathOf(controller->gameObject()) + ": ";
            if (controller->log) problems.push_back(at + "an IAPController with log on");
            // Names are compared within one controller, so the same product in two controllers is
            // not reported. Empty entries are skipped before their name is read.
            std::set<std::string> names;
            for (const auto& iap : controller->iaps) {
                if (!iap) continue;
                if (!names.insert(iap->iapName).second)
                    problems.push_back(at + "the iapName \"" + iap->iapName + "\" is listed twice");
                // Both the name and the kind must fit: a "noads" product of another kind does not
                // count as selling it, and the scene is then reported.
                if (iap->iapName == "noads" && iap->productType == game::ProductKind::NonConsumable)
                    sellsNoAds = true;
            }
        }
    // Scene names are file names without the extension, as CheckScenes passes them. Other scenes
    // may sell the product but need not.
    if ((scene == "mission" || scene == "run") && !sellsNoAds)
        problems.push_back(
            "sells no no-ads product: it needs an IAPController listing the NonConsumable IAP \"noads\"");
}

std::vector<ContentProblem> CheckScenes(int* scenesChecked) {
    std::vector<ContentProblem> problems;
    int n = 0;
    const auto dir = engine::Paths::ContentDir() / "scenes";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    // A folder's entries come in no fixed order; sorting makes the report the same from run to
    // run.
    std::sort(files.begin(), files.end());
    // Scenes are also loaded by build index from the project's list.
    try {
        // In a try of its own, so that settings which cannot be read are one problem and the
        // scenes are still checked. The message gives the entry as a JSON path, with its index
        // counted from zero.
        const auto& listed = engine::ProjectSettings::Get().scenes;
        for (size_t i = 0; i < listed.size(); ++i)
            if (!std::filesystem::exists(dir / (listed[i] + ".json")))
                problems.push_back({"ProjectSettings.json", "/scenes/" + std::to_string(i) +
                                                                " names the scene \"" + listed[i] +
                                                                "\", which is not in scenes/"});
    } catch (const std::exception& e) {
        problems.push_back({"ProjectSettings.json", e.what()});
    }
    for (const auto& file : files) {
        // Counted before the scene is opened, so one that fails to load is included in the number.
        ++n;
        const std::string where = "scenes/" + file.stem().string();
        try {
            // The advert bindings are looked for in the plain document before objects are built
            // from it, so they are reported even if building then throws. What was found before an
            // exception stays in the list.
            const engine::Json document = engine::ReadJsonFile(file);
            for (auto& p : CheckAdvertBindings(document, where)) problems.push_back(std::move(p));
            const auto roots = engine::BuildSceneObjects(document, engine::Paths::Display(file));
            // Rules that concern one object or its subtree run root by root; those that need the
            // whole scene, such as the number of racers or an award with its shop, follow after
            // this loop.
            for (const auto& root : roots) {
                // The advert test panel switches providers off: the game's scenes never carry it.
                if (file.stem() != "adtest")
                    for (const game::ControlScript* panel :
                         root->GetComponentsInChildren<game::ControlScript>(true))
                        problems.push_back(
                            {where, PathOf(panel->gameObject()) +
                                        ": the advert test panel belongs in the adtest scene only"});
                for (auto& p : CheckSceneObject(*root)) problems.push_back({where, std::move(p)});
                for (auto& p : CheckSharedRules(*root)) problems.push_back({where, std::move(p)});
                // The helpers append plain text, so each group gets a list of its own here and the
                // scene's name is added when its messages are moved over.
                std::vector<std::string> shops;
                CheckShops(*root, shops);
                for (auto& p : shops) problems.push_back({where, std::move(p)});
                std::vector<std::string> run;
                CheckRunObjects(*root, run);
                for (auto& p : run) problems.push_back({where, std::move(p)});
            }
            std::vector<std::string> run;
            CheckRunScene(roots, run);
            for (auto& p : run) problems.push_back({where, std::move(p)});
            std::vector<std::string> purchases;
            CheckPurchases(file.stem().string(), roots, purchases);
            for (auto& p : purchases) problems.push_back({where, std::move(p)});
            // Plain pointers to the same objects for the checks that take no owning list. The
            // objects still belong to roots, so these pointers are valid only within this turn of
            // the loop.
            std::vector<engine::GameObject*> all;
            for (const auto& root : roots) all.push_back(&*root);
            std::vector<std::string> awards;
            CheckCoinAwards(all, awards);
            CheckEndPanels(all, awards);
            for (auto& p : awards) problems.push_back({where, std::move(p)});
            for (auto& p : CheckControlRules({all.begin(), all.end()}))
                problems.push_back({where, std::move(p)});
        } catch (const std::exception& e) {
            problems.push_back({where, std::string("does not load: ") + e.what()});
        }
    }
    if (scenesChecked) *scenesChecked = n;
    return problems;
}

std::vector<ContentProblem> CheckRacerTemplate(const std::string& path) {
    std::vector<ContentProblem> problems;
    std::shared_ptr<engine::Prefab> prefab;
    try {
        prefab = engine::Resources::Load<engine::Prefab>(path);
    } catch (const std::exception& e) {
        // A template that throws on loading, or that does not exist, returns this one problem; the
        // checks below need its root.
        return {{path, std::string("does not load: ") + e.what()}};
    }
    if (!prefab) return {{path, "no such template"}};
    const engine::GameObject& root = prefab->root();
    // Not followed by a return: the run objects below the root can be checked even when the racer
    // is not on the root itself.
    if (!root.GetComponent<game::CharacterControllerMax>())
        problems.push_back({path, "the root has no CharacterControllerMax"});
    std::vector<std::string> found;
    CheckRunObjects(root, found);
    for (auto& p : found) problems.push_back({path, std::move(p)});
    return problems;
}

std::vector<ContentProblem> CheckRacerTemplates(int* templatesChecked) {
    std::vector<ContentProblem> problems;
    int n = 0;
    // Goes through a fixed list of paths, so a template that is missing is reported and still
    // counted, whereas the search for mission levels simply ends at a missing one.
    for (const char* path : kRacerTemplates) {
        auto found = CheckRacerTemplate(path);
        problems.insert(problems.end(), found.begin(), found.end());
        ++n;
    }
    if (templatesChecked) *templatesChecked = n;
    return problems;
}

// Whether some TriggerEvent of the level calls `method` of `target` on `which` of its events and
// names its own collider.
bool ZoneBound(const engine::GameObject& root, const engine::Object& target, const char* method, bool exit) {
    // Zones are searched in the whole level, as a trigger need not be near what it drives. The
    // last parameter chooses between the zone's two events.
    for (const auto* zone : root.GetComponentsInChildren<game::TriggerEvent>(true)) {
        const auto& event = exit ? zone->onTriggerExit : zone->onTriggerEnter;
        // The target must be the very component asked for, which is stricter than CallsOn, where
        // another component on the same object is accepted. A zone without its own collider does
        // not count even if the binding is right.
        for (const auto& call : event.persistentCalls())
            if (call.target.get() == &target && call.method == method && zone->myCollider) return true;
    }
    return false;
}

// The false doors and obstacles of a run level.
void CheckRunObstacles(const engine::GameObject& root, const std::function<void(std::string)>& problem) {
    std::map<const game::FalseDoor*, int> rows;
    // Each door starts with 0 before the rows are read, so that a door in no row remains in the
    // map and is reported. Without this only doors named in some row would be seen, and the rule
    // "exactly 1" would miss the forgotten ones.
    for (const auto* door : root.GetComponentsInChildren<game::FalseDoor>(true)) rows[door] = 0;
    if (const auto* level = root.GetComponent<game::FalseDoorsLevel>())
        for (const auto& row : level->settings)
            for (const auto& door : row.doors)
                if (door) ++rows[door.get()];
    for (const auto& [door, count] : rows) {
        // Catches both 0 and 2 or more. A row that lists the same door twice also brings it to 2,
        // since each mention is counted.
        if (count != 1)
            problem("the door " + door->gameObject().name + " is in " + std::to_string(count) +
                    " rows, not 1");
        if (!ZoneBound(root, *door, "OnEnter", false))
            problem("the door " + door->gameObject().name + " has no trigger bound to its OnEnter");
    }
    // A press needs both events bound, so the pair is tried for each one: false stands for
    // entering with "OnEnter", true for leaving with "OnExit". A press without either gives two
    // messages.
    for (const auto* press : root.GetComponentsInChildren<game::Press>(true))
        for (const bool exit : {false, true})
            if (!ZoneBound(root, *press, exit ? "OnExit" : "OnEnter", exit))
                problem("the press " + press->gameObject().name + " has no trigger bound to its " +
                        (exit ? "OnExit" : "OnEnter"));
    for (const auto* door : root.GetComponentsInChildren<game::SpinDoor>(true)) {
        for (const auto& o : door->obstacles)
            if (!o.trigger || !o.obstacle)
                problem("the spin door " + door->gameObject().name +
                        " has an Obstacle without trigger or obstacle");
        // A spin door without obstacles reacts to nothing, so it needs no trigger. With obstacles
        // the binding is asked for once for the door, not for each obstacle.
        if (!door->obstacles.empty() && !ZoneBound(root, *door, "OnEnter", false))
            problem("the spin door " + door->gameObject().name + " has no trigger bound to its OnEnter");
    }
}

// Checks one run level for a field of the given number of racers. Until the MaxLevel at the root
// is found, the first problem is returned alone; after that the findings are gathered.
std::vector<ContentProblem> CheckRunLevel(const std::string& path, int racers) {
    std::shared_ptr<engine::Prefab> prefab;
    try {
        prefab = engine::Resources::Load<engine::Prefab>(path);
    } catch (const std::exception& e) {
        return {{path, std::string("does not load: ") + e.what()}};
    }
    if (!prefab) return {{path, "no such run level"}};
    const engine::GameObject& root = prefab->root();
    const auto* level = root.GetComponent<game::MaxLevel>();
    if (!level) return {{path, "the root has no MaxLevel"}};
    std::vector<ContentProblem> problems;
    auto problem = [&](std::string message) { problems.push_back({path, std::move(message)}); };
    if (!level->aiTemplate) problem("no aiTemplate");
    // Empty entries in the list are not counted: six entries with one unset make five spawn
    // points, too few for six racers.
    const auto spawns = std::count_if(level->spawnPoints.begin(), level->spawnPoints.end(),
                                      [](const auto& p) { return bool(p); });
    if (spawns < racers)
        problem(std::to_string(spawns) + " spawn points for a run of " + std::to_string(racers) + " racers");
    if (root.GetComponentsInChildren<game::Finish>(true).empty()) problem("no Finish");
    if (root.GetComponentsInChildren<game::IRespawnPoint>(true).empty())
        problem("no respawn point (ChooseWay)");
    const auto* graph = root.GetComponent<engine::NavGraph>();
    // The graph component must be on the root itself and hold bytes. Unlike for a mission level,
    // the bytes are not loaded here.
    if (!graph || graph->bytes.empty())
        problem("no baked navigation graph (a NavGraph at the root with its bytes)");
    for (auto& p : CheckSharedRules(root)) problem(std::move(p));
    // The last three checks take the callback directly, so their messages get the level's path as
    // they arise.
    CheckRunObstacles(root, problem);
    CheckRunLevelLayout(root, problem);
    CheckMazesAndMovers(root, problem);
    return problems;
}

std::vector<ContentProblem> CheckRunLevels(int* levelsChecked) {
    // The largest field of the run scene's runs; a lobby's worth when the scene does not say.
    int racers = game::GameControllerMax::kLobbySize;
    try {
        const auto file = engine::Paths::ContentDir() / "scenes" / "run.json";
        // A missing run scene is no problem here and leaves the number at its start. The number
        // begins at kLobbySize and is only raised, so rows with fewer players do not lower what
        // the levels must provide for.
        if (std::filesystem::exists(file)) {
            const auto roots =
                engine::BuildSceneObjects(engine::ReadJsonFile(file), engine::Paths::Display(file));
            for (const auto& root : roots)
                for (const auto* c : root->GetComponentsInChildren<game::GameControllerMax>(true))
                    for (const auto& row : c->runSettings) racers = std::max(racers, row.numPlayers);
        }
    } catch (const std::exception&) {
        // The scene's own check reports it.
    }
    std::vector<ContentProblem> problems;
    // Goes up to a fixed count and not to the first gap, so a missing level in between is reported
    // by CheckRunLevel and the ones after it are still checked.
    for (int i = 1; i <= kRunLevelCount; ++i) {
        auto found = CheckRunLevel("RunLevels/Level" + std::to_string(i) + " Variant", racers);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    if (levelsChecked) *levelsChecked = kRunLevelCount;
    return problems;
}

// Takes the text and not a file, so it can be called on a document that is not in the content
// folder; the second argument is only the name that problems carry.
std::vector<ContentProblem> CheckAdsSettingsDocument(std::string_view text, const std::string& where) {
    std::vector<ContentProblem> problems;
    const game::AdsSettings::Document document = game::AdsSettings::ReadDocument(text);
    // Without a readable document there are no entries to judge, so its own description of the
    // fault is the sole result.
    if (document.problem) return {{where, "malformed: " + *document.problem}};
    for (const char* list : {"SHOWADS", "SHOWTOPBANNER"}) {
        const auto it = document.entries.find(list);
        // A list that is absent is accepted; the rule concerns only the form of one that is there.
        if (it == document.entries.end()) continue;
        std::string flags(engine::TrimBlanks(it->second));
        // Spaces between elements are allowed, so "1, 0" is judged as "1,0".
        std::erase(flags, ' ');
        size_t start = 0, index = 0;
        // Splits at commas by hand so that empty elements are seen. For "1,,0" the elements are
        // "1", an empty one at index 1, which is reported, and "0". The last element runs to the
        // end of the text and ends the loop, so an empty list yields one empty element and is
        // reported as element 0.
        for (;; ++index) {
            const size_t comma = flags.find(',', start);
            const std::string element =
                flags.substr(start, comma == std::string::npos ? comma : comma - start);
            if (element != "0" && element != "1")
                problems.push_back({where, std::string(list) + " element " + std::to_string(index) +
                                               " is \"" + element + "\", not 0 or 1"});
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    // The own advert opens this page; anything but https would open nothing for the player.
    if (const auto it = document.entries.find("GAMEURL");
        it != document.entries.end() && !game::OwnAdsProvider::IsStoreAddress(it->second))
        problems.push_back({where, "GAMEURL is not an https address with a host"});
    return problems;
}

std::vector<ContentProblem> CheckAdsSettings(int* documentsChecked) {
    const auto file = engine::Paths::ContentDir() / "settings" / "ads-settings.xml";
    const std::string where = "settings/ads-settings.xml";
    if (documentsChecked) *documentsChecked = 1;
    try {
        // The file's absence is a problem of its own, while an exception from reading it ends up
        // in the handler below. The document's content is judged by CheckAdsSettingsDocument.
        const auto text = engine::ReadIfPresent(file);
        if (!text) return {{where, "is missing"}};
        return CheckAdsSettingsDocument(*text, where);
    } catch (const std::exception& e) {
        return {{where, std::string("cannot be read: ") + e.what()}};
    }
}

std::vector<ContentProblem> CheckAnalyticsExampleConfig(std::string_view text, const std::string& where) {
    std::string problem;
    // The parser fills in the reason when it gives no object; the reason continues the sentence
    // begun with "is".
    const std::optional<nlohmann::json> parsed = engine::ParseJsonObject(std::string(text), problem);
    if (!parsed) return {{where, "is " + problem}};
    const nlohmann::json& json = *parsed;
    std::vector<ContentProblem> problems;
    // The entries are judged one by one, so several can be reported together. Missing, not a
    // string and not a placeholder are all problems; the last two share a message, which names the
    // entry.
    for (const char* entry : {"gameKey", "secretKey", "appId", "attributionApiKey"}) {
        const auto it = json.find(entry);
        if (it == json.end()) {
            problems.push_back({where, std::string("lacks the entry ") + entry});
        } else if (!it->is_string() || !engine::AnalyticsConfig::IsPlaceholder(it->get<std::string>())) {
            // Never the value itself: it may be a real key.
            problems.push_back({where, std::string(entry) +
                                           " holds a value; the example may hold only a "
                                           "placeholder such as \"<" +
                                           entry + ">\""});
        }
    }
    // The order of the two tests matters, since the value can be read only if the entry was found.
    // A missing entry and one of another type, such as the string "true", give the same message.
    if (const auto it = json.find("consent"); it == json.end() || !it->is_boolean())
        problems.push_back({where, "consent must be true or false"});
    return problems;
}

std::vector<ContentProblem> CheckAnalyticsSettings(int* documentsChecked) {
    std::vector<ContentProblem> problems;
    const std::string record = std::string("Resources/") + game::SaltmarshSettings::kResourcePath;
    // The settings record and the example file are read in separate try blocks, so a record that
    // fails to load does not keep the example from being checked.
    try {
        if (!engine::Resources::Load<game::SaltmarshSettings>(game::SaltmarshSettings::kResourcePath))
            problems.push_back({record, "is missing"});
    } catch (const std::exception& e) {
        problems.push_back({record, e.what()});
    }
    const std::string where = "settings/analytics.example.json";
    try {
        const auto text =
            engine::ReadIfPresent(engine::Paths::ContentDir() / "settings" / "analytics.example.json");
        if (!text) {
            problems.push_back({where, "is missing"});
        } else {
            auto found = CheckAnalyticsExampleConfig(*text, where);
            problems.insert(problems.end(), found.begin(), found.end());
        }
    } catch (const std::exception& e) {
        problems.push_back({where, std::string("cannot be read: ") + e.what()});
    }
    // Two documents are looked at whatever the outcome: the record and the example.
    if (documentsChecked) *documentsChecked = 2;
    return problems;
}

}  // namespace stash
