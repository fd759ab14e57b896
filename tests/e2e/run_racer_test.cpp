#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/runner.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/core/touch_controls.h"
#include "game/run/player.h"
#include "game/world/character/character_controller_max.h"
#include "game/world/character/ground_plane.h"
#include "tests/e2e/stick_driver.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::Vector3;

constexpr float kDt = StickDriver::kDt;
// The practice ground, along +z: the step's top, and the lower ground past the ledge.
constexpr float kStepTop = 0.4f;
constexpr float kLowerGround = -1;
constexpr float kLedgeZ = 10;

// Plays the shipped run scene's practice ground with the thumb on the stick and the space key.
class RunRacerEndToEnd : public ::testing::Test {
  public:
    void SetUp() override {
        RunOptions o;
        o.scene = "run";
        o.contentDir = STASH_CONTENT_DIR;
        o.dataDir = data.path();
        o.fixedDelta = kDt;
        session = std::make_unique<GameSession>(o);
        session->Tick(kDt);
        player = engine::FindObjectOfType<game::Player>();
        ASSERT_NE(player, nullptr);
        racer = player->controller.get();
        ASSERT_NE(racer, nullptr);
        for (auto* r : engine::FindObjectsOfType<game::CharacterControllerMax>())
            if (r != racer) other = r;
        ASSERT_NE(other, nullptr) << "the scene has an AI racer";
        auto* joystick = engine::FindObjectOfType<game::Joystick2>();
        ASSERT_NE(joystick, nullptr);
        stick = std::make_unique<StickDriver>(*session, *joystick, racer->transform());
        // Standing in for the run mode's controller: its gravity, and the race gate opened.
        engine::Physics::setGravity({0, -15, 0});
        racer->setCanMove(true);
        stick->Tick(10);
    }
    void TearDown() override {
        stick.reset();
        session.reset();
    }
    engine::Rigidbody& Body() const { return *racer->GetComponent<engine::Rigidbody>(); }
    float FlatSpeed() const { return engine::Magnitude(game::Flatten(Body().velocity())); }
    std::string Where() const {
        const Vector3 p = racer->transform().position();
        std::ostringstream s;
        s << "at (" << p.x << ", " << p.y << ", " << p.z << ") moving " << FlatSpeed();
        return s.str();
    }
    void TapSpace() {
        engine::Input::Feed().SetKey(engine::KeyCode::Space, true);
        stick->Tick();
        engine::Input::Feed().SetKey(engine::KeyCode::Space, false);
    }
    // Ticks with the stick as it is until `done`, at most `limit` frames.
    template <class F>
    ::testing::AssertionResult Until(F&& done, int limit, const char* what) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return ::testing::AssertionSuccess();
            stick->Tick();
        }
        if (done()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "not " << what << " within " << limit << " frames; " << Where();
    }

    testing::TempDir data;
    std::unique_ptr<GameSession> session;
    game::Player* player = nullptr;
    game::CharacterControllerMax* racer = nullptr;
    game::CharacterControllerMax* other = nullptr;
    std::unique_ptr<StickDriver> stick;
};

TEST_F(RunRacerEndToEnd, TheRacerRunsStopsJumpsDropsAndFellsAnotherByInputAlone) {
    ASSERT_TRUE(racer->isGrounded()) << Where();

    // 1. Stick forward: top speed within 2 s, held.
    stick->Press();
    stick->Drag({0, 1});
    ASSERT_TRUE(Until([&] { return std::abs(FlatSpeed() - 5) < 0.1f; }, 100, "at top speed"));
    for (int i = 0; i < 15; ++i) {
        stick->Tick();
        EXPECT_NEAR(FlatSpeed(), 5, 0.1f) << Where();
    }
    EXPECT_NEAR(racer->transform().forward().z, 1, 1e-3f) << "facing where it runs";

    // 2. The finger lifted: it brakes to a stand within 1 s.
    stick->Lift();
    ASSERT_TRUE(Until([&] { return FlatSpeed() < 0.1f; }, 50, "standing"));
    ASSERT_LT(racer->transform().position().z, -1.0f) << "short of the step " << Where();

    // 3. Onto the step with a jump, then off the ledge onto the lower ground.
    stick->Press();
    stick->Drag({0, 1});
    ASSERT_TRUE(Until([&] { return racer->transform().position().z > -0.2f; }, 100, "near the step"));
    TapSpace();
    ASSERT_TRUE(Until(
        [&] { return racer->isGrounded() && std::abs(racer->transform().position().y - kStepTop) < 0.02f; },
        50, "standing on the step"));
    ASSERT_TRUE(
        Until([&] { return racer->transform().position().z > kLedgeZ + 0.5f; }, 150, "past the ledge"));
    ASSERT_TRUE(Until(
        [&] {
            return racer->groundedThisStep() &&
                   std::abs(racer->transform().position().y - kLowerGround) < 0.02f;
        },
        50, "landed on the lower ground"));

    // 4. Head-on into the AI racer standing against the wall, gently: racers meeting fast spring
    // apart. Pressed for over half a second, it is shoved and falls.
    const float aiZ = other->transform().position().z;
    const Vector3 before{racer->transform().position().x, kLowerGround, aiZ - 0.75f};
    ASSERT_TRUE(stick->WalkTo(before, 400, 0.03f, 1.0f));
    stick->Drag({0, 0.12f});
    ASSERT_TRUE(Until([&] { return !racer->pushContacts().empty(); }, 200, "touching the AI racer"));
    ASSERT_FALSE(other->IsKnockDown());
    // Resting racers' contact drops for a step now and then (the engine's), which restarts the
    // half second of pressing: allowed a few restarts.
    ASSERT_TRUE(Until([&] { return other->IsKnockDown(); }, 200, "pressing it over"));
    stick->Lift();
    EXPECT_FALSE(racer->IsKnockDown());
    EXPECT_FALSE(other->IsCanMove().IsAllow()) << "locked while it falls";
    stick->Tick(2);
    EXPECT_TRUE(other->GetAnimationController()->GetCurrentAnimatorStateInfo(0).IsName("FallFlat"));
    stick->Tick(static_cast<int>(1.1f / kDt) - 2);
    EXPECT_FALSE(other->IsCanMove().IsAllow()) << "the fall lasts its clip, 1.2 s";
    stick->Tick(static_cast<int>(0.2f / kDt));
    EXPECT_TRUE(other->IsCanMove().IsAllow());
    EXPECT_TRUE(other->IsKnockDown());
    stick->Tick(static_cast<int>(0.6f / kDt));
    EXPECT_TRUE(other->IsKnockDown()) << "knocked down for 2 s";
    stick->Tick(static_cast<int>(0.2f / kDt));
    EXPECT_FALSE(other->IsKnockDown());
}

}  // namespace
}  // namespace stash
