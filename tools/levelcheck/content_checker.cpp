#include "tools/levelcheck/content_checker.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <typeinfo>

#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"
#include "engine/nav/nav_graph.h"
#include "engine/time/world.h"
#include "game/core/audio_manager.h"
#include "game/core/event_listeners.h"
#include "game/core/level.h"
#include "game/world/character.h"
#include "game/world/character_mover.h"
#include "game/world/holdable_object.h"
#include "game/world/holder.h"

namespace stash {
namespace {

// What a figure finds below it at creation: inactive objects are not searched. (Templates are in
// no scene, so the engine's own look-up would search them all.)
template <class T>
const T* FindBelow(const engine::GameObject& o) {
    if (!o.activeSelf()) return nullptr;
    if (const T* found = o.GetComponent<T>()) return found;
    for (const auto& child : o.childObjects())
        if (const T* found = FindBelow<T>(*child)) return found;
    return nullptr;
}

// What the measurement and the knock-down need of a figure's animation controller.
std::vector<std::string> CheckFigureAnimator(const engine::RuntimeAnimatorController& controller) {
    using Type = engine::AnimatorControllerParameterType;
    std::vector<std::string> problems;
    const engine::AnimatorController* machine = controller.stateMachine();
    if (!machine) return {"has no state machine"};
    const struct {
        const char* name;
        Type type;
        const char* kind;
    } parameters[] = {{"Move", Type::Bool, "bool"}, {"MoveSpeed", Type::Float, "float"}, {"Fall", Type::Trigger, "trigger"}};
    for (const auto& wanted : parameters) {
        const auto* p = machine->FindParameter(wanted.name);
        if (!p || p->type != wanted.type)
            problems.push_back(std::string("has no ") + wanted.kind + " parameter \"" + wanted.name + "\"");
    }
    const auto clips = controller.animationClips();
    if (std::none_of(clips.begin(), clips.end(), [](const engine::AnimationClip* c) { return c && c->name == "FallFlat"; }))
        problems.push_back("has no clip \"FallFlat\"");
    const bool fallEntered = std::any_of(machine->layers.begin(), machine->layers.end(), [&](const auto& layer) {
        const engine::AnimatorState* state = layer.FindState("FallFlat");
        if (!state) return false;
        const engine::AnimationClip* clip = controller.ResolveClip(state->clip);
        if (!clip || clip->name != "FallFlat") return false;
        return std::any_of(layer.anyStateTransitions.begin(), layer.anyStateTransitions.end(), [](const auto& t) {
            return t.to == "FallFlat" && std::any_of(t.conditions.begin(), t.conditions.end(), [](const auto& c) {
                       return c.parameter == "Fall" && c.mode == engine::AnimatorConditionMode::If;
                   });
        });
    });
    if (!fallEntered)
        problems.push_back("enters no state \"FallFlat\" playing that clip on \"Fall\" from any state");
    return problems;
}

std::vector<std::string> CheckFigure(const game::Character& character) {
    std::vector<std::string> problems;
    if (!FindBelow<game::Holder>(character.gameObject())) problems.push_back("a Character without a Holder below it");
    const engine::Animator* animator = FindBelow<engine::Animator>(character.gameObject());
    if (!animator) {
        problems.push_back("a Character without an animation controller below it");
    } else if (!animator->runtimeAnimatorController()) {
        problems.push_back("a Character whose animator has no controller");
    } else {
        for (auto& p : CheckFigureAnimator(*animator->runtimeAnimatorController()))
            problems.push_back("the Character's animation controller " + animator->runtimeAnimatorController()->resourcePath() +
                               " " + p);
    }
    return problems;
}

std::string PathOf(const engine::GameObject& o) {
    const engine::Transform* parent = o.transform().parent();
    return parent ? PathOf(parent->gameObject()) + "/" + o.name : o.name;
}

std::string TypeNameOf(const engine::Component& c) {
    const engine::TypeInfo* type = engine::TypeRegistry::Of(c);
    return type ? type->name : typeid(c).name();
}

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
    if (o.transform().parent()) problems.push_back(at + "the AudioManager must be on a root object of its own");
    if (!o.childObjects().empty()) problems.push_back(at + "the AudioManager's object must have no children");
    int libraries = 0;
    for (const auto& c : o.components()) {
        const engine::Component* component = c.get();
        if (component == &o.transform() || component == &manager) continue;
        if (component == manager.audioSourceSounds.get() || component == manager.audioSourceMusic.get()) continue;
        if (dynamic_cast<const game::SFXLibrary*>(component) && ++libraries == 1) continue;
        problems.push_back(at + "the AudioManager's object also holds " + TypeNameOf(*component) +
                           "; it may hold only the manager, its two sources and one SFXLibrary");
    }
    for (const engine::AudioSource* source : {manager.audioSourceSounds.get(), manager.audioSourceMusic.get()})
        if (source && &source->gameObject() != &o)
            problems.push_back(at + "the AudioManager's source on " + PathOf(source->gameObject()) +
                               " must be on the manager's own object");
    for (const auto& call : manager.switchSoundEvent.persistentCalls()) {
        const engine::GameObject* target = ObjectOf(call.target.get());
        if (target == &o) continue;
        const std::string what = target ? PathOf(*target) : call.target ? call.target->ToString() : "nothing";
        problems.push_back(at + "switchSoundEvent calls \"" + call.method + "\" on " + what +
                           "; it may bind only to the AudioManager's own object");
    }
}

// Rules of scene components that would fail only at run time.
std::vector<std::string> CheckSceneObject(const engine::GameObject& o) {
    std::vector<std::string> problems;
    const std::string at = PathOf(o) + ": ";
    for (const game::EventHandler* handler : o.GetComponents<game::EventHandler>()) {
        std::set<std::string> seen;
        for (const auto& name : handler->events)
            if (!seen.insert(name).second)
                problems.push_back(at + "an EventHandler lists the event \"" + name + "\" twice");
    }
    if (!o.GetComponents<game::ButtonSound>().empty() && !o.GetComponent<engine::Button>())
        problems.push_back(at + "a ButtonSound without a Button");
    for (const game::AudioManager* manager : o.GetComponents<game::AudioManager>()) CheckAudioObject(*manager, problems);
    for (const auto& child : o.childObjects()) {
        auto below = CheckSceneObject(*child);
        problems.insert(problems.end(), below.begin(), below.end());
    }
    return problems;
}

}  // namespace

std::vector<ContentProblem> CheckMissionLevel(const std::string& path) {
    std::vector<ContentProblem> problems;
    auto problem = [&](std::string message) { problems.push_back({path, std::move(message)}); };
    std::shared_ptr<engine::Prefab> prefab;
    try {
        prefab = engine::Resources::Load<engine::Prefab>(path);
    } catch (const std::exception& e) {
        problem(std::string("does not load: ") + e.what());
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
    const auto holdables = root.GetComponentsInChildren<game::HoldableObject>(true);
    if (level->steps.empty()) problem("the level has no mission steps");
    for (size_t i = 0; i < level->steps.size(); ++i) {
        const auto& kind = level->steps[i];
        if (!kind) {
            problem("step " + std::to_string(i) + " names no kind");
            continue;
        }
        const bool hasSlot = std::any_of(holdables.begin(), holdables.end(), [&](const game::HoldableObject* h) {
            return h->isMission && !h->installedOnStart && h->holdableType == kind;
        });
        if (!hasSlot) problem("step " + std::to_string(i) + " names the kind " + kind->resourcePath() + ", which has no slot");
    }
    for (const game::HoldableObject* h : holdables) {
        if (!h->holdableType) problem(h->gameObject().name + ": a holdable object without a kind");
        if (!h->GetComponent<engine::Rigidbody>()) problem(h->gameObject().name + ": a holdable object without a Rigidbody");
    }
    try {
        const auto graph = level->Data();
        if (graph.empty()) {
            problem("the level has no navigation graph (bake it with navbake)");
        } else if (engine::World::TryCurrent()) {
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
    if (movers.empty()) {
        problem("the level has no player mover");
    } else if (!movers.front()->GetComponent<game::ICharacter>()) {
        problem(movers.front()->gameObject().name + ": the player's mover has no Character beside it");
    }
    for (const game::Character* c : root.GetComponentsInChildren<game::Character>(true))
        for (const auto& p : CheckFigure(*c)) problem(c->gameObject().name + ": " + p);
    return problems;
}

std::vector<ContentProblem> CheckMissionLevels(int* levelsChecked) {
    std::vector<ContentProblem> problems;
    int n = 0;
    for (int i = 1;; ++i) {
        const std::string path = "Levels/Level" + std::to_string(i) + " Variant";
        if (!engine::Resources::Exists(path)) break;
        auto found = CheckMissionLevel(path);
        problems.insert(problems.end(), found.begin(), found.end());
        ++n;
    }
    if (n == 0) problems.push_back({"Levels", "the level store has no first level"});
    if (levelsChecked) *levelsChecked = n;
    return problems;
}

std::vector<ContentProblem> CheckScenes(int* scenesChecked) {
    std::vector<ContentProblem> problems;
    int n = 0;
    const auto dir = engine::Paths::ContentDir() / "scenes";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        ++n;
        const std::string where = "scenes/" + file.stem().string();
        try {
            const auto roots = engine::BuildSceneObjects(engine::ReadJsonFile(file), engine::Paths::Display(file));
            for (const auto& root : roots)
                for (auto& p : CheckSceneObject(*root)) problems.push_back({where, std::move(p)});
        } catch (const std::exception& e) {
            problems.push_back({where, std::string("does not load: ") + e.what()});
        }
    }
    if (scenesChecked) *scenesChecked = n;
    return problems;
}

}  // namespace stash
