#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace engine {

namespace {

constexpr int kMaxSwitchesPerStep = 8;
constexpr double kTimeEpsilon = 1e-6;

const EnumName<HumanBodyBones> kBoneNames[] = {
#define BONE(n) \
    { HumanBodyBones::n, #n }
    BONE(Hips),
    BONE(LeftUpperLeg),
    BONE(RightUpperLeg),
    BONE(LeftLowerLeg),
    BONE(RightLowerLeg),
    BONE(LeftFoot),
    BONE(RightFoot),
    BONE(Spine),
    BONE(Chest),
    BONE(Neck),
    BONE(Head),
    BONE(LeftShoulder),
    BONE(RightShoulder),
    BONE(LeftUpperArm),
    BONE(RightUpperArm),
    BONE(LeftLowerArm),
    BONE(RightLowerArm),
    BONE(LeftHand),
    BONE(RightHand),
    BONE(LeftToes),
    BONE(RightToes),
    BONE(LeftEye),
    BONE(RightEye),
    BONE(Jaw),
    BONE(LeftThumbProximal),
    BONE(LeftThumbIntermediate),
    BONE(LeftThumbDistal),
    BONE(LeftIndexProximal),
    BONE(LeftIndexIntermediate),
    BONE(LeftIndexDistal),
    BONE(LeftMiddleProximal),
    BONE(LeftMiddleIntermediate),
    BONE(LeftMiddleDistal),
    BONE(LeftRingProximal),
    BONE(LeftRingIntermediate),
    BONE(LeftRingDistal),
    BONE(LeftLittleProximal),
    BONE(LeftLittleIntermediate),
    BONE(LeftLittleDistal),
    BONE(RightThumbProximal),
    BONE(RightThumbIntermediate),
    BONE(RightThumbDistal),
    BONE(RightIndexProximal),
    BONE(RightIndexIntermediate),
    BONE(RightIndexDistal),
    BONE(RightMiddleProximal),
    BONE(RightMiddleIntermediate),
    BONE(RightMiddleDistal),
    BONE(RightRingProximal),
    BONE(RightRingIntermediate),
    BONE(RightRingDistal),
    BONE(RightLittleProximal),
    BONE(RightLittleIntermediate),
    BONE(RightLittleDistal),
    BONE(UpperChest),
    BONE(LastBone),
#undef BONE
};

Transform* FindDescendant(const Transform& root, std::string_view name) {
    std::vector<const Transform*> queue{&root};
    for (size_t i = 0; i < queue.size(); ++i) {
        for (Transform* child : queue[i]->children()) {
            if (child->gameObject().name == name) return child;
            queue.push_back(child);
        }
    }
    return nullptr;
}

}  // namespace

std::span<const EnumName<HumanBodyBones>> EngineEnumNames(HumanBodyBones) {
    return kBoneNames;
}

const char* HumanBoneName(HumanBodyBones bone) {
    for (const auto& entry : kBoneNames)
        if (entry.value == bone) return entry.name;
    return "";
}

bool AnimatorStateInfo::IsName(std::string_view stateName) const {
    if (name.empty()) return false;
    if (stateName == name) return true;
    return stateName.size() == layerName.size() + 1 + name.size() && stateName.starts_with(layerName) &&
           stateName[layerName.size()] == '.' && stateName.ends_with(name);
}

Animator::Animator() = default;
Animator::~Animator() = default;

// ---- lifecycle ---------------------------------------------------------------------------------

void Animator::Awake() {
    EnsureBuilt();
}

void Animator::OnEnable() {
    if (resetOnEnable_) {
        resetOnEnable_ = false;
        Rebind();
    }
    World::Current().Get<AnimatorSystem>().Add(*this);
}

void Animator::OnDisable() {
    if (auto* world = World::TryCurrent())
        if (auto* system = world->Find<AnimatorSystem>()) system->Remove(*this);
    if (!keepAnimatorStateOnDisable) resetOnEnable_ = true;
}

void Animator::OnDestroy() {
    if (auto* world = World::TryCurrent())
        if (auto* system = world->Find<AnimatorSystem>()) system->Remove(*this);
}

// ---- building ----------------------------------------------------------------------------------

void Animator::EnsureBuilt() {
    if (!built_ || builtFor_ != machine()) Build(false, false);
}

void Animator::Build(bool keepParameters, bool keepStates) {
    const AnimatorController* m = machine();
    std::map<std::string, Value, std::less<>> previous;
    if (keepParameters)
        for (const auto& [name, i] : index_) previous.emplace(name, values_[i]);
    values_.clear();
    index_.clear();
    if (m) {
        for (const auto& p : m->parameters) {
            Value v{p.type, p.defaultFloat, p.defaultInt, p.defaultBool};
            if (auto it = previous.find(p.name); it != previous.end() && it->second.type == p.type)
                v = it->second;
            index_.emplace(p.name, values_.size());
            values_.push_back(v);
        }
    }
    if (!(keepStates && m && m == builtFor_ && layers_.size() == m->layers.size())) {
        layers_.clear();
        if (m) {
            layers_.resize(m->layers.size());
            for (size_t l = 0; l < m->layers.size(); ++l) {
                const auto& data = m->layers[l];
                Layer& layer = layers_[l];
                layer.weight = l == 0 ? 1.0f : data.defaultWeight;
                for (const auto& state : data.states)
                    layer.behaviours.push_back(state.behaviours.Instantiate());
                layer.current.state = data.DefaultStateIndex();
                if (layer.current.state >= 0)
                    layer.current.time =
                        State(int(l), layer.current.state).cycleOffset * Length(int(l), layer.current.state);
            }
        }
    }
    builtFor_ = m;
    built_ = true;
}

void Animator::setRuntimeAnimatorController(std::shared_ptr<RuntimeAnimatorController> controller) {
    if (evaluating_ > 0) {
        pendingController_ = std::move(controller);
        return;
    }
    const bool sameMachine = controller && machine() && controller->stateMachine() == machine();
    const bool wasBuilt = built_;
    controller_ = std::move(controller);
    Build(wasBuilt, wasBuilt && sameMachine);
}

void Animator::Rebind() {
    if (evaluating_ > 0) {
        rebindPending_ = true;
        return;
    }
    Build(false, false);
}

std::vector<const AnimationClip*> Animator::animationClips() const {
    return controller_ ? controller_->animationClips() : std::vector<const AnimationClip*>{};
}

// ---- parameters --------------------------------------------------------------------------------

void Animator::WarnOnce(const std::string& key, const std::string& message) const {
    if (warned_[key]) return;
    warned_[key] = true;
    Log::Warning(message, this);
}

Animator::Value* Animator::Find(std::string_view name, AnimatorControllerParameterType type,
                                const char* what) {
    EnsureBuilt();
    auto it = index_.find(name);
    if (it == index_.end()) {
        WarnOnce("parameter:" + std::string(name), "Parameter '" + std::string(name) + "' does not exist.");
        return nullptr;
    }
    Value& v = values_[it->second];
    if (v.type != type) {
        WarnOnce("kind:" + std::string(name), "Parameter '" + std::string(name) + "' is not a " + what + ".");
        return nullptr;
    }
    return &v;
}

const Animator::Value* Animator::FindConst(std::string_view name) const {
    const_cast<Animator*>(this)->EnsureBuilt();
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &values_[it->second];
}

void Animator::SetFloat(std::string_view name, float value) {
    if (Value* v = Find(name, AnimatorControllerParameterType::Float, "float")) v->f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Find(name, AnimatorControllerParameterType::Int, "integer")) v->i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Find(name, AnimatorControllerParameterType::Bool, "bool")) v->b = value;
}
void Animator::SetTrigger(std::string_view name) {
    if (Value* v = Find(name, AnimatorControllerParameterType::Trigger, "trigger")) v->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Find(name, AnimatorControllerParameterType::Trigger, "trigger")) v->b = false;
}

float Animator::GetFloat(std::string_view name) const {
    const Value* v = FindConst(name);
    if (!v) return 0.0f;
    return v->type == AnimatorControllerParameterType::Int ? float(v->i) : v->f;
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = FindConst(name);
    if (!v) return 0;
    return v->type == AnimatorControllerParameterType::Float ? int(v->f) : v->i;
}
bool Animator::GetBool(std::string_view name) const {
    const Value* v = FindConst(name);
    return v && v->b;
}
bool Animator::HasParameter(std::string_view name) const {
    return FindConst(name) != nullptr;
}

std::vector<AnimatorControllerParameter> Animator::parameters() const {
    const AnimatorController* m = machine();
    return m ? m->parameters : std::vector<AnimatorControllerParameter>{};
}

// ---- states ------------------------------------------------------------------------------------

const AnimatorState& Animator::State(int layer, int index) const {
    return machine()->layers[size_t(layer)].states[size_t(index)];
}

const AnimationClip* Animator::ClipOf(int layer, int state) const {
    const AnimatorState& s = State(layer, state);
    return s.clip.empty() ? nullptr : controller_->ResolveClip(s.clip);
}

double Animator::Length(int layer, int state) const {
    const AnimationClip* clip = ClipOf(layer, state);
    return clip ? clip->length : 1.0;
}

double Animator::Rate(int layer, int state) const {
    const AnimatorState& s = State(layer, state);
    double rate = s.speed;
    if (!s.speedParameter.empty()) rate *= GetFloat(s.speedParameter);
    return rate;
}

AnimatorStateInfo Animator::Info(int layer, const Playing& p) const {
    AnimatorStateInfo info;
    info.layerName = machine()->layers[size_t(layer)].name;
    if (p.state < 0) return info;
    const AnimatorState& s = State(layer, p.state);
    const AnimationClip* clip = ClipOf(layer, p.state);
    info.name = s.name;
    info.tag = s.tag;
    info.length = static_cast<float>(Length(layer, p.state));
    info.normalizedTime = info.length > 0 ? static_cast<float>(p.time / info.length) : 1.0f;
    info.speed = s.speed;
    info.speedMultiplier = s.speedParameter.empty() ? 1.0f : GetFloat(s.speedParameter);
    info.loop = clip && clip->loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    const_cast<Animator*>(this)->EnsureBuilt();
    if (layer < 0 || layer >= layerCount())
        throw std::out_of_range("animator " + name + " has no layer " + std::to_string(layer));
    return Info(layer, layers_[size_t(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    const_cast<Animator*>(this)->EnsureBuilt();
    if (layer < 0 || layer >= layerCount())
        throw std::out_of_range("animator " + name + " has no layer " + std::to_string(layer));
    const Layer& l = layers_[size_t(layer)];
    return l.blending ? Info(layer, l.next) : Info(layer, Playing{});
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[size_t(layer)].blending;
}

std::string Animator::GetLayerName(int layer) const {
    const AnimatorController* m = machine();
    if (!m || layer < 0 || layer >= int(m->layers.size()))
        throw std::out_of_range("no layer " + std::to_string(layer));
    return m->layers[size_t(layer)].name;
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    const AnimatorController* m = machine();
    if (!m) return -1;
    for (size_t i = 0; i < m->layers.size(); ++i)
        if (m->layers[i].name == layerName) return int(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) throw std::out_of_range("no layer " + std::to_string(layer));
    return layers_[size_t(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= layerCount()) throw std::out_of_range("no layer " + std::to_string(layer));
    layers_[size_t(layer)].weight = weight;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    CrossFade(state, 0.0f, layer, normalizedTime);
}

void Animator::CrossFade(std::string_view state, float duration, int layer, float normalizedTime) {
    EnsureBuilt();
    if (evaluating_ > 0) {
        pending_.push_back({std::string(state), layer, normalizedTime, duration});
        return;
    }
    const AnimatorController* m = machine();
    if (!m) return;
    // "Layer.State" names the layer too.
    std::string_view stateName = state;
    int wantedLayer = layer;
    if (const auto dot = state.rfind('.'); dot != std::string_view::npos && wantedLayer < 0) {
        const int named = GetLayerIndex(state.substr(0, dot));
        if (named >= 0 && m->layers[size_t(named)].FindState(state.substr(dot + 1))) {
            wantedLayer = named;
            stateName = state.substr(dot + 1);
        }
    }
    for (int l = 0; l < int(m->layers.size()); ++l) {
        if (wantedLayer >= 0 && l != wantedLayer) continue;
        const int index = m->layers[size_t(l)].StateIndex(stateName);
        if (index < 0) continue;
        ++evaluating_;
        Begin(l, index, normalizedTime, duration);
        --evaluating_;
        ApplyPending();
        return;
    }
    WarnOnce("state:" + std::string(state),
             "Animator " + gameObject().name + ": no state \"" + std::string(state) + "\"");
}

void Animator::ApplyPending() {
    if (evaluating_ > 0) return;
    if (pendingController_) {
        auto controller = std::move(*pendingController_);
        pendingController_.reset();
        setRuntimeAnimatorController(std::move(controller));
    }
    if (rebindPending_) {
        rebindPending_ = false;
        Rebind();
    }
    auto pending = std::move(pending_);
    pending_.clear();
    for (const auto& p : pending) CrossFade(p.state, p.duration, p.layer, p.normalizedTime);
}

template <class F>
void Animator::ForBehaviours(int layer, const Playing& p, F&& f) {
    if (p.state < 0 || layers_.size() <= size_t(layer)) return;
    auto& list = layers_[size_t(layer)].behaviours[size_t(p.state)];
    if (list.empty()) return;
    const AnimatorStateInfo info = Info(layer, p);
    std::vector<StateMachineBehaviour*> snapshot;
    for (auto& b : list) snapshot.push_back(b.get());
    for (StateMachineBehaviour* b : snapshot) World::Guard(this, "state behaviour", [&] { f(*b, info); });
}

void Animator::Enter(int layer, const Playing& p) {
    ForBehaviours(layer, p, [&](StateMachineBehaviour& b, const AnimatorStateInfo& info) {
        b.OnStateEnter(*this, info, layer);
    });
}
void Animator::Exit(int layer, const Playing& p) {
    ForBehaviours(layer, p, [&](StateMachineBehaviour& b, const AnimatorStateInfo& info) {
        b.OnStateExit(*this, info, layer);
    });
}
void Animator::UpdateBehaviours(int layer, const Playing& p) {
    ForBehaviours(layer, p, [&](StateMachineBehaviour& b, const AnimatorStateInfo& info) {
        b.OnStateUpdate(*this, info, layer);
    });
}

void Animator::Begin(int layer, int state, float normalizedTime, float duration) {
    Layer& L = layers_[size_t(layer)];
    Playing n;
    n.state = state;
    n.time = double(normalizedTime) * Length(layer, state);
    if (!L.entered) {
        // Nothing has been entered yet: the first step enters this state instead of the default.
        L.current = n;
        return;
    }
    if (L.blending) FinishBlend(layer);
    if (duration <= 0) {
        const Playing old = L.current;
        L.current = n;
        Exit(layer, old);
        Enter(layer, layers_[size_t(layer)].current);
        return;
    }
    L.next = n;
    L.blending = true;
    L.blendDuration = duration;
    L.blendElapsed = 0;
    Enter(layer, L.next);
}

void Animator::FinishBlend(int layer) {
    Layer& L = layers_[size_t(layer)];
    if (!L.blending) return;
    const Playing old = L.current;
    L.current = L.next;
    L.next = Playing{};
    L.blending = false;
    Exit(layer, old);
}

// ---- transitions -------------------------------------------------------------------------------

bool Animator::Holds(const AnimatorStateTransition& t) const {
    for (const auto& c : t.conditions) {
        const Value* v = FindConst(c.parameter);
        if (!v) return false;
        const float number = v->type == AnimatorControllerParameterType::Int ? float(v->i) : v->f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v->b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v->b;
                break;
            case AnimatorConditionMode::Greater:
                ok = number > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = number < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                ok = v->i == int(std::lround(c.threshold));
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v->i != int(std::lround(c.threshold));
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
    for (const auto& c : t.conditions) {
        auto it = index_.find(c.parameter);
        if (it != index_.end() && values_[it->second].type == AnimatorControllerParameterType::Trigger)
            values_[it->second].b = false;
    }
}

// The clip time of the first exit point of `t` after `time`, or infinity.
double Animator::NextCrossing(int layer, const AnimatorStateTransition& t, double time) const {
    const int state = layers_[size_t(layer)].current.state;
    const double length = std::max(Length(layer, state), kTimeEpsilon);
    const AnimationClip* clip = ClipOf(layer, state);
    const double exit = double(t.exitTime) * length;
    if (!(clip && clip->loop) || t.exitTime >= 1.0f) return exit > time + kTimeEpsilon ? exit : INFINITY;
    double k = std::floor((time + kTimeEpsilon - exit) / length) + 1;
    if (k < 0) k = 0;
    return exit + k * length;
}

bool Animator::Crossed(int layer, const AnimatorStateTransition& t, double t0, double t1) const {
    const double c = NextCrossing(layer, t, t0);
    return c <= t1 + kTimeEpsilon;
}

const AnimatorStateTransition* Animator::Choose(int layer, double t0, double t1, bool advanced) const {
    const AnimatorControllerLayer& data = machine()->layers[size_t(layer)];
    const Layer& L = layers_[size_t(layer)];
    auto eligible = [&](const AnimatorStateTransition& t) {
        if (t.hasExitTime && !(advanced && Crossed(layer, t, t0, t1))) return false;
        return Holds(t);
    };
    for (const auto& t : data.anyStateTransitions) {
        if (!t.canTransitionToSelf && data.StateIndex(t.to) == L.current.state) continue;
        if (eligible(t)) return &t;
    }
    for (const auto& t : data.states[size_t(L.current.state)].transitions)
        if (eligible(t)) return &t;
    return nullptr;
}

// ---- stepping ----------------------------------------------------------------------------------

bool Animator::Dispatch(const AnimationEvent& event, const AnimationClip& clip) {
    const Payload argument = event.argument();
    std::optional<Payload> fixed;
    if (!argument.empty()) fixed = argument;
    std::vector<Ref<Component>> receivers;
    for (const auto& c : gameObject().components()) receivers.emplace_back(c.get());
    bool received = false;
    for (const auto& ref : receivers) {
        Component* c = ref.get();
        if (!c || c->IsBeingDestroyed()) continue;
        const OperationInfo* op = EventBase::ResolveOperation(*c, event.function, fixed, false, 0, nullptr);
        bool withArgument = fixed.has_value();
        if (!op && fixed) {
            op = EventBase::ResolveOperation(*c, event.function, std::nullopt, false, 0, nullptr);
            withArgument = false;
        }
        if (!op) continue;
        received = true;
        World::Guard(c, "animation event", [&] {
            if (withArgument)
                op->invoke(*c, std::span<const Payload>(&argument, 1));
            else
                op->invoke(*c, {});
        });
        if (!IsAlive() || IsBeingDestroyed()) return false;
    }
    if (!received)
        WarnOnce("event:" + event.function, "animation event \"" + event.function + "\" of clip \"" +
                                                clip.name + "\" has no receiver on " +
                                                gameObject().ToString());
    return true;
}

bool Animator::Advance(int layer, double dt) {
    struct Due {
        double at;  // seconds into the step
        int order;  // current state first on ties, then event order
        const AnimationEvent* event;
        const AnimationClip* clip;
    };
    std::vector<Due> due;
    Layer& L = layers_[size_t(layer)];
    int order = 0;
    auto collect = [&](Playing& p) {
        if (p.state < 0) return;
        const double rate = Rate(layer, p.state);
        const double t0 = p.time;
        const double t1 = t0 + dt * rate;
        const bool fresh = p.fresh;
        p.time = t1;
        p.fresh = false;
        const AnimationClip* clip = ClipOf(layer, p.state);
        if (!clip || clip->events.empty() || rate <= 0) return;
        const double length = clip->length;
        for (const auto& e : clip->events) {
            const double et = e.time;
            auto consider = [&](double occurrence) {
                // The window is (t0 + eps, t1 + eps]: an event just past a step's end fires with that
                // step and not again with the next, whose start is that same end.
                const bool inside = (occurrence > t0 + kTimeEpsilon || (fresh && occurrence >= t0)) &&
                                    occurrence <= t1 + kTimeEpsilon;
                if (inside) due.push_back({(occurrence - t0) / rate, order++, &e, clip});
            };
            if (clip->loop && length > kTimeEpsilon) {
                const double first = std::max(0.0, std::floor((t0 - et) / length));
                for (double k = first; et + k * length <= t1 + kTimeEpsilon; k += 1)
                    consider(et + k * length);
            } else {
                consider(et);
            }
        }
    };
    collect(L.current);
    if (L.blending) collect(L.next);
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.at < b.at || (a.at == b.at && a.order < b.order);
    });
    for (const Due& d : due)
        if (!Dispatch(*d.event, *d.clip)) return false;
    return true;
}

void Animator::StepLayer(int layer, double dt) {
    if (layers_[size_t(layer)].current.state < 0) return;
    if (!layers_[size_t(layer)].entered) {
        layers_[size_t(layer)].entered = true;
        Enter(layer, layers_[size_t(layer)].current);
    }
    double remaining = dt;
    double t0 = 0, t1 = 0;
    bool advanced = false;
    int switches = 0;
    for (int guard = 0; guard < 64; ++guard) {
        Layer& L = layers_[size_t(layer)];
        if (!L.blending && switches < kMaxSwitchesPerStep) {
            if (const AnimatorStateTransition* t = Choose(layer, t0, t1, advanced)) {
                ConsumeTriggers(*t);
                const int to = machine()->layers[size_t(layer)].StateIndex(t->to);
                // The part of the step past the exit point belongs to the new state.
                Begin(layer, to, t->offset, t->duration);
                ++switches;
                advanced = false;
                continue;
            }
        }
        if (remaining <= 0) break;
        double step = remaining;
        const double rate = Rate(layer, L.current.state);
        if (!L.blending && rate > 0) {
            const AnimatorControllerLayer& data = machine()->layers[size_t(layer)];
            auto limit = [&](const AnimatorStateTransition& t) {
                if (!t.hasExitTime) return;
                const double c = NextCrossing(layer, t, L.current.time);
                if (std::isfinite(c)) step = std::min(step, (c - L.current.time) / rate);
            };
            for (const auto& t : data.anyStateTransitions) limit(t);
            for (const auto& t : data.states[size_t(L.current.state)].transitions) limit(t);
        }
        if (L.blending) step = std::min(step, double(L.blendDuration - L.blendElapsed));
        step = std::max(step, 0.0);
        t0 = L.current.time;
        if (!Advance(layer, step)) return;
        Layer& after = layers_[size_t(layer)];
        t1 = after.current.time;
        advanced = true;
        remaining -= step;
        if (after.blending) {
            after.blendElapsed += float(step);
            if (after.blendElapsed >= after.blendDuration - 1e-6f) {
                FinishBlend(layer);
                advanced = false;  // t0 and t1 measured the state that was left
            }
        }
        if (!IsAlive()) return;
    }
    const Layer& L = layers_[size_t(layer)];
    const Playing current = L.current;
    const Playing next = L.next;
    const bool blending = L.blending;
    UpdateBehaviours(layer, current);
    if (blending) UpdateBehaviours(layer, next);
}

void Animator::Evaluate(float deltaTime) {
    EnsureBuilt();
    if (!machine()) return;
    ++evaluating_;
    const double dt = double(deltaTime) * speed;
    for (int l = 0; l < layerCount(); ++l) {
        StepLayer(l, dt);
        if (!IsAlive() || IsBeingDestroyed()) {
            --evaluating_;
            return;
        }
    }
    --evaluating_;
    ApplyCurves();
    ApplyPending();
    for (AnimatorMoveReceiver* receiver : GetComponents<AnimatorMoveReceiver>()) {
        auto* component = dynamic_cast<Component*>(receiver);
        World::Guard(component, "OnAnimatorMove", [&] { receiver->OnAnimatorMove(); });
        if (!IsAlive()) return;
    }
    onAnimatorMove.Invoke();
}

// ---- clip curves -------------------------------------------------------------------------------

Transform* Animator::CurveNode(const AnimationClip& clip, const ClipCurve& curve) {
    if (curve.path.empty()) return &transform();
    if (auto it = curveNodes_.find(curve.path); it != curveNodes_.end() && it->second)
        return it->second.get();
    Transform* found = transform().Find(curve.path);
    if (found)
        curveNodes_[curve.path] = found;
    else
        WarnOnce("curve:" + clip.name + ":" + curve.path, "clip \"" + clip.name + "\" has a curve for \"" +
                                                              curve.path + "\", which names no node below " +
                                                              gameObject().ToString());
    return found;
}

void Animator::ApplyCurves() {
    struct Pose {
        Transform* node;
        ClipProperty property;
        Vector3 value;
    };
    auto sample = [&](int layer, const Playing& p, std::vector<Pose>& out) {
        if (p.state < 0) return;
        const AnimationClip* clip = ClipOf(layer, p.state);
        if (!clip || clip->curves.empty()) return;
        const double length = clip->length;
        double t = p.time;
        if (clip->loop && length > kTimeEpsilon)
            t = std::fmod(t, length);
        else
            t = std::clamp(t, 0.0, length);
        for (const ClipCurve& c : clip->curves) {
            Transform* node = CurveNode(*clip, c);
            if (!node) continue;
            Vector3 v =
                c.property == ClipProperty::LocalPosition ? node->localPosition() : node->localEulerAngles();
            if (c.x) v.x = c.x->Evaluate(float(t));
            if (c.y) v.y = c.y->Evaluate(float(t));
            if (c.z) v.z = c.z->Evaluate(float(t));
            out.push_back({node, c.property, v});
        }
    };
    auto apply = [](const Pose& pose) {
        if (pose.property == ClipProperty::LocalPosition)
            pose.node->setLocalPosition(pose.value);
        else
            pose.node->setLocalEulerAngles(pose.value);
    };
    for (int l = 0; l < layerCount(); ++l) {
        const Layer& L = layers_[size_t(l)];
        std::vector<Pose> current, next;
        sample(l, L.current, current);
        if (L.blending) sample(l, L.next, next);
        if (current.empty() && next.empty()) continue;
        const float w =
            L.blending && L.blendDuration > 0 ? std::clamp(L.blendElapsed / L.blendDuration, 0.f, 1.f) : 0.f;
        // A node only one side moves blends from (or towards) the pose it already has.
        for (Pose& pose : current) {
            auto it = std::find_if(next.begin(), next.end(), [&](const Pose& n) {
                return n.node == pose.node && n.property == pose.property;
            });
            if (it != next.end()) {
                pose.value = pose.value + (it->value - pose.value) * w;
                next.erase(it);
            } else if (L.blending) {
                const Vector3 own = pose.property == ClipProperty::LocalPosition
                                        ? pose.node->localPosition()
                                        : pose.node->localEulerAngles();
                pose.value = pose.value + (own - pose.value) * w;
            }
            apply(pose);
        }
        for (Pose& pose : next) {
            const Vector3 own = pose.property == ClipProperty::LocalPosition ? pose.node->localPosition()
                                                                             : pose.node->localEulerAngles();
            pose.value = own + (pose.value - own) * w;
            apply(pose);
        }
    }
}

// ---- rig ---------------------------------------------------------------------------------------

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    const std::string boneName = HumanBoneName(bone);
    if (boneName.empty() || bone == HumanBodyBones::LastBone) return nullptr;
    if (auto it = boneCache_.find(boneName); it != boneCache_.end() && it->second) return it->second.get();
    Transform* found = nullptr;
    if (auto it = humanBones.find(boneName); it != humanBones.end())
        found = transform().Find(it->second);
    else
        found = FindDescendant(transform(), boneName);
    if (found) boneCache_[boneName] = found;
    return found;
}

// ---- the animation step ------------------------------------------------------------------------

void AnimatorSystem::Add(Animator& animator) {
    for (const auto& a : animators_)
        if (a.get() == &animator) return;
    animators_.emplace_back(animator);
}

void AnimatorSystem::Remove(Animator& animator) {
    for (auto& a : animators_)
        if (a.get() == &animator) {
            a = nullptr;
            dirty_ = true;
        }
}

void AnimatorSystem::Animate() {
    // Animators enabled during the step wait for the next frame.
    const size_t count = animators_.size();
    for (size_t i = 0; i < count; ++i) {
        Animator* a = animators_[i].get();
        if (!a || !a->IsActiveAndEnabled()) continue;
        const float dt =
            a->updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        World::Guard(a, "animator", [&] { a->Evaluate(dt); });
    }
    if (dirty_ || animators_.size() != count) {
        std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
        dirty_ = false;
    }
}

}  // namespace engine

ENGINE_REGISTER(engine::Animator) {
    type.Op("SetTrigger", [](engine::Animator& a, std::string name) { a.SetTrigger(name); });
    type.Op("ResetTrigger", [](engine::Animator& a, std::string name) { a.ResetTrigger(name); });
    type.Op("Play", [](engine::Animator& a, std::string state) { a.Play(state); });
    type.Op("Rebind", &engine::Animator::Rebind);
}
