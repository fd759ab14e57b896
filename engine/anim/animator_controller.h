#pragma once
// Animation controllers: data assets (content/Resources/<path>.json, "type": "AnimatorController")
// holding parameters, clips and layers of states with transitions. An override set
// ("type": "AnimatorOverrideController") reuses a controller with some clips replaced.
//
//   {"type": "AnimatorController",
//    "parameters": [{"name": "Hit", "type": "Trigger"}, {"name": "HitSpeed", "type": "Float", "defaultFloat":
//    1}], "clips": [{"name": "Idle", "length": 1, "loop": true},
//              {"name": "Strike", "length": 0.8, "events": [{"time": 0.4, "function": "InvokeEvent",
//              "stringParameter": "Hit"}]}],
//    "layers": [{"name": "Base Layer", "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "Idle"},
//                           {"name": "Strike", "clip": "Strike", "speedParameter": "HitSpeed",
//                            "behaviours": [{"type": "StateBehaviourEvent"}],
//                            "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 1}]}],
//                "anyStateTransitions": [{"to": "Strike", "conditions": [{"parameter": "Hit", "mode":
//                "If"}]}]}]}
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/data/fields.h"
#include "engine/data/registry.h"

namespace engine {

class StateMachineBehaviour;

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
ENGINE_ENUM_NAMES(AnimatorControllerParameterType, {AnimatorControllerParameterType::Float, "Float"},
                  {AnimatorControllerParameterType::Int, "Int"},
                  {AnimatorControllerParameterType::Bool, "Bool"},
                  {AnimatorControllerParameterType::Trigger, "Trigger"})

struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("type", type);
        v("defaultFloat", defaultFloat);
        v("defaultInt", defaultInt);
        v("defaultBool", defaultBool);
    }
};

enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
ENGINE_ENUM_NAMES(AnimatorConditionMode, {AnimatorConditionMode::If, "If"},
                  {AnimatorConditionMode::IfNot, "IfNot"}, {AnimatorConditionMode::Greater, "Greater"},
                  {AnimatorConditionMode::Less, "Less"}, {AnimatorConditionMode::Equals, "Equals"},
                  {AnimatorConditionMode::NotEqual, "NotEqual"})

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("parameter", parameter);
        v("mode", mode);
        v("threshold", threshold);
    }
};

struct AnimatorStateTransition {
    std::string to;                             // destination state of the same layer
    std::vector<AnimatorCondition> conditions;  // all must hold
    // With an exit time the transition is taken when the state's normalised time reaches
    // exitTime (every loop when exitTime is below 1) and the conditions hold at that moment.
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f;             // seconds of blending, during which both states play
    float offset = 0.0f;               // normalised start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only

    template <class V>
    void Fields(V& v) {
        v("to", to);
        v("conditions", conditions);
        v("hasExitTime", hasExitTime);
        v("exitTime", exitTime);
        v("duration", duration);
        v("offset", offset);
        v("canTransitionToSelf", canTransitionToSelf);
    }
};

// The state behaviours listed on a state, kept as their documents so that every animator builds
// its own instances. Checked when the controller loads.
class StateBehaviourList {
  public:
    struct Entry {
        const TypeInfo* type = nullptr;
        Json document;
        std::string file;  // for errors when an animator builds it
        std::string path;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    // Adds a behaviour type by its registered name (controllers built in code).
    void Add(const std::string& typeName, Json fields = Json::object());
    // New instances, in list order.
    std::vector<std::unique_ptr<StateMachineBehaviour>> Instantiate() const;

  private:
    friend struct ValueIO<StateBehaviourList>;
    std::vector<Entry> entries_;
};

template <>
struct ValueIO<StateBehaviourList> {
    static void Read(const Json& j, StateBehaviourList& out, const std::string& path, LoadContext& ctx);
    static void Write(Json& j, const StateBehaviourList& in, SaveContext& ctx);
};

struct AnimatorState {
    std::string name;
    std::string clip;  // a clip of the controller; none plays for 1 second
    std::string tag;
    float speed = 1.0f;
    std::string speedParameter;  // a float parameter multiplying the speed, if set
    float cycleOffset = 0.0f;
    StateBehaviourList behaviours;
    std::vector<AnimatorStateTransition> transitions;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("clip", clip);
        v("tag", tag);
        v("speed", speed);
        v("speedParameter", speedParameter);
        v("cycleOffset", cycleOffset);
        v("behaviours", behaviours);
        v("transitions", transitions);
    }
};

struct AnimatorControllerLayer {
    std::string name = "Base Layer";
    std::string defaultState;  // the first state when empty
    float defaultWeight = 1.0f;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> anyStateTransitions;

    const AnimatorState* FindState(std::string_view stateName) const;
    int StateIndex(std::string_view stateName) const;  // -1 when absent
    int DefaultStateIndex() const;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("defaultState", defaultState);
        v("defaultWeight", defaultWeight);
        v("states", states);
        v("anyStateTransitions", anyStateTransitions);
    }
};

class AnimatorController;

// What an animator plays: a controller, or an override set of one.
class RuntimeAnimatorController : public Asset {
  public:
    // The controller whose parameters and states are used.
    virtual const AnimatorController* stateMachine() const = 0;
    // The clip played for a clip name of the state machine (an override's replacement, if any).
    virtual const AnimationClip* ResolveClip(std::string_view clipName) const = 0;
    // The clips in the controller's order, replacements in place of the clips they replace.
    std::vector<const AnimationClip*> animationClips() const;
};

class AnimatorController : public RuntimeAnimatorController {
  public:
    std::vector<AnimatorControllerParameter> parameters;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorControllerLayer> layers;

    const AnimatorController* stateMachine() const override { return this; }
    const AnimationClip* ResolveClip(std::string_view clipName) const override { return FindClip(clipName); }
    const AnimationClip* FindClip(std::string_view clipName) const;
    const AnimatorControllerParameter* FindParameter(std::string_view parameterName) const;

    // Sorts the clips' events and checks the references between parts (parameters named by
    // conditions, clips named by states, destination states). Returns the first problem as
    // (json path, message), or an empty path and message when it is sound. Controllers built in
    // code call it through Validate().
    std::pair<std::string, std::string> Check();
    // Throws std::invalid_argument with the problem found by Check.
    void Validate();

    template <class V>
    void Fields(V& v) {
        v("parameters", parameters);
        v("clips", clips);
        v("layers", layers);
        if constexpr (V::isReading) {
            auto [path, message] = Check();
            if (!message.empty()) v.context().Fail(v.path() + path, message);
        }
    }
};

class AnimatorOverrideController : public RuntimeAnimatorController {
  public:
    struct ClipOverride {
        std::string original;  // a clip name of the controller
        AnimationClip clip;

        template <class V>
        void Fields(V& v) {
            v("original", original);
            v("clip", clip);
        }
    };

    std::shared_ptr<RuntimeAnimatorController> runtimeAnimatorController;  // "controller" in documents
    std::vector<ClipOverride> overrides;

    const AnimatorController* stateMachine() const override;
    const AnimationClip* ResolveClip(std::string_view clipName) const override;
    // Replaces (or adds the replacement of) the clip named `original`.
    void SetOverride(const std::string& original, AnimationClip clip);

    template <class V>
    void Fields(V& v) {
        v("controller", runtimeAnimatorController);
        v("overrides", overrides);
        if constexpr (V::isReading)
            for (auto& o : overrides) o.clip.SortEvents();
    }
};

}  // namespace engine
