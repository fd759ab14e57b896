/*
 * Plays shots frame by frame between a rifle guard at the origin and a victim, checking the
 * shooter's flags, the animator's bools, the bullets in the gun's pool and the hit counters. A
 * shot runs from Shoot through the aim to the animator's "Fire" event, which ends the shooting,
 * starts the reload and brings one bullet out of the pool at the end of that frame. The fixture
 * gives each test the same two guards, one frame old. Waits are counted in frames, so the ticks
 * between an order and a check are part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "tests/game/world/ai/guard_fixture.h"

namespace game::testing {
namespace {

class ShootingTest : public GuardScene {
  public:
    void SetUp() override {
        GuardScene::SetUp();
        rifle = PlaceRifleGuard({0, 0, 0});
        // The way to (3, 0, 3) lies at 45 degrees, so a finished aim faces (0.707, 0, 0.707),
        // which the first test checks as sqrt(0.5) on both axes.
        victim = PlaceGuard({3, 0, 3}, 180);
        victimHits = &Hits(*victim.character);
        ownHits = &Hits(*rifle.character);
        Tick(1);
    }
    Shooter& shooter() const { return *rifle.shooter; }
    Gun& gun() const { return *shooter().gun; }
    // Spent bullets stay in the pool switched off, so an active object is what marks one in
    // flight. The pointers are borrowed from the pool, which keeps ownership.
    std::vector<Bullet*> InFlight() const {
        std::vector<Bullet*> flying;
        for (const auto& b : gun().bulletsPool.PooledObjects())
            if (b && b->gameObject().activeSelf()) flying.push_back(b.get());
        return flying;
    }
    bool CanRotate() const { return rifle.character->IsCanRotate().IsAllow(); }
    // Shoots at `target` once the shooter is ready and its animator back at rest.
    void ShootWhenReady(Character* target) {
        // A failed ASSERT leaves just this function, so a caller that must stop with it wraps the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(TickUntil([&] { return shooter().IsCanShoot(); }, 500));
        Tick(20);
        shooter().Shoot(target);
    }

    Guard rifle, victim;
    int* victimHits = nullptr;
    int* ownHits = nullptr;
};

TEST_F(ShootingTest, TheShooterAimsFiresOneHomingBulletThatStrikesWithoutAFallThenReloads) {
    EXPECT_TRUE(rifle.animator->GetBool("Rifle"));
    EXPECT_EQ(rifle.animator->runtimeAnimatorController(), gun().overrideController)
        << "the gun's override set, \"Rifle\" kept";
    shooter().Shoot(victim.character);
    EXPECT_TRUE(shooter().IsShooting());
    EXPECT_FALSE(CanRotate());
    EXPECT_TRUE(rifle.animator->GetBool("Aiming"));
    // The null victim must change nothing: the shot under way still has to reach its "Fire" and
    // strike the first victim.
    shooter().Shoot(nullptr);  // refused while shooting
    ASSERT_TRUE(TickUntil([&] { return !shooter().IsShooting(); }, 200)) << "\"Fire\" came";
    EXPECT_TRUE(shooter().IsReloading());
    EXPECT_TRUE(CanRotate());
    EXPECT_FALSE(rifle.animator->GetBool("Aiming"));
    EXPECT_TRUE(rifle.animator->GetBool("Reloading"));
    const Vector3 facing = rifle.transform().forward();
    EXPECT_NEAR(facing.x, std::sqrt(0.5f), 0.02f);
    EXPECT_NEAR(facing.z, std::sqrt(0.5f), 0.02f);
    Tick(1);  // the bullet comes at the end of the frame of "Fire"
    ASSERT_EQ(InFlight().size(), 1u);
    EXPECT_EQ(gun().bulletsPool.PooledObjects().size(), 5u);
    ASSERT_TRUE(TickUntil([&] { return *victimHits > 0; }, 100));
    EXPECT_EQ(*victimHits, 1);
    EXPECT_TRUE(victim.character->IsKnockDown());
    // The bullet hits without a fall, so the victim is knocked down but its movement is never
    // forbidden.
    EXPECT_TRUE(victim.character->IsCanMove().IsAllow()) << "no fall";
    EXPECT_TRUE(InFlight().empty());
    ASSERT_TRUE(TickUntil([&] { return shooter().IsCanShoot(); }, 200));
    EXPECT_FALSE(rifle.animator->GetBool("Reloading"));
    EXPECT_EQ(*ownHits, 0);
}

TEST_F(ShootingTest, ABulletNeverHurtsItsOwnShooter) {
    shooter().Shoot(rifle.character);
    // Both waits are needed. Before the bullet appears the list is empty too, so the second wait
    // alone would pass at once.
    ASSERT_TRUE(TickUntil([&] { return !InFlight().empty(); }, 200));
    ASSERT_TRUE(TickUntil([&] { return InFlight().empty(); }, 200)) << "spent on its own figure";
    EXPECT_EQ(*ownHits, 0);
}

TEST_F(ShootingTest, ANewShootRedirectsBulletsInFlight) {
    // A short reload lets the second shot be ordered while the first bullet is still on its
    // 40-unit way.
    shooter().reloadTime = 0.1f;
    Guard far = PlaceGuard({0, 0, 40});
    int& farHits = Hits(*far.character);
    victim.transform().setPosition({-4, 0, 1});
    shooter().Shoot(far.character);
    ASSERT_TRUE(TickUntil([&] { return !InFlight().empty(); }, 200));
    Tick(2);
    Bullet& bullet = *InFlight().front();
    EXPECT_GT(bullet.body->velocity().z, 5.9f);
    ShootWhenReady(victim.character);
    // Two frames after the order the second shot is still being aimed, so the change of course
    // comes from Shoot itself and not from a new bullet.
    Tick(2);
    const Vector3 v = bullet.body->velocity();
    EXPECT_LT(v.x, 0) << "now toward the new victim";
    ASSERT_TRUE(TickUntil([&] { return *victimHits > 0; }, 200));
    EXPECT_EQ(farHits, 0);
}

TEST_F(ShootingTest, WithinATenthHorizontallyTheVictimIsHitAtAnyHeight) {
    rifle.animator->setEnabled(false);  // no "Fire": the bullet below is placed by hand
    shooter().Shoot(victim.character);
    for (float height : {6.0f, -4.0f}) {
        SCOPED_TRACE(height);
        // These 150 frames are 3 s, longer than the 2 s knock-down of the character tests. A hit
        // during a knock-down is not counted, so the second height needs the victim up again.
        Tick(150);
        *victimHits = 0;
        Bullet& bullet = gun().bulletsPool.Get();
        // The offset of 0.05 on x and z is sqrt(0.005), about 0.071 units, and so within the
        // tenth. The height of 6 or -4 must not enter into that distance.
        bullet.transform().setPosition(victim.transform().position() + Vector3(0.05f, height, 0.05f));
        bullet.Activate(shooter());
        Tick(1);
        EXPECT_EQ(*victimHits, 1);
        EXPECT_FALSE(bullet.gameObject().activeSelf());
    }
}

TEST_F(ShootingTest, AFireOutsideAShotFiresNothing) {
    // The event is raised by hand with no shot under way, so the shooter has to look at its own
    // state before it touches the gun.
    rifle.receiver->InvokeEvent("Fire");
    Tick(2);
    EXPECT_TRUE(InFlight().empty());
    EXPECT_FALSE(shooter().IsReloading());
    EXPECT_TRUE(gun().bulletsPool.PooledObjects().empty()) << "never even filled";
}

TEST_F(ShootingTest, SwitchingTheShooterOffEndsTheAimOrTheReload) {
    shooter().Shoot(victim.character);
    Tick(5);
    // No tick follows before the checks, so the shooter has to clean up at the moment it is
    // switched off, not in a later frame.
    rifle.root->SetActive(false);
    EXPECT_FALSE(shooter().IsShooting());
    EXPECT_TRUE(CanRotate());
    EXPECT_FALSE(rifle.animator->GetBool("Aiming"));
    rifle.root->SetActive(true);
    ASSERT_TRUE(shooter().IsCanShoot());

    // The same cut is made again in the reload, the later phase, which has its own animator bool
    // to clear.
    shooter().Shoot(victim.character);
    ASSERT_TRUE(TickUntil([&] { return shooter().IsReloading(); }, 200));
    rifle.root->SetActive(false);
    EXPECT_FALSE(shooter().IsReloading());
    EXPECT_FALSE(rifle.animator->GetBool("Reloading"));
    EXPECT_TRUE(CanRotate());
    rifle.root->SetActive(true);
    EXPECT_TRUE(shooter().IsCanShoot());
    EXPECT_TRUE(rifle.animator->GetBool("Rifle"));
}

TEST_F(ShootingTest, AShotWhoseFireNeverComesEndsTwoSecondsAfterAimingWithoutABullet) {
    rifle.animator->setEnabled(false);
    engine::LogCapture log;
    shooter().Shoot(victim.character);
    // At 0.02 s a frame, 50 frames are the 1 s of aiming and 99 are 1.98 s of the two-second wait,
    // so the shot is still open. Three more frames make 3.04 s and pass the limit.
    Tick(50 + 99);
    EXPECT_TRUE(shooter().IsShooting());
    Tick(3);
    EXPECT_FALSE(shooter().IsShooting());
    EXPECT_FALSE(shooter().IsReloading());
    EXPECT_TRUE(CanRotate());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "never came"));
    rifle.receiver->InvokeEvent("Fire");  // too late
    Tick(2);
    EXPECT_TRUE(InFlight().empty());
    EXPECT_FALSE(shooter().IsReloading());
}

TEST_F(ShootingTest, ThirtyShotsIntoAWallAndThirtyAtAVictimOutOfReachLeaveEveryPoolAtItsStartSize) {
    shooter().aimingTime = 0.3f;
    shooter().reloadTime = 0.3f;
    // A live template of one second's flight: copies of a loaded template follow its document.
    Bullet& shortLived = engine::Instantiate(*gun().bulletsPool.pooledObject);
    shortLived.gameObject().SetActive(false);
    shortLived.lifeTime = 1;
    // This has to come before the first shot, because the pool fills itself with copies of the
    // template on first use.
    gun().bulletsPool.pooledObject = &shortLived;
    victim.transform().setPosition({0, 0, 5});  // within a second's flight, but behind the wall
    GameObject& wall = Wall({0, 1, 3}, {4, 2, 0.3f});
    // A round takes 0.3 s of aim, 0.3 s of reload and 20 frames of rest, about 1 s, and a bullet
    // lives 1 s. Five bullets last for sixty shots if the spent ones come back.
    for (int shot = 0; shot < 30; ++shot) ASSERT_NO_FATAL_FAILURE(ShootWhenReady(victim.character));
    Tick(100);
    engine::DestroyImmediate(wall);
    victim.transform().setPosition({0, 0, 60});
    for (int shot = 0; shot < 30; ++shot) ASSERT_NO_FATAL_FAILURE(ShootWhenReady(victim.character));
    Tick(100);
    EXPECT_EQ(*victimHits, 0);
    EXPECT_EQ(gun().bulletsPool.PooledObjects().size(), 5u);
    for (const auto& b : gun().bulletsPool.PooledObjects()) {
        EXPECT_FALSE(b->gameObject().activeSelf());
        EXPECT_EQ(b->collisionEffect.PooledObjects().size(), 3u);
    }
}

TEST_F(ShootingTest, AVictimDestroyedWhileAimingLeavesTheAimAndTheShotGoesOnStraightUntilItsLifeTime) {
    shooter().Shoot(victim.character);
    Tick(10);
    const engine::Quaternion aimed = rifle.transform().rotation();
    engine::Destroy(*victim.root);
    ASSERT_TRUE(TickUntil([&] { return !InFlight().empty(); }, 200)) << "the shot goes on";
    EXPECT_EQ(rifle.transform().rotation(), aimed);
    // The reference stays usable after the flight, since a spent bullet goes back to the pool and
    // is not destroyed. The effects are read through it at the end.
    Bullet& bullet = *InFlight().front();
    Tick(5);
    const Vector3 position = bullet.transform().position();
    Tick(5);
    EXPECT_GT(engine::Distance(bullet.transform().position(), position), 0.1f) << "flies on";
    ASSERT_TRUE(TickUntil([&] { return InFlight().empty(); }, 600));
    EXPECT_EQ(bullet.collisionEffect.PooledObjects().size(), 3u);
    for (const auto& effect : bullet.collisionEffect.PooledObjects())
        EXPECT_FALSE(effect->gameObject().activeSelf()) << "back without an impact";
}

TEST_F(ShootingTest, AnEmptyVictimIsRefusedAndOneStraightAboveLeavesTheAimAsItIs) {
    shooter().Shoot(nullptr);
    EXPECT_TRUE(shooter().IsCanShoot());
    EXPECT_TRUE(CanRotate());
    // A heading other than zero, so that an aim reset to the default rotation would show as a
    // change.
    rifle.transform().setRotation(engine::Euler(0, 30, 0));
    const engine::Quaternion before = rifle.transform().rotation();
    victim.transform().setPosition({0, 3, 0});  // no flat direction to look along
    shooter().Shoot(victim.character);
    Tick(20);
    EXPECT_EQ(rifle.transform().rotation(), before);
}

TEST_F(ShootingTest, TheFireEventOfAShooterThatIsGoneDoesNothing) {
    // Taken first, because gun() goes through the shooter that is destroyed on the next line.
    Gun& kept = gun();
    engine::DestroyImmediate(shooter());
    rifle.receiver->InvokeEvent("Fire");
    Tick(2);
    EXPECT_TRUE(kept.bulletsPool.PooledObjects().empty());
}

TEST_F(ShootingTest, TheRifleGuardsTreeShootsAtItsVictimWhenOneIsSet) {
    rifle.ai->behaviourTree->SetVariable(CharacterAI::kVictim, victim.character);
    // Shoot is not called here: the variable set on the behaviour tree has to lead to the shot
    // within two frames.
    Tick(2);
    EXPECT_TRUE(shooter().IsShooting());
    EXPECT_EQ(shooter().Victim(), victim.character);
    ASSERT_TRUE(TickUntil([&] { return *victimHits > 0; }, 200));
}

}  // namespace
}  // namespace game::testing
