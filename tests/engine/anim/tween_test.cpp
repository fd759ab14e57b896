/*
 * Checks the easing functions by themselves, then tweens, sequences and shakes as the world's
 * ticks drive them. A tween is set up through chained calls and advances with each tick, writing
 * through a setter or to a transform. Its callbacks add names to the shared call list, which the
 * fixture empties before each test, so both the values and the order of callbacks can be compared.
 * Durations and steps are chosen so that progress at each check can be worked out by hand.
 */
#include "engine/anim/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "anim_support.h"

namespace stash::testing {
namespace {

using engine::Ease;
using engine::GameObject;
using engine::Sequence;
using engine::Tween;
using engine::Vector3;
using Strings = std::vector<std::string>;

class TweenTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        AnimCalls().clear();
    }
    // Captures the text by value, because the callback runs in a later tick, when the argument is
    // long gone.
    static std::function<void()> Note(std::string what) {
        return [what] { AnimCalls().push_back(what); };
    }
};

TEST(EaseTest, KnownPointsAndEnds) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    const float pi = std::numbers::pi_v<float>;
    // In and Out forms mirror each other, which links the pairs: InBack at 0.5 is 1 - 1.0876975 =
    // -0.0876975, and InBounce is 1 - 0.765625 = 0.234375. Back and elastic curves leave the range
    // 0 to 1 on the way, so results must not be clamped.
    const std::vector<Case> cases = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InSine, 0.5f, 1 - std::cos(pi / 4)},
        {Ease::OutSine, 0.5f, std::sin(pi / 4)},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutElastic, 0.1f, 1.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.ease) + " at " + std::to_string(c.t));
        EXPECT_NEAR(engine::EaseValue(c.ease, c.t), c.expected, 1e-4f);
    }
    // Goes through the enum's own name table, so an ease added there is covered too. The ends have
    // to be exact, as a tween relies on them to finish on its target.
    for (const auto& entry : EngineEnumNames(Ease{})) {
        SCOPED_TRACE(entry.name);
        EXPECT_FLOAT_EQ(engine::EaseValue(entry.value, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(engine::EaseValue(entry.value, 1.0f), 1.0f);
    }
}

TEST_F(TweenTest, DelayThenEasedProgressThenCompletion) {
    auto& o = Make();
    float value = 0;
    Tween t = Tween::To<float>([&] { return value; }, [&](float v) { value = v; }, 10.0f, 1.0f)
                  .SetEase(Ease::InQuad)
                  .SetDelay(0.5f)
                  .SetTarget(o)
                  .OnStart(Note("start"))
                  .OnComplete(Note("complete"));
    Tick(4, 0.1f);
    EXPECT_FLOAT_EQ(value, 0.0f) << "still in its delay";
    EXPECT_TRUE(AnimCalls().empty());
    // Ten ticks make 1.0 s, and 0.5 s of that was delay, so progress is 0.5. InQuad turns it into
    // 0.25, and 0.25 of the way to 10 is 2.5.
    Tick(6, 0.1f);
    EXPECT_NEAR(value, 2.5f, 1e-3f) << "half way, InQuad";
    Tick(5, 0.1f);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(AnimCalls(), (Strings{"start", "complete"}));
    EXPECT_FALSE(t.IsActive()) << "killed once complete";
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        engine::LoopType type;
        int loops;
        float atEnd;
        float afterOneAndAHalf;
    };
    // At 1.5 s each tween is half way through its second loop. Restart counts up from 0 again,
    // Yoyo comes back down from 1, and Incremental goes on from 1 to 1.5. A Yoyo ends at 0 after
    // an even number of loops and at 1 after an odd one.
    const std::vector<Case> cases = {
        {engine::LoopType::Restart, 2, 1.0f, 0.5f},
        {engine::LoopType::Yoyo, 2, 0.0f, 0.5f},
        {engine::LoopType::Yoyo, 3, 1.0f, 0.5f},
        {engine::LoopType::Incremental, 2, 2.0f, 1.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(engine::EnumToString(c.type) + " x" + std::to_string(c.loops));
        AnimCalls().clear();
        float value = 0;
        Tween::To<float>([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnStepComplete(Note("step"))
            .OnComplete(Note("done"));
        Tick(15, 0.1f);
        EXPECT_NEAR(value, c.afterOneAndAHalf, 1e-4f);
        Tick(30, 0.1f);
        EXPECT_NEAR(value, c.atEnd, 1e-4f);
        // The last loop also reports its step, and does so before the completion, so there is one
        // step for each loop and then "done".
        Strings expected(size_t(c.loops), "step");
        expected.push_back("done");
        EXPECT_EQ(AnimCalls(), expected);
    }
}

TEST_F(TweenTest, UnscaledTweensRunWhileTheGameIsPaused) {
    auto& a = Make("A");
    auto& b = Make("B");
    Tween::MoveLocal(a.transform(), Vector3(1, 0, 0), 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Tween::MoveLocal(b.transform(), Vector3(1, 0, 0), 1.0f).SetEase(Ease::Linear);
    // With a scale of 0 game time stands still, so only the tween set to unscaled time moves, by
    // 0.5 in five ticks.
    engine::Time::setTimeScale(0);
    Tick(5, 0.1f);
    EXPECT_NEAR(a.transform().localPosition().x, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(b.transform().localPosition().x, 0.0f);
    // The scale is set through a static call and not on this test's objects, so it is put back
    // here.
    engine::Time::setTimeScale(1);
}

TEST_F(TweenTest, ATweenOfADestroyedTargetStopsWithoutTouchingIt) {
    auto& o = Make();
    int writes = 0;
    Tween t = Tween::To<float>([] { return 0.0f; }, [&](float) { ++writes; }, 1.0f, 1.0f)
                  .SetTarget(o)
                  .OnComplete(Note("complete"));
    // This tween gets no SetTarget call; it is tied to the object through the transform it moves.
    Tween move = Tween::Move(o.transform(), Vector3(5, 0, 0), 1.0f);
    Tick(2, 0.1f);
    const int before = writes;
    engine::Destroy(o);
    Tick(20, 0.1f);
    EXPECT_EQ(writes, before);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(move.IsActive());
    EXPECT_TRUE(AnimCalls().empty());

    auto& other = Make("Other");
    Tween::Scale(other.transform(), 2.0f, 1.0f).OnComplete(Note("never"));
    Tween::Move(other.transform(), Vector3(1, 1, 1), 1.0f).OnComplete(Note("at once"));
    // Both tweens are found by the transform they act on. A plain kill skips completion, so
    // neither note may appear, and the scale stays 1 because no tick has run yet.
    EXPECT_EQ(Tween::Kill(other.transform()), 2);
    Tween::Rotate(other.transform(), Vector3(0, 90, 0), 1.0f).OnComplete(Note("completed by kill"));
    // Asking for completion runs the callback of the killed tween. The count of 1 also shows that
    // the two killed above are gone.
    EXPECT_EQ(Tween::Kill(other.transform(), true), 1);
    Tick(20, 0.1f);
    EXPECT_EQ(AnimCalls(), (Strings{"completed by kill"}));
    EXPECT_FLOAT_EQ(other.transform().localScale().x, 1.0f);
}

TEST_F(TweenTest, ASequenceKeepsTimelineOrderAtAnyFrameRate) {
    // On the timeline A runs from 0 to 0.3 s with the insert at 0.05 s. The callback, B and C all
    // begin at 0.3 s, in the order they were added. C ends at 0.4 s, and B ends the sequence at
    // 0.5 s.
    const Strings expected = {"A start", "inserted", "A done", "callback",     "B start",
                              "C start", "C done",   "B done", "sequence done"};
    // A step of 0.3 s covers all of A at once, so the insert still has to be placed between A's
    // start and its end. At 0.01 s the 60 ticks give 0.6 s, just enough for the whole sequence.
    for (float dt : {0.01f, 0.1f, 0.3f}) {
        SCOPED_TRACE(dt);
        AnimCalls().clear();
        auto& o = Make();
        Sequence s = Sequence::Create();
        s.Append(Tween::MoveLocal(o.transform(), Vector3(1, 0, 0), 0.3f)
                     .OnStart(Note("A start"))
                     .OnComplete(Note("A done")))
            .AppendCallback(Note("callback"))
            .Append(Tween::MoveLocal(o.transform(), Vector3(1, 2, 0), 0.2f)
                        .OnStart(Note("B start"))
                        .OnComplete(Note("B done")))
            .Join(Tween::Scale(o.transform(), 2.0f, 0.1f).OnStart(Note("C start")).OnComplete(Note("C done")))
            .InsertCallback(0.05f, Note("inserted"));
        s.OnComplete(Note("sequence done"));
        // The length is 0.3 + 0.2: the joined tween runs beside B, and callbacks take no time.
        EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
        Tick(60, dt);
        EXPECT_EQ(AnimCalls(), expected);
        EXPECT_EQ(o.transform().localPosition(), Vector3(1, 2, 0)) << "B started from where A ended";
    }
}

TEST_F(TweenTest, AShakeStaysInItsBoundsAndEndsExactlyWhereItBegan) {
    struct Case {
        const char* name;
        std::vector<float> starts;  // seconds after the first
    };
    // The second shake starts while the first has 0.65 s left, so it begins from a displaced
    // position. It must not take that position for home, or the object would end off its place.
    const std::vector<Case> cases = {{"one shake", {0.0f}}, {"two overlapping shakes", {0.0f, 0.35f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& o = Make();
        const Vector3 home(3.25f, 1.5f, -7.125f);
        o.transform().setLocalPosition(home);
        int completed = 0;
        float elapsed = 0;
        size_t next = 0;
        float widest = 0;
        for (int frame = 0; frame < 120; ++frame) {
            // The small allowance lets the start at 0.35 s fall on frame 21 even if the summed
            // frame times come out slightly short of it.
            while (next < c.starts.size() && c.starts[next] <= elapsed + 1e-6f) {
                Tween::ShakePosition(o.transform(), 1.0f, Vector3(1, 0, 1), 10, 90).OnComplete([&] {
                    ++completed;
                });
                ++next;
            }
            Tick(1, 1.0f / 60);
            elapsed += 1.0f / 60;
            const Vector3 offset = o.transform().localPosition() - home;
            EXPECT_EQ(offset.y, 0.0f);
            // One shake moves at most 1 along x and z, and overlapping shakes add up, so the limit
            // grows with their number. The strength along y is 0, so that axis may not move at
            // all.
            const float limit = float(c.starts.size());
            EXPECT_LE(std::abs(offset.x), limit + 1e-5f);
            EXPECT_LE(std::abs(offset.z), limit + 1e-5f);
            widest = std::max(widest, std::abs(offset.x) + std::abs(offset.z));
        }
        Tick(60, 1.0f / 60);
        EXPECT_EQ(completed, int(c.starts.size()));
        EXPECT_GT(widest, 0.2f) << "it did shake";
        EXPECT_EQ(o.transform().localPosition(), home) << "exactly";
    }
}

TEST_F(TweenTest, AShakeFollowsOtherMovesAndAPunchSpringsBack) {
    auto& o = Make();
    Tween::ShakePosition(o.transform(), 0.5f, 2.0f);
    Tween::PunchScale(o.transform(), Vector3(0.5f), 0.5f);
    // Ten moves of 0.1 add up to 1.0, and the first five happen while the shake is running. They
    // survive only if the shake adds and removes its own offset instead of writing a remembered
    // position back.
    for (int i = 0; i < 10; ++i) {
        o.transform().Translate(Vector3(0.1f, 0, 0), engine::Space::World);
        Tick(1, 0.1f);
    }
    EXPECT_NEAR(o.transform().localPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(o.transform().localPosition().y, 0.0f, 1e-5f);
    EXPECT_EQ(o.transform().localScale(), Vector3(1.0f));
}

}  // namespace
}  // namespace stash::testing
