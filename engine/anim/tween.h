#pragma once
// Value animation: tweens of floats, vectors, quaternions and colours through any getter and
// setter, shortcuts for transforms and for anything with color()/setColor(), shakes and
// punches, and sequences. They run in the frame's animation step, before the animators, on
// scaled time unless SetUpdate(true) asks for unscaled time.
//
//   Tween::Move(transform(), target, 0.5f).SetEase(Ease::OutBack).OnComplete([this] { Arrived(); });
//   Sequence s = Sequence::Create();
//   s.Append(Tween::Scale(transform(), 1.2f, 0.1f)).AppendInterval(0.2f).AppendCallback([] { ... });
//
// A tween with a target (the shortcuts set it; To() takes SetTarget) stops as soon as the target
// is destroyed and never touches it again. Shakes and punches add an offset to what the node
// would otherwise be, so overlapping ones combine and each leaves the node where it began.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/scene/world.h"

namespace engine {

class Transform;

enum class LoopType { Restart, Yoyo, Incremental };
ENGINE_ENUM_NAMES(LoopType, {LoopType::Restart, "Restart"}, {LoopType::Yoyo, "Yoyo"},
                  {LoopType::Incremental, "Incremental"})

namespace detail {
class TweenCore;
class SequenceCore;
}  // namespace detail

class Tween {
  public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // ---- settings (before the tween starts) ----------------------------------------------------
    Tween& SetEase(Ease ease);  // default OutQuad
    Tween& SetEase(const AnimationCurve& curve);
    Tween& SetDelay(float seconds);                                 // once, before the first loop
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1 loops for ever
    Tween& SetUpdate(bool unscaledTime);
    Tween& SetTarget(const Object& target);
    Tween& SetAutoKill(bool autoKill);         // default true: killed once complete
    Tween& SetRelative(bool relative = true);  // the end value is added to the start value
    Tween& From();                             // plays from the end value to the current one
    Tween& SetId(std::string id);

    Tween& OnStart(std::function<void()> callback);  // once, when it first plays (after the delay)
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);  // at the end of every loop
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // ---- control -------------------------------------------------------------------------------
    // Stops it; with `complete` it first jumps to its end (completion callbacks run).
    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();
    void Restart();  // from the start, delay included

    bool valid() const { return core_ != nullptr; }
    explicit operator bool() const { return valid(); }
    bool IsActive() const;  // not killed
    bool IsPlaying() const;
    bool IsComplete() const;
    float Duration(bool includeLoops = true) const;  // infinite loops: infinity
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const;
    const std::string& id() const;

    // ---- makers ----------------------------------------------------------------------------------
    // T is float, Vector2, Vector3, Vector4, Quaternion or Color.
    template <class T>
    static Tween To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration);

    static Tween Move(Transform& target, const Vector3& endValue, float duration, bool snapping = false);
    static Tween MoveLocal(Transform& target, const Vector3& endValue, float duration, bool snapping = false);
    static Tween Rotate(Transform& target, const Vector3& endEulerDegrees, float duration);
    static Tween Rotate(Transform& target, const Quaternion& endValue, float duration);
    static Tween RotateLocal(Transform& target, const Vector3& endEulerDegrees, float duration);
    static Tween Scale(Transform& target, const Vector3& endValue, float duration);
    static Tween Scale(Transform& target, float endValue, float duration);

    // Anything with `Color color() const` and `setColor(Color)`: graphics, materials, lights.
    template <class G>
    requires requires(G& g, const Color& c) {
        { g.color() } -> std::convertible_to<Color>;
        g.setColor(c);
    }
    static Tween ColorTo(G& target, const Color& endValue, float duration) {
        Tween t = To<Color>([&target] { return Color(target.color()); },
                            [&target](Color c) { target.setColor(c); }, endValue, duration);
        if constexpr (std::is_base_of_v<Object, G>) t.SetTarget(target);
        return t;
    }
    template <class G>
    requires requires(G& g, const Color& c) {
        { g.color() } -> std::convertible_to<Color>;
        g.setColor(c);
    }
    static Tween Fade(G& target, float endAlpha, float duration) {
        Tween t = To<float>([&target] { return Color(target.color()).a; },
                            [&target](float a) {
                                Color c = target.color();
                                c.a = a;
                                target.setColor(c);
                            },
                            endAlpha, duration);
        if constexpr (std::is_base_of_v<Object, G>) t.SetTarget(target);
        return t;
    }

    // Shakes the local position: `vibrato` moves per second toward random points at most
    // `strength` away on each axis, each direction turned from the last by up to `randomness`
    // degrees; back to the start at the end. Linear unless SetEase says otherwise.
    static Tween ShakePosition(Transform& target, float duration, const Vector3& strength, int vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakePosition(Transform& target, float duration, float strength = 1.0f, int vibrato = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakeScale(Transform& target, float duration, const Vector3& strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);
    // Pushes the local scale (position) toward scale + punch and springs back around it;
    // `elasticity` 0..1 is how far it swings past the start.
    static Tween PunchScale(Transform& target, const Vector3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    static Tween PunchPosition(Transform& target, const Vector3& punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f, bool snapping = false);

    // ---- by target -------------------------------------------------------------------------------
    // Kills the running tweens whose target is `target`; returns how many.
    static int Kill(const Object& target, bool complete = false);
    static int KillById(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object& target);
    static int TotalPlaying();

    detail::TweenCore* core() const { return core_.get(); }

  protected:
    std::shared_ptr<detail::TweenCore> core_;
};

// Tweens and callbacks on one timeline. Tweens placed in a sequence are run by it, not on
// their own; callbacks and the tweens' own callbacks fire in timeline order, also when a frame
// spans several of them.
class Sequence : public Tween {
  public:
    Sequence() = default;
    static Sequence Create();

    Sequence& Append(const Tween& tween);
    Sequence& Prepend(const Tween& tween);
    Sequence& Join(const Tween& tween);  // at the start of the last tween appended or joined
    Sequence& Insert(float atPosition, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atPosition, std::function<void()> callback);

  private:
    detail::SequenceCore& sequence() const;
};

// The animation step for tweens.
class TweenSystem : public Subsystem {
  public:
    TweenSystem();
    ~TweenSystem() override;
    int Order() const override { return 100; }
    void Animate() override;
    void SceneUnloading(Scene& scene) override;

    void Add(std::shared_ptr<detail::TweenCore> tween);
    void Remove(detail::TweenCore& tween);  // placed in a sequence
    template <class F>
    int ForEach(F&& f) {
        int n = 0;
        for (const auto& t : tweens_)
            if (t && f(*t)) ++n;
        for (const auto& t : incoming_)
            if (t && f(*t)) ++n;
        return n;
    }

    struct Channels;
    Channels& channels() { return *channels_; }

  private:
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
    std::vector<std::shared_ptr<detail::TweenCore>> incoming_;  // made during the step
    bool stepping_ = false;
    std::unique_ptr<Channels> channels_;
};

}  // namespace engine
