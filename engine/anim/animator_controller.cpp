/*
 * Builds state behaviours from their documents, and looks up and checks the data of animator
 * controllers. A behaviour list keeps each entry as a type plus its JSON: reading or adding makes
 * one trial object to catch errors early, and Instantiate makes fresh objects from the same JSON
 * for the caller to own. Check goes through parameters, clips and layers in that order and returns
 * the first problem as a path and a message, which Validate turns into an exception. An override
 * controller borrows the state machine of the controller it wraps and swaps clips by name in
 * ResolveClip.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "engine/anim/state_machine_behaviour.h"

namespace engine {

// ---- state behaviours ------------------------------------------------------------------------

namespace {

// Creates one behaviour and fills its fields from the entry's JSON. Errors carry entry.path, so
// they point at the entry's place in its document.
std::unique_ptr<StateMachineBehaviour> Build(const StateBehaviourList::Entry& entry, LoadContext& ctx) {
    std::unique_ptr<Object> object = entry.type->create();
    auto* behaviour = dynamic_cast<StateMachineBehaviour*>(object.get());
    if (!behaviour) ctx.Fail(entry.path + "/type", entry.type->name + " is not a state behaviour");
    // Ownership moves from the Object pointer to the typed one; without the release both would
    // delete the same behaviour.
    object.release();
    std::unique_ptr<StateMachineBehaviour> out(behaviour);
    out->name = entry.type->name;
    FieldReader reader(entry.document, entry.path, ctx);
    if (entry.type->read) entry.type->read(*out, reader);
    // The stored document still holds "type", which is no field of the behaviour, so it is exempt
    // from the check for unknown keys.
    reader.CheckUnknown({"type"});
    // Fixups queued while reading run before the behaviour is handed out, and the list is cleared
    // so that none runs twice on this context.
    for (auto& fixup : ctx.fixups) fixup();
    ctx.fixups.clear();
    return out;
}

}  // namespace

// Replaces the list's content; entries keep document order, which Instantiate and Write follow.
void ValueIO<StateBehaviourList>::Read(const Json& j, StateBehaviourList& out, const std::string& path,
                                       LoadContext& ctx) {
    if (!j.is_array()) detail::Expected(j, path, ctx, "a list of state behaviours");
    out.entries_.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        const std::string at = path + "/" + std::to_string(i);
        const Json& item = j[i];
        if (!item.is_object()) detail::Expected(item, at, ctx, "an object");
        auto type = item.find("type");
        if (type == item.end() || !type->is_string())
            ctx.Fail(at + "/type", "expected the name of a state behaviour type");
        const TypeInfo* info = TypeRegistry::Find(type->get<std::string>());
        if (!info || !info->create)
            ctx.Fail(at + "/type", "unknown type \"" + type->get<std::string>() + "\"");
        StateBehaviourList::Entry entry{info, item, ctx.file, at};
        // Built once here so that a bad behaviour fails when the controller loads.
        LoadContext check;
        // A separate context, because Build runs and clears the fixups of the one it gets; passing
        // ctx would run those of the surrounding document too early. Only the file name is carried
        // over, for messages.
        check.file = ctx.file;
        Build(entry, check);
        out.entries_.push_back(std::move(entry));
    }
}

// Writes back the stored JSON, not the state of any built behaviour, so changes made to instances
// are not saved.
void ValueIO<StateBehaviourList>::Write(Json& j, const StateBehaviourList& in, SaveContext&) {
    j = Json::array();
    for (const auto& entry : in.entries()) j.push_back(entry.document);
}

// Adds a behaviour from code. A "type" already in fields is overwritten, and the entry is stored
// only after the trial build, so an exception there leaves the list as it was.
void StateBehaviourList::Add(const std::string& typeName, Json fields) {
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (!info || !info->create)
        throw std::invalid_argument("unknown state behaviour type \"" + typeName + "\"");
    fields["type"] = typeName;
    Entry entry{info, std::move(fields), "(code)", ""};
    LoadContext check;
    check.file = entry.file;
    Build(entry, check);
    entries_.push_back(std::move(entry));
}

// Each call returns new objects in entry order, so callers share no behaviour state.
std::vector<std::unique_ptr<StateMachineBehaviour>> StateBehaviourList::Instantiate() const {
    std::vector<std::unique_ptr<StateMachineBehaviour>> out;
    for (const auto& entry : entries_) {
        LoadContext ctx;
        ctx.file = entry.file;
        out.push_back(Build(entry, ctx));
    }
    return out;
}

// ---- layers and controllers ------------------------------------------------------------------

int AnimatorControllerLayer::StateIndex(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// The pointer refers into states and is invalid once that list is changed.
const AnimatorState* AnimatorControllerLayer::FindState(std::string_view stateName) const {
    const int i = StateIndex(stateName);
    return i < 0 ? nullptr : &states[size_t(i)];
}

// Gives -1 only for a layer without states. With states Idle and Run, "Run" gives 1, while an
// empty or unknown default name gives 0, the first state.
int AnimatorControllerLayer::DefaultStateIndex() const {
    if (states.empty()) return -1;
    const int i = defaultState.empty() ? 0 : StateIndex(defaultState);
    return i < 0 ? 0 : i;
}

// Names and order come from the base machine, but each name goes through this controller's own
// ResolveClip, which is how replacements get in.
std::vector<const AnimationClip*> RuntimeAnimatorController::animationClips() const {
    std::vector<const AnimationClip*> out;
    if (const AnimatorController* base = stateMachine())
        for (const auto& clip : base->clips) out.push_back(ResolveClip(clip.name));
    return out;
}

const AnimationClip* AnimatorController::FindClip(std::string_view clipName) const {
    for (const auto& clip : clips)
        if (clip.name == clipName) return &clip;
    return nullptr;
}

const AnimatorControllerParameter* AnimatorController::FindParameter(std::string_view parameterName) const {
    for (const auto& p : parameters)
        if (p.name == parameterName) return &p;
    return nullptr;
}

namespace {

using Problem = std::pair<std::string, std::string>;

std::string ModeName(AnimatorConditionMode mode) {
    return EnumToString(mode);
}

// An empty message means the transition is fine; callers test the message, not the path.
Problem CheckTransition(const AnimatorController& c, const AnimatorControllerLayer& layer,
                        const AnimatorStateTransition& t, const std::string& at) {
    if (!layer.FindState(t.to))
        return {at + "/to", "no state \"" + t.to + "\" in layer \"" + layer.name + "\""};
    // With neither an exit time nor a condition, nothing would determine when the transition is
    // taken.
    if (!t.hasExitTime && t.conditions.empty())
        return {at, "a transition needs an exit time or at least one condition"};
    if (t.duration < 0) return {at + "/duration", "the duration must not be negative"};
    for (size_t k = 0; k < t.conditions.size(); ++k) {
        const auto& cond = t.conditions[k];
        const std::string cat = at + "/conditions/" + std::to_string(k);
        const auto* p = c.FindParameter(cond.parameter);
        if (!p) return {cat + "/parameter", "no parameter \"" + cond.parameter + "\""};
        using T = AnimatorControllerParameterType;
        using M = AnimatorConditionMode;
        const bool flag = p->type == T::Bool || p->type == T::Trigger;
        // Bool and Trigger take If and IfNot; the other kinds take Greater and Less, and Int also
        // Equals and NotEqual. So Equals on a Float parameter is refused.
        const bool ok = flag ? (cond.mode == M::If || cond.mode == M::IfNot)
                             : (cond.mode == M::Greater || cond.mode == M::Less ||
                                (p->type == T::Int && (cond.mode == M::Equals || cond.mode == M::NotEqual)));
        if (!ok)
            return {cat + "/mode", "mode " + ModeName(cond.mode) + " does not apply to the " +
                                       EnumToString(p->type) + " parameter \"" + p->name + "\""};
    }
    return {};
}

}  // namespace

// Not const, because it first sorts the events of every clip by time; this happens even when a
// problem is then returned.
std::pair<std::string, std::string> AnimatorController::Check() {
    for (auto& clip : clips) clip.SortEvents();
    std::set<std::string> names;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (!names.insert(parameters[i].name).second)
            return {"/parameters/" + std::to_string(i) + "/name",
                    "parameter \"" + parameters[i].name + "\" appears twice"};
    for (size_t i = 0; i < clips.size(); ++i) {
        const std::string at = "/clips/" + std::to_string(i);
        if (clips[i].length < 0) return {at + "/length", "a clip length must not be negative"};
        for (size_t e = 0; e < clips[i].events.size(); ++e) {
            const auto& ev = clips[i].events[e];
            // Counts the arguments that are present, whatever their value: a string plus an int of
            // 0 makes 2 and is refused, while none at all is allowed.
            const int fixed = int(ev.stringParameter.has_value()) + int(ev.floatParameter.has_value()) +
                              int(ev.intParameter.has_value()) + int(ev.boolParameter.has_value());
            if (fixed > 1)
                return {at + "/events/" + std::to_string(e), "an event takes at most one argument"};
            if (ev.function.empty())
                return {at + "/events/" + std::to_string(e) + "/function", "an event needs a function"};
        }
    }
    for (size_t l = 0; l < layers.size(); ++l) {
        const auto& layer = layers[l];
        const std::string lat = "/layers/" + std::to_string(l);
        if (!layer.defaultState.empty() && !layer.FindState(layer.defaultState))
            return {lat + "/defaultState", "no state \"" + layer.defaultState + "\""};
        // Declared per layer, so two layers may each have a state of the same name.
        std::set<std::string> stateNames;
        for (size_t s = 0; s < layer.states.size(); ++s) {
            const auto& state = layer.states[s];
            const std::string sat = lat + "/states/" + std::to_string(s);
            if (!stateNames.insert(state.name).second)
                return {sat + "/name", "state \"" + state.name + "\" appears twice"};
            if (!state.clip.empty() && !FindClip(state.clip))
                return {sat + "/clip", "no clip \"" + state.clip + "\""};
            if (!state.speedParameter.empty()) {
                const auto* p = FindParameter(state.speedParameter);
                if (!p || p->type != AnimatorControllerParameterType::Float)
                    return {sat + "/speedParameter", "no float parameter \"" + state.speedParameter + "\""};
            }
            for (size_t t = 0; t < state.transitions.size(); ++t) {
                // The target is looked up in the whole layer, so a transition may lead to a state
                // listed further down.
                auto problem = CheckTransition(*this, layer, state.transitions[t],
                                               sat + "/transitions/" + std::to_string(t));
                if (!problem.second.empty()) return problem;
            }
        }
        for (size_t t = 0; t < layer.anyStateTransitions.size(); ++t) {
            auto problem = CheckTransition(*this, layer, layer.anyStateTransitions[t],
                                           lat + "/anyStateTransitions/" + std::to_string(t));
            if (!problem.second.empty()) return problem;
        }
    }
    return {};
}

void AnimatorController::Validate() {
    auto [path, message] = Check();
    if (!message.empty())
        throw std::invalid_argument("animator controller " + name + ": " + path + ": " + message);
}

// Follows nested override controllers down to the underlying machine; null when nothing is
// wrapped.
const AnimatorController* AnimatorOverrideController::stateMachine() const {
    return runtimeAnimatorController ? runtimeAnimatorController->stateMachine() : nullptr;
}

// Own overrides win over those of the wrapped controller, so in a chain the outermost replacement
// for a name is used.
const AnimationClip* AnimatorOverrideController::ResolveClip(std::string_view clipName) const {
    for (const auto& o : overrides)
        if (o.original == clipName) return &o.clip;
    return runtimeAnimatorController ? runtimeAnimatorController->ResolveClip(clipName) : nullptr;
}

void AnimatorOverrideController::SetOverride(const std::string& original, AnimationClip clip) {
    // Sorted here because AnimatorController::Check sorts just the controller's own clips, not
    // overrides.
    clip.SortEvents();
    // Replacing an existing entry keeps one per original name; ResolveClip stops at the first
    // match, so an appended duplicate would have no effect.
    for (auto& o : overrides)
        if (o.original == original) {
            o.clip = std::move(clip);
            return;
        }
    overrides.push_back({original, std::move(clip)});
}

void AnimationClip::SortEvents() {
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// The tests ask whether a value is present, not whether it is true, so a bool argument of false or
// an int of 0 is still passed on. Check allows at most one, so the order matters only for
// unchecked events.
Payload AnimationEvent::argument() const {
    if (stringParameter) return Payload(*stringParameter);
    if (floatParameter) return Payload(*floatParameter);
    if (intParameter) return Payload(*intParameter);
    if (boolParameter) return Payload(*boolParameter);
    return Payload();
}

}  // namespace engine

ENGINE_REGISTER(engine::AnimatorController) {}
ENGINE_REGISTER(engine::AnimatorOverrideController) {}
ENGINE_REGISTER(engine::StateMachineBehaviour) {}
