#pragma once
// Stand-ins for the visual effect packages: a particle effect with the timing the game relies
// on (play, stop, duration, a stop action when the last particle is gone) and bone physics
// (hair, cloth) with its switches. Neither simulates anything headless.
#include "engine/data/event.h"
#include "engine/scene/game_object.h"

namespace engine {

enum class ParticleSystemStopAction { None, Disable, Destroy, Callback };
ENGINE_ENUM_NAMES(ParticleSystemStopAction, {ParticleSystemStopAction::None, "None"},
                  {ParticleSystemStopAction::Disable, "Disable"},
                  {ParticleSystemStopAction::Destroy, "Destroy"},
                  {ParticleSystemStopAction::Callback, "Callback"})
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

// Emits for `duration` seconds (again and again when looping); particles live `startLifetime`
// seconds, so a stopped effect stays alive that long after its last emission. When the last
// particle is gone the stop action runs: Disable deactivates the object, Destroy destroys it,
// Callback invokes onStopped.
class ParticleSystem : public Behaviour {
  public:
    float duration = 5.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
    Event<> onStopped;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);

    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsEmitting() const { return state_ == State::Playing && emitting_; }
    bool IsPaused() const { return state_ == State::Paused; }
    bool IsStopped() const { return state_ == State::Stopped; }
    // Playing, or stopped with particles still alive.
    bool IsAlive() const {
        return state_ == State::Playing || state_ == State::Paused || state_ == State::Dying;
    }
    // Seconds into the current emission cycle.
    float time() const { return time_; }

    template <class V>
    void Fields(V& v) {
        v("duration", duration);
        v("loop", loop);
        v("playOnAwake", playOnAwake);
        v("startDelay", startDelay);
        v("startLifetime", startLifetime);
        v("simulationSpeed", simulationSpeed);
        v("useUnscaledTime", useUnscaledTime);
        v("stopAction", stopAction);
        v("onStopped", onStopped);
    }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    enum class State { Stopped, Playing, Paused, Dying };
    template <class F>
    void ForTree(bool withChildren, F&& f);
    void Finish();

    State state_ = State::Stopped;
    State pausedFrom_ = State::Stopped;
    bool emitting_ = false;
    float time_ = 0;  // within the emission cycle
    float delayLeft_ = 0;
    float dyingLeft_ = 0;  // lifetime left of the last particles
};

// Bone physics over the chain below `root`. Headless it only keeps its switches; disabling it
// puts the bones back into their rest pose (counted in resetCount).
class SwingBone : public Behaviour {
  public:
    Ref<Transform> root;
    float damping = 0.1f;
    float elasticity = 0.1f;
    float stiffness = 0.1f;
    float inert = 0.0f;
    float radius = 0.0f;
    float updateRate = 60.0f;

    void SetWeight(float w) { weight_ = Clamp01(w); }
    float GetWeight() const { return weight_; }
    void ResetBones() { ++resetCount_; }
    int resetCount() const { return resetCount_; }

    template <class V>
    void Fields(V& v) {
        v("root", root);
        v("damping", damping);
        v("elasticity", elasticity);
        v("stiffness", stiffness);
        v("inert", inert);
        v("radius", radius);
        v("updateRate", updateRate);
    }

    void OnDisable() override { ResetBones(); }

  private:
    float weight_ = 1.0f;
    int resetCount_ = 0;
};

}  // namespace engine
