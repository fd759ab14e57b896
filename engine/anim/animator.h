#pragma once
// Module anim: animators and tweens; builds on scene, time, data, math and core.
// Animator: plays a controller on a figure. Parameters steer the transitions between states;
// clips have a length and events that call named operations on the components of the
// animator's object. Runs in the frame's animation step (after tweens), with scaled time unless
// updateMode says otherwise.
//
// Events: every event whose moment was passed during a frame fires, in time order within a
// layer, also when a frame spans several events, a loop of the clip or a transition (the part
// of the step before the transition plays the old state, the rest the new one). During a
// blend (a transition with a duration) both states play and both fire.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/data/event.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

// The bones of a humanoid figure.
enum class HumanBodyBones {
    Hips = 0,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    Spine,
    Chest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftToes,
    RightToes,
    LeftEye,
    RightEye,
    Jaw,
    LeftThumbProximal,
    LeftThumbIntermediate,
    LeftThumbDistal,
    LeftIndexProximal,
    LeftIndexIntermediate,
    LeftIndexDistal,
    LeftMiddleProximal,
    LeftMiddleIntermediate,
    LeftMiddleDistal,
    LeftRingProximal,
    LeftRingIntermediate,
    LeftRingDistal,
    LeftLittleProximal,
    LeftLittleIntermediate,
    LeftLittleDistal,
    RightThumbProximal,
    RightThumbIntermediate,
    RightThumbDistal,
    RightIndexProximal,
    RightIndexIntermediate,
    RightIndexDistal,
    RightMiddleProximal,
    RightMiddleIntermediate,
    RightMiddleDistal,
    RightRingProximal,
    RightRingIntermediate,
    RightRingDistal,
    RightLittleProximal,
    RightLittleIntermediate,
    RightLittleDistal,
    UpperChest,
    LastBone
};
// The bone's name as used in documents and as the default child node name ("RightHand").
const char* HumanBoneName(HumanBodyBones bone);
std::span<const EnumName<HumanBodyBones>> EngineEnumNames(HumanBodyBones);

enum class AnimatorUpdateMode { Normal = 0, UnscaledTime = 2 };
ENGINE_ENUM_NAMES(AnimatorUpdateMode, {AnimatorUpdateMode::Normal, "Normal"},
                  {AnimatorUpdateMode::UnscaledTime, "UnscaledTime"})

struct AnimatorStateInfo {
    std::string name;  // empty when the layer plays nothing
    std::string tag;
    float normalizedTime = 0.0f;   // loops count in the integer part
    float length = 0.0f;           // seconds of the clip
    float speed = 1.0f;            // the state's speed
    float speedMultiplier = 1.0f;  // the value of its speed parameter
    bool loop = false;

    bool IsName(std::string_view stateName) const;  // "Strike" or "Base Layer.Strike"
    bool IsTag(std::string_view stateTag) const { return tag == stateTag; }
    std::string layerName;
};

// A component that wants a call each time the animator of its object has been updated.
class AnimatorMoveReceiver {
  public:
    virtual ~AnimatorMoveReceiver() = default;
    virtual void OnAnimatorMove() = 0;
};

class Animator : public Behaviour {
  public:
    Animator();
    ~Animator() override;

    // ---- controller -----------------------------------------------------------------------------
    const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const {
        return controller_;
    }
    // Switching keeps the values of parameters that the new controller also has and, when the
    // state machine stays the same (an override set of the same controller), the states playing.
    void setRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller);
    // The clips of the controller in order, an override set's replacements in place of the clips
    // they replace; empty without a controller.
    std::vector<const AnimationClip*> animationClips() const;

    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    // Without it, disabling the animator (or its object) resets parameters and states.
    bool keepAnimatorStateOnDisable = false;
    // Bone name -> path of the child node below this object ("Armature/Hips/Spine"). Bones not
    // listed are looked up as a descendant of the bone's own name.
    std::map<std::string, std::string> humanBones;

    // ---- parameters -----------------------------------------------------------------------------
    // Unknown names (or a parameter of another kind) log a warning once per name and do nothing;
    // getters then read 0 / false.
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;  // also reads triggers
    bool HasParameter(std::string_view name) const;
    int parameterCount() const { return static_cast<int>(values_.size()); }
    std::vector<AnimatorControllerParameter> parameters() const;

    // ---- states ---------------------------------------------------------------------------------
    // Plays `state` from `normalizedTime` at once (layer -1: the first layer that has it). An
    // unknown state logs a warning.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
    // Blends into `state` over `duration` seconds.
    void CrossFade(std::string_view state, float duration, int layer = -1, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;  // empty name when not blending
    bool IsInTransition(int layer) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view layerName) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Back to the controller's defaults: parameter values, default states, fresh state behaviours.
    void Rebind();
    // Advances by `deltaTime` seconds (before `speed`). The animation step calls it once a frame
    // for every active animator; tools and tests may call it directly.
    void Evaluate(float deltaTime);

    // ---- state behaviours ----------------------------------------------------------------------
    // This animator's own instance of the first behaviour of type T on any state.
    template <class T>
    T* GetBehaviour() const {
        for (const auto& layer : layers_)
            for (const auto& state : layer.behaviours)
                for (const auto& b : state)
                    if (T* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehaviours() const {
        std::vector<T*> out;
        for (const auto& layer : layers_)
            for (const auto& state : layer.behaviours)
                for (const auto& b : state)
                    if (T* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }

    // ---- rig ------------------------------------------------------------------------------------
    // The node of a humanoid bone, or nullptr when the figure has none.
    Transform* GetBoneTransform(HumanBodyBones bone) const;

    // Called after each update of this animator (code listeners), after the OnAnimatorMove of
    // AnimatorMoveReceiver components on the object.
    Event<> onAnimatorMove;

    template <class V>
    void Fields(V& v) {
        v("controller", controller_);
        v("speed", speed);
        v("updateMode", updateMode);
        v("keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
        v("humanBones", humanBones);
        if constexpr (V::isReading) built_ = false;
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Playing {
        int state = -1;
        double time = 0;    // seconds into the clip (beyond its length when not looping)
        bool fresh = true;  // no step yet: events at the very start time fire
    };
    struct Layer {
        Playing current;
        Playing next;
        bool blending = false;
        float blendDuration = 0;
        float blendElapsed = 0;
        bool entered = false;  // OnStateEnter of the default state delivered
        float weight = 1;
        std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
    };
    struct Value {
        AnimatorControllerParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Pending {
        std::string state;
        int layer;
        float normalizedTime;
        float duration;
    };

    const AnimatorController* machine() const { return controller_ ? controller_->stateMachine() : nullptr; }
    void EnsureBuilt();
    void Build(bool keepParameters, bool keepStates);
    Value* Find(std::string_view name, AnimatorControllerParameterType type, const char* what);
    const Value* FindConst(std::string_view name) const;
    bool Holds(const AnimatorStateTransition& t) const;
    void ConsumeTriggers(const AnimatorStateTransition& t);
    const AnimatorState& State(int layer, int index) const;
    double Rate(int layer, int state) const;
    double Length(int layer, int state) const;
    const AnimationClip* ClipOf(int layer, int state) const;
    AnimatorStateInfo Info(int layer, const Playing& p) const;
    void StepLayer(int layer, double dt);
    const AnimatorStateTransition* Choose(int layer, double t0, double t1, bool advanced) const;
    bool Crossed(int layer, const AnimatorStateTransition& t, double t0, double t1) const;
    double NextCrossing(int layer, const AnimatorStateTransition& t, double time) const;
    bool Advance(int layer, double dt);
    void Begin(int layer, int state, float normalizedTime, float duration);
    void FinishBlend(int layer);
    void Enter(int layer, const Playing& p);
    void Exit(int layer, const Playing& p);
    void UpdateBehaviours(int layer, const Playing& p);
    // False when the animator was destroyed by a handler.
    bool Dispatch(const AnimationEvent& event, const AnimationClip& clip);
    void ApplyPending();
    void WarnOnce(const std::string& key, const std::string& message) const;
    // Poses the nodes the playing clips' curves name, blending a crossfade by its weight.
    void ApplyCurves();
    Transform* CurveNode(const AnimationClip& clip, const ClipCurve& curve);
    template <class F>
    void ForBehaviours(int layer, const Playing& p, F&& f);

    std::shared_ptr<RuntimeAnimatorController> controller_;
    const AnimatorController* builtFor_ = nullptr;
    bool built_ = false;
    std::vector<Value> values_;
    std::map<std::string, size_t, std::less<>> index_;
    std::vector<Layer> layers_;
    int evaluating_ = 0;
    std::vector<Pending> pending_;
    bool resetOnEnable_ = false;
    bool rebindPending_ = false;
    std::optional<std::shared_ptr<RuntimeAnimatorController>> pendingController_;
    mutable std::map<std::string, bool> warned_;
    mutable std::map<std::string, Ref<Transform>, std::less<>> boneCache_;
    std::map<std::string, Ref<Transform>, std::less<>> curveNodes_;
};

// The animation step for animators; tweens run before it.
class AnimatorSystem : public Subsystem {
  public:
    int Order() const override { return 200; }
    void Animate() override;
    void Add(Animator& animator);
    void Remove(Animator& animator);

  private:
    std::vector<Ref<Animator>> animators_;
    bool dirty_ = false;
};

}  // namespace engine
