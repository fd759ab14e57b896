/*
 * Drops bodies into a trigger volume of water and checks the splash effect, the sound and the two
 * ways an entry is reported. SetUp builds an event bus, a sound library, a particle effect and the
 * water, then listens to the water's own onTriggerEnter and to OnWaterEnter on the bus. Each test
 * creates fallers just above the surface and ticks until the entry is counted. The counter belongs
 * to the one water of SetUp, while the bus also carries the entries of a second water.
 */
#include "game/world/props/water.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "tests/support/near.h"
#include "tests/support/sound_library.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

using engine::Vector3;

class WaterTest : public stash::testing::WorldTest {
  public:
    // A bit position, shifted into a mask where the water is set up.
    static constexpr int kRacerLayer = 10;

    void SetUp() override {
        WorldTest::SetUp();
        bus = &Make("EventManager").AddComponent<EventManager>();
        stash::testing::MakeSoundLibrary();
        auto& effect = Make("Splash");
        splash = &effect.AddComponent<engine::ParticleSystem>();
        auto& o = Make("Water");
        o.SetActive(false);  // as a document does: the fields are set before it wakes
        // The box is 2 high around y = -1, so its surface lies at y = 0 while the object's own
        // position lies 1 below it.
        o.transform().setPosition({0, -1, 0});
        auto& volume = o.AddComponent<engine::BoxCollider>();
        volume.setSize({10, 2, 10});
        volume.setIsTrigger(true);
        water = &o.AddComponent<Water>();
        water->waterEffect = splash;
        water->waterEffectOffset = {0, 0.1f, 0};
        water->layerMask = engine::LayerMask(1 << kRacerLayer);
        water->waterSound = engine::AudioClip::Create("Splash", 0.3f);
        o.SetActive(true);
        water->onTriggerEnter.AddListener([this] { ++fired; });
        // Records the object of each raise in order of arrival; a raise without payload is stored
        // as null.
        bus->AddListener<engine::Payload>(Events::OnWaterEnter,
                                          std::function<void(engine::Payload)>(
                                              [this](engine::Payload p) { raises.push_back(p.object()); }));
    }
    // The body is left under gravity. With a radius of 0.2 and a start at y = 0.3, the sphere has
    // 0.1 to fall before it touches the surface.
    engine::Collider& Faller(const std::string& name, const Vector3& at, int layer) {
        auto& o = Make(name);
        o.setLayer(layer);
        o.transform().setPosition(at);
        o.AddComponent<engine::Rigidbody>();
        auto& c = o.AddComponent<engine::SphereCollider>();
        c.setRadius(0.2f);
        return c;
    }
    EventManager* bus = nullptr;
    engine::ParticleSystem* splash = nullptr;
    Water* water = nullptr;
    int fired = 0;
    std::vector<engine::Object*> raises;
};

TEST_F(WaterTest, ARacerFallingInSplashesWhereItEnteredAndIsReportedTwice) {
    Tick();
    EXPECT_FALSE(splash->IsPlaying()) << "stopped at creation";
    auto& racer = Faller("Racer", {2, 0.3f, -3}, kRacerLayer);
    ASSERT_TRUE(TickUntil([&] { return fired > 0; }, 100));
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(splash->IsPlaying());
    const Vector3 at = splash->transform().position();
    // The height is the water object's y of -1 plus the offset of 0.1, not the top of the box at
    // 0. Only x and z come from the racer.
    EXPECT_NEAR(at.y, -0.9f, 1e-4f) << "on the water's plane, plus the offset";
    EXPECT_NEAR(at.x, 2, 0.05f);
    EXPECT_NEAR(at.z, -3, 0.05f);
    EXPECT_EQ(raises, (std::vector<engine::Object*>{nullptr, &racer})) << "no payload, then the collider";
    EXPECT_EQ(stash::testing::SoundStarts("Splash"), 1);
}

TEST_F(WaterTest, TwoEntriesInOneFrameMoveTheOneSplashTwiceAndStartItOnce) {
    Tick();
    // Both start at the same height, so they fall alike and enter in the same step.
    auto& first = Faller("Racer A", {2, 0.3f, -3}, kRacerLayer);
    auto& second = Faller("Racer B", {-4, 0.3f, 1}, kRacerLayer);
    ASSERT_TRUE(TickUntil([&] { return fired > 0; }, 100));
    EXPECT_EQ(fired, 2) << "both in the same step";
    // Delivery order is the engine's: the splash stands where the later of the two came in.
    ASSERT_EQ(raises.size(), 4u);
    EXPECT_EQ(raises[0], nullptr);
    EXPECT_EQ(raises[2], nullptr);
    // Each entry raises twice, first without payload and then with the collider, so index 3 holds
    // the collider of the later entry. If the cast gave null, the assertion below would stop the
    // test before the pointer is used.
    const engine::Collider* later = dynamic_cast<engine::Collider*>(raises[3]);
    ASSERT_TRUE(later == &first || later == &second);
    const Vector3 expected = later->transform().position();
    const Vector3 at = splash->transform().position();
    EXPECT_NEAR(at.x, expected.x, 0.05f);
    EXPECT_NEAR(at.z, expected.z, 0.05f);
    EXPECT_NEAR(at.y, -0.9f, 1e-4f);
    EXPECT_TRUE(splash->IsPlaying());
    // One frame lasts 0.02 s, so the effect cannot have been playing since an earlier frame.
    EXPECT_LE(splash->time(), 0.021f) << "started in this frame";
    EXPECT_EQ(stash::testing::SoundStarts("Splash"), 2) << "one sound per entry";

    // A later entry while it still plays moves it without starting it over.
    Tick(5);
    // Five ticks let the effect run for a while first. A restart by the third racer would set its
    // time back below this value.
    const float playedFor = splash->time();
    auto& third = Faller("Racer C", {0, 0.3f, 4}, kRacerLayer);
    ASSERT_TRUE(TickUntil([&] { return fired > 2; }, 100));
    EXPECT_NEAR(splash->transform().position().z, third.transform().position().z, 0.05f);
    EXPECT_GT(splash->time(), playedFor) << "not restarted";
}

TEST_F(WaterTest, WithoutItsEffectItStillSoundsAndReportsWithOneError) {
    engine::LogCapture log;
    auto& o = Make("Bare Water");
    o.SetActive(false);
    // Far enough along x that the two volumes, each 10 wide, do not overlap and the racer enters
    // only this one.
    o.transform().setPosition({30, -1, 0});
    auto& volume = o.AddComponent<engine::BoxCollider>();
    volume.setSize({10, 2, 10});
    volume.setIsTrigger(true);
    auto& bare = o.AddComponent<Water>();
    bare.layerMask = engine::LayerMask(1 << kRacerLayer);
    bare.waterSound = engine::AudioClip::Create("Bare Splash", 0.3f);
    o.SetActive(true);
    // The error comes from waking without a waterEffect, before anything has fallen in. The
    // assertion also keeps the next line from reading an empty list.
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(log.Lines()[0].context, "Bare Water");
    int bareFired = 0;
    bare.onTriggerEnter.AddListener([&] { ++bareFired; });
    auto& racer = Faller("Racer", {30, 0.3f, 0}, kRacerLayer);
    ASSERT_TRUE(TickUntil([&] { return bareFired > 0; }, 100));
    EXPECT_EQ(raises, (std::vector<engine::Object*>{nullptr, &racer}));
    EXPECT_EQ(stash::testing::SoundStarts("Bare Splash"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << "the entry itself logs nothing";
    EXPECT_FALSE(splash->IsPlaying()) << "the other water's splash is untouched";
}

TEST_F(WaterTest, OtherLayersAreIgnored) {
    Faller("Crate", {0, 0.3f, 0}, 0);
    // The crate has only 0.1 to fall, so 60 ticks or 1.2 s are plenty for it to enter. With a
    // shorter wait the zero counts would prove nothing.
    Tick(60);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(raises.empty());
    EXPECT_FALSE(splash->IsPlaying());
}

}  // namespace
}  // namespace game
