// Movers following their character's movement lock, the code mover's contact report, the falling
// mover, and the probe's reading of sweeps that start against a wall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/collision.h"
#include "game/world/character/character_controller_max.h"
#include "game/world/character/character_falling.h"
#include "game/world/character/obstacle_probe.h"
#include "tests/game/world/character/movement_fixture.h"

namespace game::movement_testing {
namespace {

// What a mover's hooks were called with, kept outside the mover so that a call to a destroyed one
// would still show (and trip the address sanitizer).
std::vector<std::string>& Calls() {
    // The list lives as long as the process and is shared by the tests, which is why SetUp empties
    // it.
    static std::vector<std::string> calls;
    return calls;
}

// Writes one entry per hook call, so the order and the number of entries tell exactly which
// transitions a mover saw.
class RecordingMover : public CharacterMover {
  public:
    void OnActivate() override { Calls().push_back("activate"); }
    void OnDisactivate() override { Calls().push_back("disactivate"); }
};

class CharacterMoverTest : public MovementTest {
  public:
    void SetUp() override {
        MovementTest::SetUp();
        Calls().clear();
    }
    // Adds up both events of the movement lock. One subscribed mover accounts for 2, so a higher
    // number means a subscription was repeated or left behind.
    static int Listeners(ICharacter& c) {
        return c.IsCanMove().onAllow.listenerCount() + c.IsCanMove().onDisallow.listenerCount();
    }
    // Locks movement as a knock-down's fall does, and waits until the lock is gone.
    void FallAndGetUp(Character& c) {
        // The knock-down can outlast the lock of an earlier fall, so it is waited out first; the
        // hit below has to take the lock at once.
        ASSERT_TRUE(TickUntil([&] { return !c.IsKnockDown(); }, 500, kDt));
        c.Hit(true);
        ASSERT_FALSE(c.IsCanMove().IsAllow());
        ASSERT_TRUE(TickUntil([&] { return c.IsCanMove().IsAllow(); }, 500, kDt));
    }
};

// The lock has to reach the mover inside the call to Hit: both components are checked before
// another frame runs. The pilot keeps asking for motion throughout, so standing still while down
// and walking on afterwards are the mover's doing and not a change of input.
TEST_F(CharacterMoverTest, AKnockDownFallSwitchesTheMoverAndItsCapsuleOffUntilTheLockEnds) {
    for (MoverKind kind : {MoverKind::AI, MoverKind::Joystick}) {
        SCOPED_TRACE(kind == MoverKind::AI ? "AIMover" : "JoystickMover");
        Figure f = Standing(kind, {0, 0, 0});
        f.pilot->Hold({0, 0, 1});
        Tick(5, kDt);
        EXPECT_EQ(f.mover->GetCharacter(), f.character);

        f.character->Hit(true);
        EXPECT_FALSE(f.mover->enabled());
        EXPECT_FALSE(f.capsule->enabled()) << "a fallen figure collides through nothing";
        const float z = f.position().z;
        Tick(30, kDt);
        EXPECT_FLOAT_EQ(f.position().z, z) << "no walking while down";
        EXPECT_FALSE(f.mover->enabled());

        ASSERT_TRUE(TickUntil([&] { return f.character->IsCanMove().IsAllow(); }, 200, kDt));
        EXPECT_TRUE(f.mover->enabled());
        EXPECT_TRUE(f.capsule->enabled());
        Tick(10, kDt);
        // The knock-down may still slow the figure to 1.25 units a second. Ten frames of 0.02 s at
        // that speed cover 0.25, well above the 0.05 asked for.
        EXPECT_GT(f.position().z, z + 0.05f) << "it walks again, at the knock-down's speed";
        EXPECT_TRUE(f.capsule->isGrounded());
        // Both kinds start at the origin, so the first figure has to be gone before the second is
        // placed there.
        engine::DestroyImmediate(f.character->gameObject());
    }
}

// Repeated locking and enabling must not pile up subscriptions. The calls are counted as well as
// the listeners, because a doubled subscription would also show as doubled hook calls.
TEST_F(CharacterMoverTest, HooksFollowTheLockAndOnePairOfCallbacksRemainsAfterTenFalls) {
    GameObject& root = Body({0, kSkin, 0});
    auto& character = *root.GetComponent<Character>();
    auto& mover = root.AddComponent<RecordingMover>();
    Tick(1, kDt);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"activate"}));
    EXPECT_EQ(mover.GetCharacter(), &character);

    // Two different owners forbid the same lock. It opens when the last of them allows it again,
    // and the second Forbid causes no further call because the lock was already closed.
    character.IsCanMove().Forbid(this);
    character.IsCanMove().Forbid(&mover);
    character.IsCanMove().Allow(this);
    EXPECT_FALSE(mover.enabled()) << "still forbidden by one";
    character.IsCanMove().Allow(&mover);
    EXPECT_TRUE(mover.enabled());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"activate", "disactivate", "activate"}));

    for (int fall = 0; fall < 10; ++fall) FallAndGetUp(character);
    // Switching the component by hand runs the same pair of hooks as the lock does.
    for (int toggle = 0; toggle < 5; ++toggle) {
        mover.setEnabled(false);
        mover.setEnabled(true);
    }
    EXPECT_EQ(Listeners(character), 2) << "one onAllow and one onDisallow";
    // Three calls come from the steps above, two from each of ten falls and two from each of five
    // toggles: 3 + 20 + 10 = 33.
    EXPECT_EQ(Calls().size(), 3u + 2 * 10 + 2 * 5);

    Calls().clear();
    character.IsCanMove().Forbid(this);
    EXPECT_EQ(Calls(), std::vector<std::string>{"disactivate"}) << "one call per transition";
}

// Covers the ways a mover can go while its character's lock lives on, and the case where the lock
// goes first. A listener left behind would be called on a dead object, or would double the count
// that its successor is expected to produce.
TEST_F(CharacterMoverTest, ADestroyedMoverIsNeverCalledAgain) {
    // The two deferred cases differ in one frame: in the second, the lock is toggled while the old
    // mover still waits for its destruction.
    enum class Gone { Deferred, DeferredNotYetCarriedOut, Immediate, WithACharacterGoneFirst };
    struct Case {
        const char* what;
        Gone how;
    };
    const Case cases[] = {{"destroyed", Gone::Deferred},
                          {"destruction asked for, not yet carried out", Gone::DeferredNotYetCarriedOut},
                          {"destroyed at once", Gone::Immediate},
                          {"its character destroyed before it", Gone::WithACharacterGoneFirst}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& root = Body({0, kSkin, 0});
        Character* character = root.GetComponent<Character>();
        auto* mover = &root.AddComponent<RecordingMover>();
        Tick(1, kDt);
        Calls().clear();

        // With the character gone there is no lock left to toggle, so this case checks the mover's
        // own teardown and then skips the rest. The teardown may report one last switch-off or
        // nothing at all.
        if (c.how == Gone::WithACharacterGoneFirst) {
            engine::DestroyImmediate(*character);
            engine::DestroyImmediate(*mover);
            EXPECT_TRUE(Calls().empty() || Calls() == std::vector<std::string>{"disactivate"});
            engine::DestroyImmediate(root);
            continue;
        }
        if (c.how == Gone::Immediate)
            engine::DestroyImmediate(*mover);
        else
            engine::Destroy(*mover);
        if (c.how == Gone::Deferred) Tick(1, kDt);
        // A copy is taken now because the successor adds its own entries to the same list.
        const std::vector<std::string> atDestruction = Calls();

        // Its successor on the same figure hears the lock; the destroyed one never does.
        auto& next = root.AddComponent<RecordingMover>();
        // Drops the successor's activation, so that what follows counts the lock's calls alone.
        Calls().clear();
        for (int i = 0; i < 3; ++i) {
            character->IsCanMove().Forbid(this);
            character->IsCanMove().Allow(this);
        }
        // Three rounds of Forbid and Allow make six calls for one listening mover; a second one
        // still subscribed would make it twelve.
        EXPECT_EQ(Calls().size(), 6u) << "the successor's three pairs only";
        EXPECT_TRUE(next.enabled());
        EXPECT_LE(atDestruction.size(), 1u) << "at most its own OnDisable";
        // Lets a destruction that is still pending be carried out before the listeners are
        // counted.
        Tick(1, kDt);
        EXPECT_EQ(Listeners(*character), 2) << "the destroyed mover left the lock";
        engine::DestroyImmediate(root);
    }
}

// Sits on the figure's object and notes the raw reports, repeats included. The mover's own lists
// are compared against it, since those keep a collider once.
class ContactProbe : public engine::Behaviour {
  public:
    std::vector<std::string> met;  // one entry per report, by the other object's name
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override {
        met.push_back(hit.collider->gameObject().name);
    }
};

// The figure first walks into the racer and then slides along it into the crate, standing on the
// floor all the while. That gives three kinds of contact, many times over: the racer goes to
// touchedControllers, the other two to touchedColliders.
TEST_F(CharacterMoverTest, TheContactReportListsEachColliderOnceAndLogsEveryContactWithARacer) {
    GameObject& racer = Box("Racer", {0, 1, 2}, {2, 2, 1});
    // This component makes a plain box count as a racer.
    racer.AddComponent<CharacterControllerMax>();
    Box("Crate", {2, 0.5f, 1}, {1, 1, 1});
    Figure f = Standing(MoverKind::AI, {0, 0, 0});
    auto& seen = f.character->gameObject().AddComponent<ContactProbe>();
    auto& mover = dynamic_cast<AIMover&>(*f.mover);
    engine::LogCapture log;

    f.pilot->Hold({0, 0, 1});  // into the racer, for many frames of contact
    Tick(40, kDt);
    f.pilot->Hold({1, 0, 0});  // along it, into the crate
    Tick(40, kDt);

    const auto count = [&](const char* name) { return std::count(seen.met.begin(), seen.met.end(), name); };
    // Without many repeated reports, a list holding each name once would prove nothing.
    ASSERT_GT(count("Racer"), 10);
    ASSERT_GT(count("Crate"), 10);
    ASSERT_GT(count("Floor"), 10);
    auto names = [](const std::vector<engine::Ref<engine::Collider>>& list) {
        std::vector<std::string> out;
        // A listed reference turns null when its collider is destroyed, so it is tested before its
        // name is read.
        for (const auto& c : list) out.push_back(c ? c->gameObject().name : "(gone)");
        return out;
    };
    // The order is that of first contact: the floor underfoot, then the crate.
    EXPECT_EQ(names(mover.touchedColliders()), (std::vector<std::string>{"Floor", "Crate"}));
    EXPECT_EQ(names(mover.touchedControllers()), std::vector<std::string>{"Racer"});

    const std::vector<std::string> errors = log.Messages(engine::LogLevel::Error);
    // The log is not thinned out as the lists are: it has as many lines as the probe has reports
    // of the racer.
    EXPECT_EQ(static_cast<long>(errors.size()), count("Racer")) << "a line for every contact with the racer";
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "Hit Racer (BoxCollider) (0, 0, 1) 0.08")
        << "the first contact, walking at 0.1 a frame";
    for (const auto& line : errors) EXPECT_EQ(line.rfind("Hit Racer (BoxCollider) (", 0), 0u) << line;
}

// AIMover looks its capsule up when asked and again once the one it knew is destroyed.
// CharacterFalling looks once, at creation, so it stays without a capsule when one is added later.
TEST_F(CharacterMoverTest, MoversFindTheirCapsuleWhenItComesLater) {
    GameObject& root = Make("Figure");
    root.transform().setPosition({0, 3, 0});
    root.AddComponent<Character>();
    auto& mover = root.AddComponent<AIMover>();
    auto& falling = root.AddComponent<CharacterFalling>();
    EXPECT_EQ(mover.Controller(), nullptr);
    EXPECT_EQ(falling.Controller(), nullptr);
    // Called directly and without a capsule, Input has to return without touching the transform.
    mover.Input({1, 0, 0}, false);
    EXPECT_EQ(root.transform().position(), Vector3(0, 3, 0)) << "nothing to move yet";

    auto& capsule = root.AddComponent<engine::CharacterController>();
    EXPECT_EQ(mover.Controller(), &capsule);
    engine::DestroyImmediate(capsule);
    auto& second = root.AddComponent<engine::CharacterController>();
    EXPECT_EQ(mover.Controller(), &second) << "looked up again once the first is gone";
    EXPECT_EQ(falling.Controller(), nullptr) << "the falling mover takes its capsule at creation only";
}

// The speed equals the gravity's number and does not grow: at -9.81 a frame of 0.02 s drops 0.196,
// the first as well as the fifth. The second gravity shows that the value is read from the physics
// settings and is not a constant.
TEST_F(CharacterMoverTest, CharacterFallingFallsAtConstantSpeedUntilItLands) {
    for (float g : {-9.81f, -4.0f}) {
        SCOPED_TRACE(g);
        engine::Physics::setGravity({0, g, 0});
        GameObject& root = Body({0, 2, 0});
        root.AddComponent<CharacterFalling>();
        auto& capsule = *root.GetComponent<engine::CharacterController>();
        Tick(1, kDt);
        for (int frame = 0; frame < 5; ++frame) {
            const float y = root.transform().position().y;
            Tick(1, kDt);
            EXPECT_NEAR(root.transform().position().y - y, g * kDt, 1e-5f) << "frame " << frame;
        }
        ASSERT_TRUE(TickUntil([&] { return capsule.isGrounded(); }, 200, kDt));
        // Further frames on the ground show that the steady downward motion does not press the
        // figure through the floor.
        Tick(20, kDt);
        EXPECT_NEAR(root.transform().position().y, kSkin, 0.01f) << "standing on the floor";
        engine::DestroyImmediate(root);
    }
}

// The probe's sweep starts where the figure stands, so a wall beside it is only ever overlapped.
TEST_F(CharacterMoverTest, ASweepStartingAgainstAWallIsReadAsPointingAwayFromIt) {
    const Vector3 up{0, 1, 0};
    struct Case {
        const char* what;
        Vector3 origin;
        // Also decides whether the point must differ from the one the sweep reported.
        bool resolved;  // otherwise the hit stays as the sweep reported it
        Vector3 point;
        Vector3 normal;
    };
    // The first two origins lie 0.3 out from the wall's face, near enough for the probe's sphere
    // to overlap the wall before it moves.
    const float x = kWallFace + 0.3f;
    // The normal runs from the nearest point of the wall to the origin. Beside the top edge the
    // offset is (0.3, 0.2), which normalises to about (0.83, 0.55). An origin inside the wall has
    // no such direction, so the reported hit is kept.
    const Case cases[] = {
        {"beside the face", {x, 0.5f, 3}, true, {kWallFace, 0.5f, 3}, {1, 0, 0}},
        {"beside the top edge",
         {x, 2.2f, 3},
         true,
         {kWallFace, 2, 3},
         engine::Normalized(Vector3(0.3f, 0.2f, 0))},
        {"inside the wall", {kWallFace - 0.25f, 1, 3}, false, {kWallFace - 0.25f, 1, 3}, {0, -1, 0}},
    };
    const int obstacle = engine::LayerMask::GetMask({"Obstacle"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sweeping the Obstacle layer alone keeps the floor out of the results, so one hit is
        // expected.
        const auto hits = engine::Physics::SphereCastAll(c.origin, kProbeReach, up, 2, obstacle);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].distance, 0);
        // An overlap at the start has distance 0 and a normal opposite to the sweep, here straight
        // down, which says nothing about where the wall is.
        EXPECT_EQ(hits[0].normal, Vector3(0, -1, 0)) << "the engine's convention stays for its other callers";
        const engine::RaycastHit hit = ContactAtStart(hits[0], c.origin);
        EXPECT_EQ(hit.collider, hits[0].collider);
        EXPECT_NEAR(engine::Distance(hit.point, c.point), 0, 1e-4f);
        EXPECT_NEAR(engine::Distance(hit.normal, c.normal), 0, 1e-4f);
        EXPECT_EQ(hit.point == hits[0].point, !c.resolved);
    }
    // A hit met on the way is left alone.
    const auto ahead = engine::Physics::SphereCastAll({kWallFace + 2, 1, 0}, 0.5f, {-1, 0, 0}, 5, obstacle);
    ASSERT_EQ(ahead.size(), 1u);
    // This sphere of radius 0.5 starts 2 from the face and meets it after 1.5, so its hit carries
    // a real normal that must come through unchanged.
    const engine::RaycastHit kept = ContactAtStart(ahead[0], {kWallFace + 2, 1, 0});
    EXPECT_EQ(kept.point, ahead[0].point);
    EXPECT_EQ(kept.normal, ahead[0].normal);
}

}  // namespace
}  // namespace game::movement_testing
