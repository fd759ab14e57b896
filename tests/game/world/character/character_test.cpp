/*
 * Checks a character's measured motion and its knock-down. A hit raises the events, slows the
 * figure and forbids holding for the knock-down time, and a fall also forbids moving and turning
 * for the length of its clip. These locks run on separate clocks, so either may end first, and
 * several tests cut them short from outside or from a listener. The fixture builds a figure with
 * an animator and a holder below it, and Recorder notes the events and the times at which locks
 * change. Time moves on through Tick alone, so the moments can be worked out from frames.
 */
#include "game/world/character/character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/time/time.h"
#include "game/world/holding/holder.h"
#include "tests/game/world/character/figure_controller.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Animator;
using engine::GameObject;
using engine::Vector3;
using Type = engine::AnimatorControllerParameterType;

constexpr float kDt = 0.02f;

// Counts what a figure raises and when its locks change.
struct Recorder {
    // The counters show events raised twice or not at all. An empty time means that the change
    // never happened; a later change of the same lock overwrites the earlier time.
    int knockDowns = 0, outs = 0, hits = 0;
    std::optional<float> moveLockedAt, moveFreedAt, rotateFreedAt, holdLockedAt, holdFreedAt;

    // The listeners keep a pointer to this recorder, so it must not be moved or copied elsewhere
    // once attached.
    void Attach(Character& c) {
        c.onKnockDown.AddListener([this] { ++knockDowns; });
        c.onOutFromKnockDown.AddListener([this] { ++outs; });
        c.onHit().AddListener([this] { ++hits; });
        c.IsCanMove().onDisallow.AddListener([this] { moveLockedAt = engine::Time::time(); });
        c.IsCanMove().onAllow.AddListener([this] { moveFreedAt = engine::Time::time(); });
        c.IsCanRotate().onAllow.AddListener([this] { rotateFreedAt = engine::Time::time(); });
        if (Holder* h = c.GetHolder()) {
            h->IsCanHold().onDisallow.AddListener([this] { holdLockedAt = engine::Time::time(); });
            h->IsCanHold().onAllow.AddListener([this] { holdFreedAt = engine::Time::time(); });
        }
    }
};

class CharacterTest : public stash::testing::WorldTest {
  public:
    // Pieces below first: the character looks for them when it is created.
    Character& Figure(std::optional<float> fallFlat = 1.2f, bool withAnimator = true,
                      bool withHolder = true) {
        // The root is active from the start, so the character looks for its pieces as soon as it
        // is added. That is why it comes after the body and the hand.
        GameObject& root = GameObject::Create("Figure");
        auto below = [&](const char* name) -> GameObject& {
            GameObject& o = GameObject::Create(name);
            o.transform().SetParent(&root.transform(), false);
            return o;
        };
        if (withAnimator)
            below("Body").AddComponent<Animator>().setRuntimeAnimatorController(FigureController(fallFlat));
        Holder* holder = withHolder ? &below("Hand").AddComponent<Holder>() : nullptr;
        auto& c = root.AddComponent<Character>();
        // The link back from the holder has to wait until the character exists.
        if (holder) holder->character = &c;
        return c;
    }
    static bool Locked(const Forbidder& f) { return !f.IsAllow(); }
};

TEST_F(CharacterTest, MeasuredMotionFeedsTheAnimator) {
    struct Case {
        const char* what;
        Vector3 perFrame;
        float timeScale;
        float moveSpeed;
        bool move;
        float relativeSpeed;
    };
    // Speed is the distance of one frame over 0.02 s, and the animator gets it as a share of
    // moveSpeed. So 0.1 gives 5 units/s and a share of 1, and the diagonal (0.06, -0.08) has the
    // same length of 0.1. At 0.1 units/s the figure moves with a share of 0.02, while at 0.04 it
    // counts as standing although its share of 0.008 is still passed on.
    const Case cases[] = {
        {"0.1 per frame is 5 units/s", {0.1f, 0, 0}, 1, 5, true, 1},
        {"diagonal, 0.1 per frame", {0.06f, 0, -0.08f}, 1, 5, true, 1},
        {"0.1 units/s moves", {0.002f, 0, 0}, 1, 5, true, 0.02f},
        {"0.04 units/s stands", {0.0008f, 0, 0}, 1, 5, false, 0.008f},
        {"straight up counts as standing", {0, 0.5f, 0}, 1, 5, false, 0},
        {"paused", {0.1f, 0, 0}, 0, 5, false, 0},
        {"a field moveSpeed of 0 gives 0, not NaN", {0.1f, 0, 0}, 1, 0, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Character& figure = Figure();
        figure.moveSpeed = c.moveSpeed;
        Animator& animator = *figure.GetAnimationController();
        Tick();
        // The time scale is global, so it is set after the figure's first frame and put back to 1
        // before the next case.
        engine::Time::setTimeScale(c.timeScale);
        for (int frame = 1; frame <= 5; ++frame) {
            figure.transform().Translate(c.perFrame, engine::Space::World);
            Tick(1, kDt);
            // The regular step reads what the late step of the frame before measured.
            if (frame < 2) continue;
            EXPECT_EQ(animator.GetBool("Move"), c.move) << "frame " << frame;
            EXPECT_NEAR(animator.GetFloat("MoveSpeed"), c.relativeSpeed, 1e-3f) << "frame " << frame;
            // Velocity holds the movement of one frame, not of a second, and leaves out the
            // height. It keeps its value even when paused, where the speed reads 0.
            EXPECT_FLOAT_EQ(figure.Velocity().y, 0);
            EXPECT_NEAR(figure.Velocity().x, c.perFrame.x, 1e-6f);
        }
        engine::Time::setTimeScale(1);
        engine::DestroyImmediate(figure.gameObject());
    }
}

TEST_F(CharacterTest, AFrameOfNoDurationReadsNoSpeed) {
    Character& figure = Figure();
    // A frame of length 0 would make the speed a division by zero, so the result has to be a plain
    // zero vector.
    Tick(1, 0.0f);
    figure.SetVelocity({0.1f, 0, 0});
    EXPECT_EQ(figure.TimeScaledVelocity(), Vector3(0, 0, 0));
    Tick(1, kDt);
    // Set again after the tick, because the late step of that frame has measured the figure, which
    // stood still.
    figure.SetVelocity({0.1f, 0, 0});
    EXPECT_NEAR(figure.TimeScaledVelocity().x, 5, 1e-4f);
}

TEST_F(CharacterTest, AFigureStandingFarFromTheOriginNeverReadsAsMoving) {
    Character& original = Figure();
    struct Case {
        const char* what;
        std::function<Character&()> make;
    };
    // Each way puts the figure about 36 units from where a fresh character might believe it was.
    // Taken as one frame's movement at 1/60 s, that would read as more than 2000 units/s. The
    // position to measure from therefore has to be taken anew at the first frame and again after
    // the component is enabled.
    const Case cases[] = {
        {"instantiated there",
         [&]() -> Character& {
             GameObject& copy = engine::Instantiate(original.gameObject(), Vector3{20, 0, 30},
                                                    engine::Quaternion{1, 0, 0, 0});
             return *copy.GetComponent<Character>();
         }},
        {"placed there after it was made",
         [&]() -> Character& {
             Character& c = Figure();
             c.transform().setPosition({20, 0, 30});
             return c;
         }},
        {"moved there while disabled",
         [&]() -> Character& {
             Character& c = Figure();
             Tick(2);
             c.setEnabled(false);
             c.transform().setPosition({20, 0, 30});
             Tick(2);
             c.setEnabled(true);
             return c;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Character& figure = c.make();
        // The first frames matter most, as a wrong starting position would show there and be gone
        // afterwards.
        for (int frame = 1; frame <= 4; ++frame) {
            Tick(1, 1.0f / 60);
            EXPECT_FALSE(figure.GetAnimationController()->GetBool("Move")) << "frame " << frame;
            EXPECT_FLOAT_EQ(figure.GetAnimationController()->GetFloat("MoveSpeed"), 0) << "frame " << frame;
            EXPECT_EQ(figure.Velocity(), Vector3(0, 0, 0)) << "frame " << frame;
        }
    }
}

TEST_F(CharacterTest, KnockDownLocksForItsTimesSlowsTheFigureAndRaisesEachEventOnce) {
    struct Case {
        const char* what;
        bool fall;
        std::optional<float> fallFlat;  // none: the controller lacks the clip
        float moveLock;                 // seconds movement and rotation stay forbidden
    };
    // The fall lock lasts as long as the FallFlat clip, whether that is shorter or longer than the
    // 2 s knock-down. Without the clip its length counts as 0 and the lock ends one frame later,
    // hence kDt. The 0 of the first case is not used, as no lock is expected there.
    const Case cases[] = {
        {"without fall", false, 1.2f, 0},
        {"fall shorter than the knock-down", true, 1.2f, 1.2f},
        {"fall longer than the knock-down", true, 3.0f, 3.0f},
        {"fall without a FallFlat clip", true, std::nullopt, kDt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Character& figure = Figure(c.fallFlat);
        Holder& holder = *figure.GetHolder();
        Animator& animator = *figure.GetAnimationController();
        Recorder seen;
        seen.Attach(figure);
        Tick();
        engine::LogCapture log;
        // The hit falls between two frames, so this is the time at which its locks begin.
        const float hitAt = engine::Time::time();

        figure.Hit(c.fall);
        EXPECT_TRUE(figure.IsKnockDown());
        // A quarter of the normal 5, for walking and turning alike, and with or without a fall.
        EXPECT_FLOAT_EQ(figure.MoveSpeed(), 1.25f);
        EXPECT_FLOAT_EQ(figure.RotationSpeed(), 1.25f);
        EXPECT_TRUE(Locked(holder.IsCanHold()));
        EXPECT_EQ(Locked(figure.IsCanMove()), c.fall);
        EXPECT_EQ(Locked(figure.IsCanRotate()), c.fall);
        EXPECT_EQ(animator.GetBool("Fall"), c.fall);
        // The missing clip is reported by a hit with a fall. A hit without one does not need the
        // clip.
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Cant find animation called FallFlat"),
                  c.fall && !c.fallFlat);

        Tick(50, kDt);  // 1 s in: still knocked down
        EXPECT_FLOAT_EQ(figure.MoveSpeed(), 1.25f);
        EXPECT_FLOAT_EQ(figure.RotationSpeed(), 1.25f);
        // Waits for both ends, since the knock-down is the last to finish with a fall of 1.2 s and
        // the fall lock with one of 3 s.
        ASSERT_TRUE(
            TickUntil([&] { return !figure.IsKnockDown() && figure.IsCanMove().IsAllow(); }, 500, kDt));
        // Ten more frames, so that an event raised a second time after the end would be counted
        // below.
        Tick(10, kDt);

        EXPECT_FLOAT_EQ(figure.MoveSpeed(), 5);
        EXPECT_FLOAT_EQ(figure.RotationSpeed(), 5);
        ASSERT_TRUE(seen.holdLockedAt && seen.holdFreedAt);
        // The routines look at the clock once a frame, so a lock may end up to one frame late but
        // not early. The extra 0.001 is for float rounding.
        EXPECT_NEAR(*seen.holdFreedAt - hitAt, figure.knockDownTime, kDt + 1e-3f);
        EXPECT_GE(*seen.holdFreedAt - hitAt, figure.knockDownTime - 1e-3f);
        if (c.fall) {
            ASSERT_TRUE(seen.moveLockedAt && seen.moveFreedAt && seen.rotateFreedAt);
            EXPECT_FLOAT_EQ(*seen.moveLockedAt, hitAt);
            EXPECT_GE(*seen.moveFreedAt - hitAt, c.moveLock - 1e-3f);
            EXPECT_LE(*seen.moveFreedAt - hitAt, c.moveLock + kDt + 1e-3f);
            // Movement and rotation are locked by the same fall and must be freed in the same
            // frame.
            EXPECT_FLOAT_EQ(*seen.rotateFreedAt, *seen.moveFreedAt);
        } else {
            EXPECT_FALSE(seen.moveLockedAt) << "movement stays allowed";
        }
        EXPECT_TRUE(figure.IsCanRotate().IsAllow() && holder.IsCanHold().IsAllow());
        EXPECT_EQ(seen.knockDowns, 1);
        EXPECT_EQ(seen.outs, 1);
        EXPECT_EQ(seen.hits, 1);
        engine::DestroyImmediate(figure.gameObject());
    }
}

TEST_F(CharacterTest, ASecondHitDuringTheKnockDownChangesNothingAndOneAfterItCounts) {
    Character& figure = Figure();
    Recorder seen;
    seen.Attach(figure);
    Tick();
    figure.Hit(true);
    // 0.5 s in, the animator has consumed "Fall". If it turned true again below, the second hit
    // would have set it.
    Tick(25, kDt);  // the animator has used the trigger
    ASSERT_FALSE(figure.GetAnimationController()->GetBool("Fall"));

    figure.Hit(true);
    figure.Hit();
    EXPECT_EQ(seen.hits, 1);
    EXPECT_EQ(seen.knockDowns, 1);
    // A single forbidder on each lock: an ignored hit must not add one, or the figure would stay
    // locked after the first is taken away.
    EXPECT_EQ(figure.IsCanMove().forbidders().size(), 1u);
    EXPECT_EQ(figure.GetHolder()->IsCanHold().forbidders().size(), 1u);
    EXPECT_FALSE(figure.GetAnimationController()->GetBool("Fall"));

    // The knock-down ends 2 s after the first hit, not the second.
    Tick(70, kDt);
    EXPECT_TRUE(figure.IsKnockDown());
    Tick(6, kDt);
    EXPECT_FALSE(figure.IsKnockDown());
    figure.Hit();
    EXPECT_TRUE(figure.IsKnockDown());
    EXPECT_EQ(seen.hits, 2);
    EXPECT_EQ(seen.knockDowns, 2);
}

TEST_F(CharacterTest, AFigureCutShortDuringAFallComesBackFree) {
    enum class Cut { Deactivate, Disable, Destroy };
    struct Case {
        const char* what;
        Cut cut;
    };
    const Case cases[] = {{"object deactivated", Cut::Deactivate},
                          {"component disabled", Cut::Disable},
                          {"destroyed", Cut::Destroy}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The fall outlasts the knock-down, so a second hit overlaps the first one's fall lock.
        Character& figure = Figure(3.0f);
        Holder& holder = *figure.GetHolder();
        Recorder seen;
        seen.Attach(figure);
        Tick();
        figure.Hit(true);
        // 2.5 s: the knock-down is over, so the next hit counts, but the first fall still holds
        // its lock. That gives two forbidders on movement at once.
        Tick(125, kDt);
        ASSERT_FALSE(figure.IsKnockDown());
        figure.Hit(true);
        ASSERT_EQ(figure.IsCanMove().forbidders().size(), 2u);
        ASSERT_TRUE(Locked(holder.IsCanHold()));
        Tick(5, kDt);

        if (c.cut == Cut::Destroy) {
            // The Ref turns empty when its object is destroyed, which happens during the tick and
            // not in the Destroy call itself. The plain references figure and holder must not be
            // used after that, so the case ends here.
            engine::Ref<Character> ref(figure);
            engine::Destroy(figure.gameObject());
            Tick();
            EXPECT_FALSE(ref);
            EXPECT_EQ(seen.outs, 1) << "nothing is raised for a figure being destroyed";
            continue;
        }
        if (c.cut == Cut::Deactivate)
            figure.gameObject().SetActive(false);
        else
            figure.setEnabled(false);
        // Checked without a tick: the clean-up belongs to the moment of disabling, as the stopped
        // routines will not come back to do it. Both fall locks have to go, not just the latest.
        EXPECT_FALSE(figure.IsKnockDown());
        EXPECT_EQ(seen.outs, 2) << "the cut-short knock-down still gets its pair";
        EXPECT_TRUE(figure.IsCanMove().forbidders().empty());
        EXPECT_TRUE(figure.IsCanRotate().forbidders().empty());
        EXPECT_TRUE(holder.IsCanHold().forbidders().empty());
        EXPECT_FLOAT_EQ(figure.MoveSpeed(), 5);

        Tick(10, kDt);
        if (c.cut == Cut::Deactivate)
            figure.gameObject().SetActive(true);
        else
            figure.setEnabled(true);
        Tick(200, kDt);  // past the moments the stopped routines would have ended
        // A second end would mean that a routine had survived the cut and finished the same
        // knock-down again.
        EXPECT_EQ(seen.outs, 2);
        EXPECT_TRUE(figure.IsCanMove().IsAllow() && figure.IsCanRotate().IsAllow() &&
                    holder.IsCanHold().IsAllow());

        // The figure has to be fully usable afterwards: a new hit counts as the third and sets its
        // locks as before.
        figure.Hit(true);
        EXPECT_EQ(seen.hits, 3);
        EXPECT_TRUE(figure.IsKnockDown());
        EXPECT_TRUE(Locked(figure.IsCanMove()) && Locked(holder.IsCanHold()));
        engine::DestroyImmediate(figure.gameObject());
    }
}

TEST_F(CharacterTest, AListenerThatHidesTheFigureInTheMiddleOfAHitLeavesNoLock) {
    enum class From { KnockDown, MovementLock };
    for (From from : {From::KnockDown, From::MovementLock}) {
        SCOPED_TRACE(from == From::KnockDown ? "onKnockDown" : "the movement lock's onDisallow");
        Character& figure = Figure();
        Holder& holder = *figure.GetHolder();
        int outs = 0;
        // The listener runs inside Hit, so the figure is switched off while the hit is still being
        // carried out. Each step after the callback has to notice this, or it would forbid
        // something that no routine is left to allow again.
        auto hide = [&] { figure.gameObject().SetActive(false); };
        if (from == From::KnockDown)
            figure.onKnockDown.AddListener(hide);
        else
            figure.IsCanMove().onDisallow.AddListener(hide);
        figure.onOutFromKnockDown.AddListener([&] { ++outs; });
        Tick();
        figure.Hit(true);
        // Nothing is ticked between the hit and these checks, so the figure must already be free
        // when Hit returns.
        EXPECT_EQ(outs, 1);
        EXPECT_FALSE(figure.IsKnockDown());
        // The steps the routines were in the middle of did not go on to forbid.
        EXPECT_TRUE(holder.IsCanHold().IsAllow());
        EXPECT_TRUE(figure.IsCanMove().IsAllow());
        EXPECT_TRUE(figure.IsCanRotate().IsAllow());
        engine::DestroyImmediate(figure.gameObject());
    }
}

TEST_F(CharacterTest, AFigureMissingItsAnimatorOrHolderIsReportedAndStillTakesHits) {
    struct Case {
        const char* what;
        bool animator;
        bool holder;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"no animator", false, true, {"The figure has no animation controller below it"}},
        {"no holder", true, false, {"The figure has no Holder below it"}},
        {"neither",
         false,
         false,
         {"The figure has no animation controller below it", "The figure has no Holder below it"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up before the figure is made, since the missing pieces are reported while it is
        // being created, the animator before the holder.
        engine::LogCapture log;
        Character& figure = Figure(1.2f, c.animator, c.holder);
        EXPECT_EQ(log.Messages(engine::LogLevel::Error), c.errors);
        for (const auto& line : log.Lines()) EXPECT_EQ(line.context, "Figure");
        int hits = 0;
        figure.onHit().AddListener([&] { ++hits; });
        Tick();
        // The messages from creation are dropped, so the count at the end covers just the hit and
        // the time after it.
        log.Clear();

        figure.Hit(true);
        EXPECT_EQ(hits, 1) << "the hit went through to onHit";
        EXPECT_TRUE(figure.IsKnockDown());
        EXPECT_TRUE(Locked(figure.IsCanMove()));
        Tick(1, kDt);
        // With an animator the 1.2 s clip still holds the lock after one frame. Without one the
        // fall has no length and the lock is gone by then.
        EXPECT_EQ(figure.IsCanMove().IsAllow(), !c.animator)
            << "without an animator the fall lock lasts one frame";
        // 3 s are enough for both the 2 s knock-down and the 1.2 s fall to end.
        Tick(150, kDt);
        EXPECT_FALSE(figure.IsKnockDown());
        EXPECT_TRUE(figure.IsCanMove().IsAllow());
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u) << "logged once, at creation";
        engine::DestroyImmediate(figure.gameObject());
    }
}

TEST_F(CharacterTest, HitIsBindableByNameWithAndWithoutFall) {
    Character& trapped = Figure();
    Character& shot = Figure();
    engine::Event<> trap, bullet;
    // The method is found by its name as text, so renaming Hit would break such bindings without a
    // compile error. The payload of true becomes the fall argument; the call without a payload
    // hits without a fall.
    trap.AddPersistentCall(trapped, "Hit", engine::Payload(true));
    bullet.AddPersistentCall(shot, "Hit");
    Tick();
    trap.Invoke();
    bullet.Invoke();
    EXPECT_TRUE(trapped.IsKnockDown() && shot.IsKnockDown());
    EXPECT_TRUE(Locked(trapped.IsCanMove()));
    EXPECT_FALSE(Locked(shot.IsCanMove()));
}

TEST_F(CharacterTest, AnimationLengthIsThatOfTheFirstClipWithExactlyTheName) {
    // An override set puts its replacement in place of "Idle": two clips are called "FallFlat".
    auto base = std::make_shared<engine::AnimatorController>();
    // With the override the clips read, in order, "fallflat" of 0.4 s, "FallFlat" of 0.7 s in the
    // place of "Idle", and "FallFlat" of 1.2 s. The exact name gives 0.7, the first match, and not
    // 0.4, which differs in case.
    base->clips = {
        {"fallflat", 0.4f, false, {}, {}}, {"Idle", 1.0f, true, {}, {}}, {"FallFlat", 1.2f, false, {}, {}}};
    base->layers.resize(1);
    base->layers[0].states = {StateOf("Idle")};
    base->Validate();
    auto overrides = std::make_shared<engine::AnimatorOverrideController>();
    overrides->runtimeAnimatorController = base;
    overrides->SetOverride("Idle", {"FallFlat", 0.7f, false, {}, {}});
    Animator& animator = Make("Figure").AddComponent<Animator>();
    animator.setRuntimeAnimatorController(overrides);
    Animator& bare = Make("Bare").AddComponent<Animator>();

    struct Case {
        const Animator* animator;
        const char* name;
        float length;
        bool error;
    };
    // A name that differs in case, an unknown one and an animator without a controller all end the
    // same way: a length of 0 and one logged error. The zero is what lets a fall without its clip
    // go on with a lock of a single frame.
    const Case cases[] = {
        {&animator, "FallFlat", 0.7f, false}, {&animator, "fallflat", 0.4f, false},
        {&animator, "FALLFLAT", 0, true},     {&animator, "Jump", 0, true},
        {&bare, "FallFlat", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        EXPECT_FLOAT_EQ(Character::GetAnimationLength(*c.animator, c.name), c.length);
        if (c.error)
            EXPECT_EQ(log.Messages(engine::LogLevel::Error),
                      std::vector<std::string>{std::string("Cant find animation called ") + c.name});
        else
            EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
    }
}

}  // namespace
}  // namespace game
