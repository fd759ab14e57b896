/*
 * Runs a particle effect as a timed state machine without simulating particles. Play starts an
 * optional delay and then the emission cycle; when that ends or Stop is called, the state becomes
 * Dying until the last lifetime has run out, and Finish then applies the stop action. Update
 * advances these timers, while the control calls can act on one system or its whole subtree
 * through ForTree.
 */
#include "engine/render/effects.h"

#include <algorithm>
#include <cmath>

#include "engine/data/registry.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"

namespace engine {

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    if (!withChildren) return f(*this);
    for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);
}

// Bypasses Finish, so disabling the component does not itself trigger the stop action.
void ParticleSystem::OnDisable() {
    state_ = State::Stopped;
    emitting_ = false;
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        // Resumes the state Pause saved, with its timers untouched, so an effect paused while
        // dying goes on dying instead of starting again.
        if (p.state_ == State::Paused) {
            p.state_ = p.pausedFrom_;
            return;
        }
        if (p.state_ == State::Playing) return;
        p.state_ = State::Playing;
        p.emitting_ = true;
        p.time_ = 0;
        p.delayLeft_ = p.startDelay;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForTree(withChildren, [behavior](ParticleSystem& p) {
        if (p.state_ == State::Stopped) return;
        p.emitting_ = false;
        // Without a lifetime there are no particles to wait for, so the effect finishes at once.
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear || p.startLifetime <= 0) {
            p.Finish();
        } else if (p.state_ != State::Dying) {
            p.state_ = State::Dying;
            p.dyingLeft_ = p.startLifetime;
        }
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (p.state_ == State::Playing || p.state_ == State::Dying) {
            p.pausedFrom_ = p.state_;
            p.state_ = State::Paused;
        }
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (p.state_ == State::Dying) p.Finish();
    });
}

// The state is reset before the stop action runs, so an onStopped handler sees a stopped system
// and can call Play on it.
void ParticleSystem::Finish() {
    state_ = State::Stopped;
    emitting_ = false;
    time_ = 0;
    switch (stopAction) {
        case ParticleSystemStopAction::None:
            break;
        case ParticleSystemStopAction::Disable:
            gameObject().SetActive(false);
            break;
        case ParticleSystemStopAction::Destroy:
            engine::Destroy(gameObject());
            break;
        case ParticleSystemStopAction::Callback:
            onStopped.Invoke();
            break;
    }
}

void ParticleSystem::Update() {
    if (state_ == State::Stopped || state_ == State::Paused) return;
    float dt = (useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * simulationSpeed;
    if (state_ == State::Playing) {
        if (delayLeft_ > 0) {
            // The part of the step beyond the delay goes into emission: 0.1 s left and a 0.3 s
            // step give 0.2 s. The max keeps the remainder from going negative.
            if (Time::Reached(dt, delayLeft_)) {
                dt = std::max(0.0f, dt - delayLeft_);
                delayLeft_ = 0;
            } else {
                delayLeft_ -= dt;
                dt = 0;
            }
        }
        time_ += dt;
        if (time_ < duration) return;
        // Keeps the overshoot, so loops do not drift: a time of 5.2 with duration 5 becomes 0.2.
        // The duration check avoids fmod by zero.
        if (loop && duration > 0) {
            time_ = std::fmod(time_, duration);
            return;
        }
        // The last emission ended; the particles it made live on for their lifetime.
        const float over = time_ - duration;
        time_ = duration;
        emitting_ = false;
        state_ = State::Dying;
        dyingLeft_ = startLifetime;
        // The overshoot already counts against the lifetime: reaching 5.2 of 5 s with a 5 s
        // lifetime leaves 4.8 s.
        dt = over;
    }
    dyingLeft_ -= dt;
    if (dyingLeft_ <= 0) Finish();
}

}  // namespace engine

ENGINE_REGISTER(engine::ParticleSystem) {
    type.Op("Play", [](engine::ParticleSystem& p) { p.Play(); });
    type.Op("Stop", [](engine::ParticleSystem& p) { p.Stop(); });
    type.Op("Pause", [](engine::ParticleSystem& p) { p.Pause(); });
    type.Op("Clear", [](engine::ParticleSystem& p) { p.Clear(); });
}
ENGINE_REGISTER(engine::SwingBone) {
    type.Op("ResetBones", &engine::SwingBone::ResetBones);
}
