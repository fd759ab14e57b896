/*
 * Checks the marker that runs ahead of a moving figure and the spine that leans with a moving
 * body. For the marker, a fake figure hands out a velocity the test sets, CharacterDirectionShower
 * turns it into a place and a visibility, and FollowMe lifts the marker out of the figure's
 * hierarchy. For the spine, the body is moved by hand between frames, because ElasticCharacter
 * measures its velocity from that motion. Objects are wired while inactive and switched on last,
 * so that their start-up code finds the references set.
 */
#include "game/world/character/presentation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/time/time.h"
#include "game/world/character/ground_plane.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector3;

// A figure whose speed the test sets.
class FakeFigure : public engine::Behaviour, public ICharacter {
  public:
    // Handed out unchanged by TimeScaledVelocity, so a test sets here exactly what the shower
    // reads.
    Vector3 v{0, 0, 0};
    float speed = 5;
    float MoveSpeed() const override { return speed; }
    void setMoveSpeed(float value) override { speed = value; }
    float RotationSpeed() const override { return 0; }
    void setRotationSpeed(float) override {}
    Forbidder& IsCanMove() override { return move_; }
    Forbidder& IsCanRotate() override { return rotate_; }
    engine::Event<>& onHit() override { return hit_; }
    Vector3 TimeScaledVelocity() const override { return v; }

  private:
    Forbidder move_, rotate_;
    engine::Event<> hit_;
};

class PresentationTest : public stash::testing::WorldTest {
  public:
    // A figure at `at` with a shower and its marker authored below it, lifted out by FollowMe.
    void MakeFigure(const Vector3& at, bool useLerp) {
        auto& o = Make("Figure");
        // Kept inactive until the fields below are set: the components would otherwise start with
        // null references.
        o.SetActive(false);
        o.transform().setPosition(at);
        figure = &o.AddComponent<FakeFigure>();
        auto& marker = engine::GameObject::Create("Marker", o.transform());
        // The small authored lift is there to show that it does not survive: the tests expect the
        // marker level with the figure.
        marker.transform().setLocalPosition({0, 0.05f, 0});
        follow = &marker.AddComponent<FollowMe>();
        follow->target = &o.transform();
        shower = &o.AddComponent<CharacterDirectionShower>();
        shower->dirTarget = &marker.transform();
        shower->minRadius = 0.6f;
        shower->maxRadius = 1.6f;
        shower->useLerp = useLerp;
        o.SetActive(true);
    }
    engine::Transform& Marker() { return *shower->dirTarget; }
    FakeFigure* figure = nullptr;
    CharacterDirectionShower* shower = nullptr;
    FollowMe* follow = nullptr;
};

// The distance is 0.6 + (1.6 - 0.6) * speed / MoveSpeed, with the ratio held to 1: at 2.5 of 5 it
// is 1.1, and at 9 of 5 it stays 1.6. Without level motion the marker is hidden on the figure
// itself.
TEST_F(PresentationTest, TheMarkerLiesAheadBySpeedLevelWithTheFigureAndHidesAtAStandstill) {
    struct Case {
        const char* name;
        float moveSpeed;
        Vector3 v;
        float distance;
        bool shown;
    };
    const Case cases[] = {
        {"standing", 5, {0, 0, 0}, 0, false},
        {"half speed", 5, {2.5f, 0, 0}, 1.1f, true},
        {"full speed", 5, {0, 0, 5}, 1.6f, true},
        {"above full speed", 5, {0, 0, 9}, 1.6f, true},
        {"a figure that cannot move", 0, {0, 0, 3}, 0.6f, true},
        {"falling straight down", 5, {0, -4, 0}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Raised ground: the marker keeps the figure's height.
        MakeFigure({2, 1.5f, -1}, false);
        figure->speed = c.moveSpeed;
        figure->v = c.v;
        Tick();
        const Vector3 feet = figure->transform().position();
        const Vector3 m = Marker().position();
        EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.z));
        EXPECT_FLOAT_EQ(m.y, feet.y) << "level with the figure";
        EXPECT_NEAR(engine::Distance(m, feet), c.distance, 1e-4f);
        // A hidden marker has no direction to compare, so those rows skip this check.
        if (c.distance > 0) {
            const Vector3 along = Flatten(c.v);
            EXPECT_GT(engine::Dot(m - feet, along), 0) << "ahead along the motion";
        }
        EXPECT_EQ(Marker().gameObject().activeSelf(), c.shown);
        // Destroy is carried out later, so a frame runs before the next case makes its figure.
        engine::Destroy(figure->gameObject());
        Tick();
    }
}

TEST_F(PresentationTest, FollowMeLiftsTheMarkerOutAndItDiesWithTheFigure) {
    MakeFigure({1, 0, 2}, true);
    auto& marker = Marker();
    EXPECT_EQ(marker.parent(), nullptr) << "a scene root from creation";
    EXPECT_EQ(marker.position(), figure->transform().position()) << "on its target";
    // The figure faces +x while it moves along +z, which separates the direction of motion from
    // the facing.
    figure->transform().setEulerAngles({0, 90, 0});
    figure->v = {0, 0, 5};
    Tick();
    // One frame takes the marker less than a fifth of the way, 0.32 of 1.6.
    EXPECT_LT(engine::Distance(marker.position(), figure->transform().position()), 1.6f * 0.2f)
        << "with useLerp the marker trails towards its goal";
    Tick(200);
    EXPECT_NEAR(engine::Distance(marker.position(), figure->transform().position()), 1.6f, 1e-3f);
    EXPECT_NEAR(marker.eulerAngles().y, 0, 1e-3f) << "it never turns with the figure";
    figure->v = {0, 0, 0};
    // The velocity is already 0, but the marker is still away from the figure. It is hidden when
    // it has trailed back, not when the figure stops.
    Tick();
    EXPECT_TRUE(marker.gameObject().activeSelf()) << "it trails back and shows a few frames more";
    Tick(60);
    EXPECT_FALSE(marker.gameObject().activeSelf());

    // Taken while the marker exists; the reference reads as null once its object is destroyed. The
    // marker has no parent by now, so it does not go with the figure's hierarchy by itself.
    engine::Ref<engine::GameObject> lifted = &marker.gameObject();
    engine::Destroy(figure->gameObject());
    Tick(2);
    EXPECT_FALSE(lifted) << "destroyed with the object it was lifted from";
}

TEST_F(PresentationTest, ADisabledFollowMeStaysWhereItWasAuthored) {
    auto& o = Make("Figure");
    auto& child = engine::GameObject::Create("Marker", o.transform());
    // The child is inactive while FollowMe is added and disabled, so the lifting has no chance to
    // run first.
    child.SetActive(false);
    auto& f = child.AddComponent<FollowMe>();
    f.target = &o.transform();
    f.setEnabled(false);
    child.SetActive(true);
    Tick();
    EXPECT_EQ(child.transform().parent(), &o.transform());
}

// Two components each lack one reference: the shower has no character above it and the elastic
// body no spine. Three frames must still give two errors in total, so neither reports again per
// frame.
TEST_F(PresentationTest, MissingReferencesLogOnceAndDoNothing) {
    engine::LogCapture log;
    auto& lone = Make("Lone");
    lone.SetActive(false);
    auto& s = lone.AddComponent<CharacterDirectionShower>();
    s.dirTarget = &Make("Marker").transform();
    auto& e = lone.AddComponent<ElasticCharacter>();
    lone.SetActive(true);
    Tick(3);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No character above"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No spine to lean"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    // The marker was assigned, so an untouched position shows that the shower stopped before using
    // it.
    EXPECT_EQ(s.dirTarget->position(), Vector3(0, 0, 0));
    EXPECT_TRUE(e.info.empty());
}

TEST_F(PresentationTest, TheSpineLeansIntoSidewaysMotionSmoothedAndKeepsItWhilePaused) {
    auto& body = Make("Body");
    body.SetActive(false);
    auto& spine = engine::GameObject::Create("Spine", body.transform());
    auto& e = body.AddComponent<ElasticCharacter>();
    e.spine = &spine.transform();
    body.SetActive(true);
    // The first frame records where the body stands; without it there is no earlier position to
    // measure from.
    Tick();  // start
    // One frame 0.02 s at 1 unit a second to the right (the figure's right is +x).
    body.transform().setPosition(body.transform().position() + Vector3(0.02f, 0, 0));
    Tick();
    // The new measure is 1 and weighs a fifth: 0 + 0.2 * (1 - 0) = 0.2. The next frame gives 0.2 +
    // 0.2 * (1 - 0.2) = 0.36.
    EXPECT_NEAR(e.velocity.x, 0.2f, 1e-4f) << "a fifth of the new measure";
    // Called by hand, as this body has no animator to trigger it.
    e.OnAnimatorMove();
    const Vector3 lean = spine.transform().localEulerAngles();
    // Euler angles are read back in the range 0 to 360, so a lean of -15 arrives as 345.
    const auto signedAngle = [](float a) { return a > 180 ? a - 360 : a; };
    EXPECT_NEAR(signedAngle(lean.x), -15, 1e-3f);
    EXPECT_NEAR(signedAngle(lean.z), -0.4f, 1e-3f) << "into the motion: z below 0";
    EXPECT_EQ(e.info, "0 0.4");
    body.transform().setPosition(body.transform().position() + Vector3(0.02f, 0, 0));
    Tick();
    EXPECT_NEAR(e.velocity.x, 0.36f, 1e-4f);

    const float scale = engine::Time::timeScale();
    // With no time passing, the unit moved below would be divided by zero. The measure has to be
    // skipped, leaving the last velocity in place.
    engine::Time::setTimeScale(0);
    body.transform().setPosition(body.transform().position() + Vector3(1, 0, 0));
    Tick();
    // Restored before the check, because the time scale is global and would stop the frames of
    // later tests.
    engine::Time::setTimeScale(scale);
    EXPECT_NEAR(e.velocity.x, 0.36f, 1e-4f) << "paused: the last velocity stays";
}

}  // namespace
}  // namespace game
