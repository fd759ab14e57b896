/*
 * Runs tweens: values, node offsets and whole timelines that change over time. The factory
 * functions build a core, register it with TweenSystem and return a handle that shares ownership
 * of it. On each step Animate calls Update, which uses up the delay, and GotoTime then walks
 * through the loops and calls the virtual Render. Value tweens write through a setter, while
 * shakes and punches write through a channel shared by the tweens of one node property. A sequence
 * takes its children out of the system's lists and drives them from its own playhead.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "engine/scene/transform.h"
#include "engine/time/random.h"
#include "engine/time/time.h"

namespace engine {

namespace detail {

// The clock, settings and callbacks common to all tweens. Subclasses supply what is shown through
// Startup, Render, BeginLoop and Killed, and leave loop counting and completion to this class.
class TweenCore {
  public:
    virtual ~TweenCore() = default;

    float duration = 0;
    float delay = 0;
    // Negative for endless, otherwise at least 1 once SetLoops has stored it.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    // Takes precedence over `ease` while set.
    std::optional<AnimationCurve> curve;
    bool unscaled = false;
    bool autoKill = true;
    bool relative = false;
    bool from = false;
    Ref<Object> target;
    // Tells a tween that never had a target from one whose target has gone, since the reference is
    // empty in both cases.
    bool hasTarget = false;
    std::string id;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // Final: nothing sets it back, so a killed tween cannot be restarted.
    bool killed = false;
    // Stays set through Restart, so the start values are captured once.
    bool started = false;
    bool complete = false;
    bool playing = true;
    bool delayDone = false;
    float delayElapsed = 0;
    double elapsed = 0;  // past the delay, loops included
    // The index of the loop being played while running, and the full loop count once finished.
    int completedLoops = 0;
    // The sequence driving this tween, if any. A child does not kill itself on completion and is
    // passed over by the bulk kills.
    SequenceCore* parent = nullptr;

    bool TargetGone() const { return hasTarget && !target; }
    // In double, so that long runs of loops keep their precision. Endless tweens give infinity,
    // which GotoTime and Seek use as an upper bound that never bites.
    double FullDuration() const {
        return loops < 0 ? std::numeric_limits<double>::infinity() : double(duration) * std::max(loops, 1);
    }
    float Eased(float t) const { return curve ? curve->Evaluate(t) : EaseValue(ease, t); }
    // Progress within a loop, played backwards on odd yoyo loops, eased.
    float Progress(int loop, double position) const {
        // A tween without length counts as being at its end. A yoyo is reversed before easing, so
        // the way back retraces the same curve: duration 2, loop 1, position 0.5 gives 0.25, then
        // 0.75, then the ease.
        float t = duration > 0 ? float(position / duration) : 1.0f;
        if (loopType == LoopType::Yoyo && loop % 2 == 1) t = 1.0f - t;
        return Eased(t);
    }

    // The guard's result is ignored here, unlike in TweenSystem::Animate, so a callback that
    // throws does not drop the tween.
    void Call(const std::function<void()>& f) {
        if (f) World::Guard(target.get(), "tween callback", f);
    }

    // Captures start values when the tween first plays.
    virtual void Startup() {}
    // Shows the tween at `position` seconds into loop `loop`.
    virtual void Render(int loop, double position) = 0;
    // A new loop of a restarting sequence puts its tweens back.
    virtual void BeginLoop() {}
    // Runs once, from KillNow, before the onKill callback.
    virtual void Killed() {}

    // The flag is set before Startup, so a nested call cannot capture the start values twice. A
    // tween first started by Seek never gets its onStart, because later calls return at once.
    void EnsureStarted(bool callbacks) {
        if (started) return;
        started = true;
        Startup();
        if (callbacks) Call(onStart);
    }

    void Update(double dt) {
        if (killed || !playing || complete) return;
        // With its target gone the tween ends without an onKill callback.
        if (TargetGone()) return KillNow(false);
        if (!delayDone) {
            delayElapsed += float(dt);
            if (!Time::Reached(delayElapsed, delay)) return;
            // The part of the step beyond the delay is played at once: with a delay of 0.5, 0.4
            // already waited and a step of 0.2, the tween starts 0.1 seconds in. The lower bound
            // keeps rounding from giving a negative time.
            dt = std::max(0.0, double(delayElapsed) - delay);
            delayDone = true;
        }
        GotoTime(elapsed + dt, true);
    }

    // Plays forward to `to` seconds (loops included), with loop and completion callbacks.
    void GotoTime(double to, bool callbacks) {
        EnsureStarted(callbacks);
        // Checked again because the onStart callback may have killed the tween or destroyed its
        // target.
        if (killed || TargetGone()) return;
        to = std::min(to, FullDuration());
        bool finished = false;
        if (duration <= 0) {
            // Without length the last loop is shown once and the tween finishes immediately, even
            // with endless loops, which would otherwise cross boundaries forever.
            completedLoops = std::max(loops, 1) - 1;
            Render(completedLoops, 0);
            finished = true;
        } else {
            // Each loop end that is crossed gets its own Render and onStepComplete, so a long step
            // skips none. With duration 1 and three loops, going from 0 to 2.25 shows the ends of
            // loops 0 and 1 and then loop 2 at 0.25. The count caps the work of a single call.
            for (int guard = 0; guard < 1000000 && !killed; ++guard) {
                const double loopEnd = double(completedLoops + 1) * duration;
                // A time exactly on a boundary belongs to the next loop, so the end is shown first
                // and then the new loop's start.
                if (to < loopEnd) {
                    Render(completedLoops, to - double(completedLoops) * duration);
                    break;
                }
                Render(completedLoops, duration);
                // The last loop stops here without BeginLoop, so the end state remains shown.
                if (loops >= 0 && completedLoops + 1 >= std::max(loops, 1)) {
                    finished = true;
                    break;
                }
                ++completedLoops;
                if (callbacks) Call(onStepComplete);
                // Comes after the step callback, which therefore still sees the finished loop.
                BeginLoop();
            }
        }
        elapsed = to;
        // A setter or a step callback may have killed the tween during the loop.
        if (killed) return;
        if (callbacks) Call(onUpdate);
        if (!finished || killed) return;
        // Set before the callbacks, so that they already read the tween as complete with all loops
        // counted.
        completedLoops = std::max(loops, 1);
        complete = true;
        if (callbacks) {
            Call(onStepComplete);
            Call(onComplete);
        }
        // Children stay alive so that their sequence can rewind them. A callback may already have
        // killed the tween.
        if (autoKill && !parent && !killed) KillNow(callbacks);
    }

    // Shows `to` without callbacks, also backwards (sequences rewinding or playing a yoyo back).
    void Seek(double to) {
        if (killed || TargetGone()) return;
        to = std::clamp(to, 0.0, FullDuration());
        if (!started) {
            // Nothing has been shown yet, so there is nothing to put back, and starting now would
            // capture the start values too early.
            if (to <= 0) return;
            EnsureStarted(false);
        }
        const int last = std::max(loops, 1) - 1;
        int loop = duration > 0 ? int(std::floor(to / duration)) : last;
        // The very end belongs to the last loop: with duration 1 and two loops, time 2 gives loop
        // 2, which becomes loop 1 at position 1.
        if (loops >= 0) loop = std::min(loop, last);
        // Going back, a sequence first resets its own children before it is shown at the earlier
        // time.
        if (to < elapsed) BeginLoop();
        Render(loop, to - double(loop) * duration);
        completedLoops = loop;
        elapsed = to;
        // Lets a later GotoTime play to the end and complete again.
        complete = false;
    }

    void KillNow(bool callbacks) {
        if (killed) return;
        // Set first, so that a kill from within Killed or onKill returns at once.
        killed = true;
        Killed();
        if (callbacks) Call(onKill);
    }

    void Kill(bool completeFirst) {
        if (killed) return;
        // An endless tween has no end to jump to and is killed where it stands.
        if (completeFirst && !complete && loops >= 0) {
            delayDone = true;
            const bool keep = autoKill;
            // Switched off during the jump, so that the kill comes from the KillNow below.
            autoKill = false;
            GotoTime(FullDuration(), true);
            autoKill = keep;
        }
        KillNow(true);
    }
};

// ---- value tweens ------------------------------------------------------------------------------

template <class T>
T Blend(const T& a, const T& b, float t) {
    // Not clamped, so overshooting eases pass the end: from 2 to 6 at 1.1 gives 6.4.
    return a + (b - a) * t;
}
template <>
Quaternion Blend(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, t);
}

template <class T>
T Add(const T& a, const T& b) {
    return a + b;
}
template <>
Quaternion Add(const Quaternion& a, const Quaternion& b) {
    // Applies b after a. The order matches Difference, so adding the difference between two
    // rotations to the first gives the second.
    return b * a;
}

template <class T>
T Difference(const T& from, const T& to) {
    return to - from;
}
template <>
Quaternion Difference(const Quaternion& from, const Quaternion& to) {
    return to * Inverse(from);
}

template <class T>
T Snap(const T& v) {
    // Only float, Vector2 and Vector3 are rounded; other types pass through unchanged.
    if constexpr (std::is_same_v<T, Vector3> || std::is_same_v<T, Vector2>)
        return glm::round(v);
    else if constexpr (std::is_same_v<T, float>)
        return std::round(v);
    else
        return v;
}

// Moves one value between two ends through a getter and a setter. The getter is called in Startup,
// so the start is the value at first play, after any delay, rather than at creation.
template <class T>
class ValueTween : public TweenCore {
  public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T end)
        : getter(std::move(get)), setter(std::move(set)), endValue(end) {}

    void Startup() override {
        start = getter();
        end = relative ? Add(start, endValue) : endValue;
        // The given end becomes the start and the current value the end, and the jump is written
        // at once. With a current value of 5 and a relative end of 2, it plays from 7 to 5.
        if (from) {
            std::swap(start, end);
            setter(start);
        }
    }
    void Render(int loop, double position) override {
        T a = start;
        T b = end;
        // Each loop starts where the previous one ended: from 0 to 2, loop 2 runs from 4 to 6.
        // Repeated Add also serves rotations, which cannot be scaled by a number here.
        if (loopType == LoopType::Incremental && loop > 0) {
            const T change = Difference(start, end);
            for (int i = 0; i < loop; ++i) {
                a = Add(a, change);
                b = Add(b, change);
            }
        }
        T value = Blend(a, b, Progress(loop, position));
        // Rounded after blending, so the value moves in whole steps.
        if (snapping) value = Snap(value);
        setter(value);
    }

    std::function<T()> getter;
    std::function<void(T)> setter;
    T endValue;
    T start{};
    T end{};
    bool snapping = false;
};

// ---- offsets (shakes and punches) ---------------------------------------------------------------

class OffsetTween;

}  // namespace detail

// Shakes and punches of one node property add up: each member contributes an offset to a base
// pose that follows whatever else moves the node.
struct TweenSystem::Channels {
    // The values index `maps`, so a further kind needs a larger array.
    enum Kind { LocalPosition, LocalScale };
    // `base` is the pose without offsets, and `lastWritten` reveals changes made by others since.
    // Members are plain pointers, so a tween has to leave before it is destroyed.
    struct Channel {
        Ref<Transform> node;
        Vector3 base{0.0f};
        Vector3 lastWritten{0.0f};
        std::vector<detail::OffsetTween*> members;
    };
    // Keyed by node; an entry whose node is gone is stale and replaced on the next join.
    std::unordered_map<const Transform*, Channel> maps[2];

    static Vector3 Read(const Transform& t, Kind k) {
        return k == LocalPosition ? t.localPosition() : t.localScale();
    }
    static void Write(Transform& t, Kind k, const Vector3& v) {
        if (k == LocalPosition)
            t.setLocalPosition(v);
        else
            t.setLocalScale(v);
    }

    Channel* Find(const Transform& node, Kind kind) {
        auto it = maps[kind].find(&node);
        // Comparing the stored reference as well rejects an entry left by a destroyed node whose
        // address is now used by another.
        return it != maps[kind].end() && it->second.node.get() == &node ? &it->second : nullptr;
    }
    void Join(Transform& node, Kind kind, detail::OffsetTween* member) {
        Channel* c = Find(node, kind);
        if (!c) {
            // Builds a new channel, or overwrites a stale one together with its old members. The
            // node's current value becomes the base.
            c = &maps[kind][&node];
            *c = Channel{Ref<Transform>(node), Read(node, kind), Read(node, kind), {}};
        }
        c->members.push_back(member);
    }
    void Apply(const Transform& node, Kind kind);
    void Leave(const Transform* key, Kind kind, detail::OffsetTween* member);
    void Clear() {
        maps[0].clear();
        maps[1].clear();
    }
};

namespace detail {

// Base of shakes and punches. It computes an offset only and leaves writing the node to the
// channel, which sums the offsets of all its members.
class OffsetTween : public TweenCore {
  public:
    OffsetTween(Transform& node, TweenSystem::Channels::Kind kind) : node_(node), key_(&node), kind_(kind) {
        target = &node;
        hasTarget = true;
        // Replaces the default ease, so that progress runs evenly through the offsets unless
        // SetEase says otherwise.
        ease = Ease::Linear;
    }

    void Startup() override {
        // Before joining, so that the offsets are ready when the first Render asks for one.
        Prepare();
        World::Current().Get<TweenSystem>().channels().Join(*node_, kind_, this);
        joined_ = true;
    }
    void Render(int loop, double position) override {
        if (!node_) return;
        offset = OffsetAt(Progress(loop, position));
        if (snapping) offset = glm::round(offset);
        World::Current().Get<TweenSystem>().channels().Apply(*node_, kind_);
    }
    void BeginLoop() override {}
    void Killed() override {
        if (!joined_) return;
        // Cleared first so that the destructor does not leave a second time.
        joined_ = false;
        if (World* w = World::TryCurrent()) w->Get<TweenSystem>().channels().Leave(key_, kind_, this);
    }
    // Covers a tween destroyed without Killed having run, as at system shutdown. The world or the
    // system may be gone by then, so both are looked up without assuming they exist.
    ~OffsetTween() override {
        if (joined_)
            if (World* w = World::TryCurrent())
                if (auto* system = w->Find<TweenSystem>()) system->channels().Leave(key_, kind_, this);
    }

    Vector3 offset{0.0f};
    bool snapping = false;

  protected:
    virtual void Prepare() {}
    // The offset at eased progress u; zero at 0 and at 1.
    virtual Vector3 OffsetAt(float u) const = 0;

  private:
    Ref<Transform> node_;
    const Transform* key_;  // the channel's key, also once the node is gone
    TweenSystem::Channels::Kind kind_;
    bool joined_ = false;
};

// Moves through random points built once in Prepare, so later loops repeat the same path.
class ShakeTween : public OffsetTween {
  public:
    ShakeTween(Transform& node, TweenSystem::Channels::Kind kind, Vector3 strength, int vibrato,
               float randomness, bool fadeOut)
        : OffsetTween(node, kind),
          strength_(strength),
          vibrato_(vibrato),
          randomness_(randomness),
          fadeOut_(fadeOut) {}

  protected:
    void Prepare() override {
        // `vibrato_` is moves per second, with at least two segments: 10 over 0.5 seconds gives 5.
        // The first and last of the count + 1 points stay zero, so the shake starts and ends on
        // the base pose.
        const int count = std::max(2, int(float(vibrato_) * duration));
        points_.assign(size_t(count) + 1, Vector3(0.0f));
        // With a zero strength component the shake turns about that axis and stays in a plane. The
        // zero vector stands for strength on all three axes and free directions.
        Vector3 axis = strength_.y == 0   ? Vec3::up
                       : strength_.x == 0 ? Vec3::right
                       : strength_.z == 0 ? Vec3::forward
                                          : Vector3(0.0f);
        // Drops the components without strength and restores unit length. A nearly zero vector is
        // returned as it is, to avoid dividing by zero.
        auto flatten = [&](Vector3 d) {
            for (int i = 0; i < 3; ++i)
                if (strength_[i] == 0) d[i] = 0;
            const float m = Magnitude(d);
            return m > 1e-5f ? d / m : d;
        };
        Vector3 dir;
        if (axis != Vector3(0.0f)) {
            // Any direction perpendicular to the axis will do, as it is then turned by a random
            // angle.
            const Vector3 start = axis == Vec3::up ? Vec3::right : Vec3::up;
            dir = flatten(AngleAxis(Random::Range(0.0f, 360.0f), axis) * start);
        } else {
            dir = Normalized(
                Vector3(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)));
            // The three random numbers may all be near zero, which gives no direction.
            if (SqrMagnitude(dir) < 1e-6f) dir = Vec3::right;
        }
        for (int i = 1; i < count; ++i) {
            // Falls linearly over the inner points: with five segments the factors are 0.8, 0.6,
            // 0.4 and 0.2.
            const float fade = fadeOut_ ? float(count - i) / float(count) : 1.0f;
            points_[size_t(i)] = dir * strength_ * fade;
            // The next move heads back across the start, turned by up to `randomness`.
            Vector3 turnAxis = axis;
            if (turnAxis == Vector3(0.0f)) {
                // A perpendicular to `dir`, needed for the turn to have its full effect. The cross
                // product vanishes when `dir` is vertical, hence the fallback, and the spin about
                // `dir` then picks one perpendicular at random.
                turnAxis = Cross(dir, Vec3::up);
                if (SqrMagnitude(turnAxis) < 1e-6f) turnAxis = Vec3::right;
                turnAxis = Normalized(AngleAxis(Random::Range(0.0f, 360.0f), dir) * Normalized(turnAxis));
            }
            const Vector3 next =
                flatten(AngleAxis(Random::Range(-randomness_, randomness_), turnAxis) * -dir);
            // Flattening may leave almost nothing, and then the old direction is kept.
            if (SqrMagnitude(next) > 1e-6f) dir = next;
        }
    }
    Vector3 OffsetAt(float u) const override {
        if (points_.size() < 2) return Vector3(0.0f);
        const float segments = float(points_.size() - 1);
        const float x = Clamp01(u) * segments;
        // The last segment also takes progress 1. With six points, 0.5 gives x = 2.5, halfway
        // between points 2 and 3, while 1 gives x = 5 and is held to segment 4 at its end.
        const size_t i = std::min(size_t(x), points_.size() - 2);
        return LerpUnclamped(points_[i], points_[i + 1], x - float(i));
    }

  private:
    Vector3 strength_;
    int vibrato_;
    float randomness_;
    bool fadeOut_;
    std::vector<Vector3> points_;
};

// Swings along one vector as a sine wave whose size shrinks linearly to zero.
class PunchTween : public OffsetTween {
  public:
    PunchTween(Transform& node, TweenSystem::Channels::Kind kind, Vector3 punch, int vibrato,
               float elasticity)
        : OffsetTween(node, kind), punch_(punch), vibrato_(vibrato), elasticity_(Clamp01(elasticity)) {}

  protected:
    Vector3 OffsetAt(float u) const override {
        u = Clamp01(u);
        if (u >= 1.0f) return Vector3(0.0f);
        // A whole number of half swings, at least one, so the wave itself ends at zero: vibrato 10
        // over 0.3 seconds gives 3.
        const float halfSwings = std::max(1.0f, std::round(float(vibrato_) * std::max(duration, 0.01f)));
        float wave = std::sin(u * std::numbers::pi_v<float> * halfSwings);
        // Scales the swings against the punch direction: 0 removes them and 1 leaves them in full.
        if (wave < 0) wave *= elasticity_;
        return punch_ * wave * (1.0f - u);
    }

  private:
    Vector3 punch_;
    int vibrato_;
    float elasticity_;
};

// ---- sequences ---------------------------------------------------------------------------------

class SequenceCore : public TweenCore {
  public:
    // Either a tween or, when `tween` is null, a callback. `start` is in seconds from the
    // beginning of the sequence, before the tween's own delay.
    struct Item {
        double start = 0;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    // Linear, so that children play at their own speed. Another ease would bend the time of the
    // whole timeline.
    SequenceCore() { ease = Ease::Linear; }

    // An endless child counts as one loop, so the sequence keeps a finite length. A delay of 0.5
    // with three loops of 1 second gives 3.5.
    static double LengthOf(const TweenCore& t) {
        const double loopsLength = t.loops < 0 ? t.duration : double(t.duration) * std::max(t.loops, 1);
        return t.delay + loopsLength;
    }
    // Has to follow each change to the items or to a child's delay. `intervalEnd` preserves empty
    // time at the end that no item covers.
    void Recompute() {
        double end = intervalEnd;
        for (const auto& item : items)
            end = std::max(end, item.start + (item.tween ? LengthOf(*item.tween) : 0.0));
        length = end;
        duration = float(end);
    }
    // Moves `lastStart` too, so that a following Join still lines up with the same tween.
    void Shift(double by) {
        for (auto& item : items) item.start += by;
        lastStart += by;
        intervalEnd += by;
    }

    // `length` rather than the float duration, so that the last point reaches every item's end.
    void Render(int loop, double position) override { MoveTo(double(Progress(loop, position)) * length); }
    void BeginLoop() override {
        // The next yoyo loop plays backwards from where the children stand, or forwards again from
        // the start they have returned to, so nothing is reset.
        if (loopType == LoopType::Yoyo) return;
        // In reverse, so that of several tweens on one value the earliest writes last and restores
        // the original start.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (it->tween) it->tween->Seek(0);
            it->fired = false;
        }
        local = 0;
    }

    void MoveTo(double to) {
        if (to < local) {
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                // Children before their own start get a negative time, which Seek treats as 0. No
                // callbacks run on the way back; those after the new position are armed again.
                if (it->tween) it->tween->Seek(to - it->start - it->tween->delay);
                if (to < it->start) it->fired = false;
            }
            local = to;
            return;
        }
        // Every start and end point crossed, in time order, so that callbacks keep timeline order.
        std::vector<double> points;
        // Stopping at each point lets a tween finish before the next one starts and reads its
        // start value. Moving from 0.9 to 1.3 over A ending at 1 and B starting at 1 completes A
        // at 1, starts B there and then shows B at 0.3.
        for (const auto& item : items) {
            const double s = item.start + (item.tween ? item.tween->delay : 0.0);
            points.push_back(s);
            if (item.tween) points.push_back(item.start + LengthOf(*item.tween));
        }
        points.push_back(to);
        std::sort(points.begin(), points.end());
        for (double p : points) {
            // The current position is included, so that an item at 0 is reached by the first move.
            // The `fired` and `complete` flags keep items from running twice.
            if (p < local || p > to) continue;
            // `killed` is tested for each item because a callback may end the sequence midway.
            for (size_t i = 0; i < items.size() && !killed; ++i) {
                Item& item = items[i];
                if (item.tween) {
                    TweenCore& t = *item.tween;
                    const double at = p - item.start - t.delay;
                    if (at < 0 || t.killed || t.complete) continue;
                    if (t.TargetGone()) {
                        t.KillNow(false);
                        continue;
                    }
                    // Bypasses the child's Update: its delay is already taken out of `at`, and its
                    // own pause and unscaled settings are not consulted.
                    t.GotoTime(at, true);
                } else if (!item.fired && p >= item.start) {
                    // Set before the call, so that a nested move does not fire it again.
                    item.fired = true;
                    Call(item.callback);
                }
            }
            local = p;
        }
        local = to;
    }

    void Killed() override {
        // Children end with the sequence, without their onKill callbacks.
        for (auto& item : items)
            if (item.tween) item.tween->KillNow(false);
    }

    std::vector<Item> items;
    // Start of the tween added last, used by Join.
    double lastStart = 0;
    double intervalEnd = 0;
    double length = 0;
    // The playhead within the current loop; MoveTo compares against it to tell forwards from
    // backwards.
    double local = 0;
};

}  // namespace detail

// Writes the base plus all offsets. If the last write was 0.2 and something has since moved the
// value to 1.2, the base grows by 1 before the offsets are added.
void TweenSystem::Channels::Apply(const Transform& node, Kind kind) {
    Channel* c = Find(node, kind);
    if (!c) return;
    Transform& t = *c->node;
    const Vector3 now = Read(t, kind);
    // Someone else moved the node since our last write: the base follows.
    if (now != c->lastWritten) c->base += now - c->lastWritten;
    Vector3 total(0.0f);
    for (const auto* m : c->members) total += m->offset;
    const Vector3 value = total == Vector3(0.0f) ? c->base : c->base + total;
    Write(t, kind, value);
    c->lastWritten = value;
}

void TweenSystem::Channels::Leave(const Transform* key, Kind kind, detail::OffsetTween* member) {
    auto& map = maps[kind];
    auto it = map.find(key);
    // The channel may have been cleared or replaced in the meantime, and then there is nothing to
    // leave.
    if (it == map.end()) return;
    Channel& c = it->second;
    if (std::find(c.members.begin(), c.members.end(), member) == c.members.end()) return;
    std::erase(c.members, member);
    // A shake killed half-way stays where it got to.
    if (c.node) c.base += member->offset;
    member->offset = Vector3(0.0f);
    // Last, because `c` refers into the map entry.
    if (c.members.empty()) map.erase(it);
}

// ---- the system --------------------------------------------------------------------------------

TweenSystem::TweenSystem() : channels_(std::make_unique<Channels>()) {}
TweenSystem::~TweenSystem() {
    // Nothing is written back at shutdown: the channels go first, so offsets find none to leave.
    channels_->Clear();
    for (auto& t : tweens_)
        if (t) t->killed = true;
    tweens_.clear();
    incoming_.clear();
}

// Tweens created by callbacks during a step wait in `incoming_`, so the list being walked does not
// grow and they first play in the next step.
void TweenSystem::Add(std::shared_ptr<detail::TweenCore> tween) {
    (stepping_ ? incoming_ : tweens_).push_back(std::move(tween));
}

// Entries are emptied rather than erased, which keeps indexes valid if a step is under way.
// Animate removes them at its end.
void TweenSystem::Remove(detail::TweenCore& tween) {
    for (auto* list : {&tweens_, &incoming_})
        for (auto& t : *list)
            if (t.get() == &tween) t = nullptr;
}

// Nothing is done here: a playing tween whose target has gone is ended by its next Update.
void TweenSystem::SceneUnloading(Scene&) {}

void TweenSystem::Animate() {
    stepping_ = true;
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, so the tween outlives its own update even if a callback removes it from the
        // list.
        std::shared_ptr<detail::TweenCore> t = tweens_[i];
        if (!t || t->killed) continue;
        const double dt = t->unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
        // A tween whose getter or setter throws would throw every frame: it is dropped.
        if (!World::Guard(t->target.get(), "tween", [&] { t->Update(dt); })) t->KillNow(false);
    }
    stepping_ = false;
    std::erase_if(tweens_, [](const auto& t) { return !t || t->killed; });
    // A waiting tween may have been adopted by a sequence in the same step, which leaves an empty
    // entry.
    for (auto& t : incoming_)
        if (t) tweens_.push_back(std::move(t));
    incoming_.clear();
}

// ---- handles -----------------------------------------------------------------------------------

namespace {

// Used by the setters, which throw on an empty handle. Controls such as Kill and Pause ignore one
// instead.
detail::TweenCore& Checked(const std::shared_ptr<detail::TweenCore>& core) {
    if (!core) throw std::logic_error("Tween: empty handle");
    return *core;
}

Tween Launch(std::shared_ptr<detail::TweenCore> core, float duration) {
    // Checked before registering, so a rejected tween never enters the system.
    if (duration < 0) throw std::invalid_argument("a tween duration must not be negative");
    core->duration = duration;
    World::Current().Get<TweenSystem>().Add(core);
    return Tween(std::move(core));
}

// Gives id() a lasting string to refer to when the handle is empty.
const std::string kNoId;

}  // namespace

Tween& Tween::SetEase(Ease ease) {
    Checked(core_).ease = ease;
    // A curve left in place would override the new ease.
    core_->curve.reset();
    return *this;
}
Tween& Tween::SetEase(const AnimationCurve& curve) {
    Checked(core_).curve = curve;
    return *this;
}
Tween& Tween::SetDelay(float seconds) {
    Checked(core_).delay = std::max(0.0f, seconds);
    // The delay is part of the child's length, so the sequence's end may move.
    if (core_->parent) core_->parent->Recompute();
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    // Normalises the count: any negative number becomes -1, and 0 becomes 1.
    Checked(core_).loops = loops < 0 ? -1 : std::max(loops, 1);
    core_->loopType = type;
    return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
    Checked(core_).unscaled = unscaledTime;
    return *this;
}
Tween& Tween::SetTarget(const Object& target) {
    Checked(core_).target = const_cast<Object*>(&target);
    core_->hasTarget = true;
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    // With this off, a completed tween stays registered and can be restarted until it is killed.
    Checked(core_).autoKill = autoKill;
    return *this;
}
Tween& Tween::SetRelative(bool relative) {
    // Read in Startup, as is From, so it has no effect once the tween has started.
    Checked(core_).relative = relative;
    return *this;
}
Tween& Tween::From() {
    Checked(core_).from = true;
    return *this;
}
Tween& Tween::SetId(std::string id) {
    Checked(core_).id = std::move(id);
    return *this;
}
Tween& Tween::OnStart(std::function<void()> callback) {
    Checked(core_).onStart = std::move(callback);
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    Checked(core_).onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> callback) {
    Checked(core_).onStepComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    Checked(core_).onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnKill(std::function<void()> callback) {
    Checked(core_).onKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (core_) core_->Kill(complete);
}
void Tween::Complete() {
    // An endless tween has no end and is left as it is. Otherwise the jump runs the callbacks on
    // the way and, unless automatic killing is off, kills the tween.
    if (!core_ || core_->killed || core_->complete || core_->loops < 0) return;
    core_->delayDone = true;
    core_->GotoTime(core_->FullDuration(), true);
}
void Tween::Pause() {
    // Also holds a running delay, as Update returns before counting it.
    if (core_) core_->playing = false;
}
void Tween::Play() {
    if (core_) core_->playing = true;
}
void Tween::Restart() {
    if (!core_ || core_->killed) return;
    detail::TweenCore& c = *core_;
    // Shows the start again while keeping the captured start values. The delay is then waited for
    // once more.
    if (c.started) c.Seek(0);
    c.elapsed = 0;
    c.completedLoops = 0;
    c.complete = false;
    c.delayDone = c.delay <= 0;
    c.delayElapsed = 0;
    c.playing = true;
}

bool Tween::IsActive() const {
    return core_ && !core_->killed;
}
bool Tween::IsPlaying() const {
    return IsActive() && core_->playing && !core_->complete;
}
bool Tween::IsComplete() const {
    // Stays true after an automatic kill, so a kept handle can still tell completion from an early
    // kill.
    return core_ && core_->complete;
}
float Tween::Duration(bool includeLoops) const {
    if (!core_) return 0;
    // Infinite for endless loops when they are included.
    return includeLoops ? float(core_->FullDuration()) : core_->duration;
}
float Tween::Elapsed(bool includeLoops) const {
    if (!core_) return 0;
    if (includeLoops || core_->duration <= 0) return float(core_->elapsed);
    // The loop index is capped so that a finished tween reports a full loop instead of zero: three
    // loops of 1 second give 3 - 1 * 2 = 1.
    return float(core_->elapsed -
                 double(core_->duration) * std::min(core_->completedLoops, std::max(core_->loops, 1) - 1));
}
int Tween::CompletedLoops() const {
    return core_ ? core_->completedLoops : 0;
}
const std::string& Tween::id() const {
    return core_ ? core_->id : kNoId;
}

template <class T>
Tween Tween::To(std::type_identity_t<std::function<T()>> getter,
                std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
    if (!getter || !setter) throw std::invalid_argument("Tween::To needs a getter and a setter");
    return Launch(std::make_shared<detail::ValueTween<T>>(std::move(getter), std::move(setter), endValue),
                  duration);
}
// The body is in this source file, so another value type needs its own line here to link.
template Tween Tween::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween Tween::To<Vector2>(std::function<Vector2()>, std::function<void(Vector2)>, Vector2, float);
template Tween Tween::To<Vector3>(std::function<Vector3()>, std::function<void(Vector3)>, Vector3, float);
template Tween Tween::To<Vector4>(std::function<Vector4()>, std::function<void(Vector4)>, Vector4, float);
template Tween Tween::To<Quaternion>(std::function<Quaternion()>, std::function<void(Quaternion)>, Quaternion,
                                     float);
template Tween Tween::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);

namespace {

// A transform tween: targets the node, so it stops when the node goes.
template <class T>
Tween NodeTween(Transform& node, std::function<T()> get, std::function<void(T)> set, T end, float duration,
                bool snapping) {
    auto core = std::make_shared<detail::ValueTween<T>>(std::move(get), std::move(set), end);
    core->snapping = snapping;
    // The getter and setter hold plain references to the node. Update tests the target first, so
    // they are not called once it is gone.
    core->target = &node;
    core->hasTarget = true;
    return Launch(std::move(core), duration);
}

}  // namespace

Tween Tween::Move(Transform& t, const Vector3& end, float duration, bool snapping) {
    return NodeTween<Vector3>(
        t, [&t] { return t.position(); }, [&t](Vector3 v) { t.setPosition(v); }, end, duration, snapping);
}
Tween Tween::MoveLocal(Transform& t, const Vector3& end, float duration, bool snapping) {
    return NodeTween<Vector3>(
        t, [&t] { return t.localPosition(); }, [&t](Vector3 v) { t.setLocalPosition(v); }, end, duration,
        snapping);
}
Tween Tween::Rotate(Transform& t, const Quaternion& end, float duration) {
    return NodeTween<Quaternion>(
        t, [&t] { return t.rotation(); }, [&t](Quaternion q) { t.setRotation(q); }, end, duration, false);
}
Tween Tween::Rotate(Transform& t, const Vector3& endEuler, float duration) {
    // The angles become one orientation first, so the tween blends rotations rather than each
    // angle.
    return Rotate(t, Euler(endEuler), duration);
}
Tween Tween::RotateLocal(Transform& t, const Vector3& endEuler, float duration) {
    return NodeTween<Quaternion>(
        t, [&t] { return t.localRotation(); }, [&t](Quaternion q) { t.setLocalRotation(q); }, Euler(endEuler),
        duration, false);
}
Tween Tween::Scale(Transform& t, const Vector3& end, float duration) {
    return NodeTween<Vector3>(
        t, [&t] { return t.localScale(); }, [&t](Vector3 v) { t.setLocalScale(v); }, end, duration, false);
}
Tween Tween::Scale(Transform& t, float end, float duration) {
    return Scale(t, Vector3(end), duration);
}

Tween Tween::ShakePosition(Transform& t, float duration, const Vector3& strength, int vibrato,
                           float randomness, bool snapping, bool fadeOut) {
    // Works as an offset to the local position, so it can run together with MoveLocal on the same
    // node.
    auto core = std::make_shared<detail::ShakeTween>(t, TweenSystem::Channels::LocalPosition, strength,
                                                     vibrato, randomness, fadeOut);
    core->snapping = snapping;
    return Launch(std::move(core), duration);
}
Tween Tween::ShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
    return ShakePosition(t, duration, Vector3(strength), vibrato, randomness, snapping, fadeOut);
}
Tween Tween::ShakeScale(Transform& t, float duration, const Vector3& strength, int vibrato, float randomness,
                        bool fadeOut) {
    return Launch(std::make_shared<detail::ShakeTween>(t, TweenSystem::Channels::LocalScale, strength,
                                                       vibrato, randomness, fadeOut),
                  duration);
}
Tween Tween::PunchScale(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity) {
    return Launch(std::make_shared<detail::PunchTween>(t, TweenSystem::Channels::LocalScale, punch, vibrato,
                                                       elasticity),
                  duration);
}
Tween Tween::PunchPosition(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity,
                           bool snapping) {
    auto core = std::make_shared<detail::PunchTween>(t, TweenSystem::Channels::LocalPosition, punch, vibrato,
                                                     elasticity);
    core->snapping = snapping;
    return Launch(std::move(core), duration);
}

namespace {
// Leaves children to their sequence. A sequence matches by its own target or id, not by those of
// the tweens inside it.
template <class Match>
int KillWhere(bool complete, Match&& match) {
    World* world = World::TryCurrent();
    if (!world) return 0;
    return world->Get<TweenSystem>().ForEach([&](detail::TweenCore& t) {
        if (t.killed || t.parent || !match(t)) return false;
        t.Kill(complete);
        return true;
    });
}
}  // namespace

int Tween::Kill(const Object& target, bool complete) {
    return KillWhere(complete,
                     [&](const detail::TweenCore& t) { return t.hasTarget && t.target.get() == &target; });
}
int Tween::KillById(const std::string& id, bool complete) {
    return KillWhere(complete, [&](const detail::TweenCore& t) { return t.id == id; });
}
int Tween::KillAll(bool complete) {
    return KillWhere(complete, [](const detail::TweenCore&) { return true; });
}
// Paused tweens and those still waiting for their delay count as well.
bool Tween::IsTweening(const Object& target) {
    World* world = World::TryCurrent();
    if (!world) return false;
    return world->Get<TweenSystem>().ForEach([&](detail::TweenCore& t) {
        return !t.killed && !t.complete && t.hasTarget && t.target.get() == &target;
    }) > 0;
}
int Tween::TotalPlaying() {
    World* world = World::TryCurrent();
    if (!world) return 0;
    return world->Get<TweenSystem>().ForEach(
        [](detail::TweenCore& t) { return !t.killed && t.playing && !t.complete && !t.parent; });
}

// ---- sequences ---------------------------------------------------------------------------------

Sequence Sequence::Create() {
    Sequence s;
    s.core_ = std::make_shared<detail::SequenceCore>();
    World::Current().Get<TweenSystem>().Add(s.core_);
    return s;
}

detail::SequenceCore& Sequence::sequence() const {
    if (!core_) throw std::logic_error("Sequence: empty handle");
    // The cast holds because Create puts a SequenceCore in the handle.
    return static_cast<detail::SequenceCore&>(*core_);
}

namespace {
// Throws before changing anything, so a refused tween keeps playing as before. An adopted one
// leaves the system's lists, or it would be stepped twice, and must survive completion to be
// rewound.
void Adopt(detail::SequenceCore& s, const Tween& tween) {
    detail::TweenCore* child = tween.core();
    if (!child) throw std::invalid_argument("Sequence: empty tween");
    if (child == &s || child->parent)
        throw std::invalid_argument("Sequence: the tween is already in a sequence");
    if (child->started) throw std::invalid_argument("Sequence: the tween has already started");
    child->parent = &s;
    child->autoKill = false;
    World::Current().Get<TweenSystem>().Remove(*child);
}
// Tween keeps its core protected; a handle copy is enough to share ownership.
struct Opener : Tween {
    explicit Opener(const Tween& t) : Tween(t) {}
    std::shared_ptr<detail::TweenCore> get() const { return core_; }
};
std::shared_ptr<detail::TweenCore> Share(const Tween& tween) {
    return Opener(tween).get();
}
}  // namespace

Sequence& Sequence::Insert(float at, const Tween& tween) {
    auto& s = sequence();
    Adopt(s, tween);
    // The item now shares ownership, replacing the system's entry dropped by Adopt.
    s.items.push_back({double(std::max(0.0f, at)), Share(tween), {}, false});
    s.lastStart = std::max(0.0f, at);
    s.Recompute();
    return *this;
}
Sequence& Sequence::Append(const Tween& tween) {
    // The current end of the whole timeline, trailing intervals included, not just of the tween
    // added last.
    return Insert(sequence().duration, tween);
}
Sequence& Sequence::Join(const Tween& tween) {
    // After appending A of 2 seconds and B of 1 second, a joined tween starts at 2 together with
    // B.
    return Insert(float(sequence().lastStart), tween);
}
Sequence& Sequence::Prepend(const Tween& tween) {
    auto& s = sequence();
    Adopt(s, tween);
    // Uses the delay and loops the tween has now, so they should be set before this call.
    s.Shift(detail::SequenceCore::LengthOf(*tween.core()));
    s.items.insert(s.items.begin(), {0.0, Share(tween), {}, false});
    s.lastStart = 0;
    s.Recompute();
    return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
    auto& s = sequence();
    // Time without an item: a sequence of 2 seconds plus 0.5 ends at 2.5, and the next Append
    // starts there.
    s.intervalEnd = s.duration + std::max(0.0f, seconds);
    s.Recompute();
    return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
    auto& s = sequence();
    s.Shift(std::max(0.0f, seconds));
    s.intervalEnd = std::max(s.intervalEnd, double(std::max(0.0f, seconds)));
    s.Recompute();
    return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    auto& s = sequence();
    // Does not touch `lastStart`, so a Join that follows still lines up with the last tween.
    s.items.push_back({double(std::max(0.0f, at)), nullptr, std::move(callback), false});
    s.Recompute();
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // Items at the same point run in list order, so this comes after the tweens added earlier that
    // end there.
    return InsertCallback(sequence().duration, std::move(callback));
}

}  // namespace engine
