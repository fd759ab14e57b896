// Level 4 played by the stick and finger lifts only: its hinged door, the loot behind it and the
// trap in the corridor round the loot room.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/anim/animator.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/world.h"
#include "game/core/events.h"
#include "game/mission/game_controller.h"
#include "game/mission/level_controller.h"
#include "game/world/character/character.h"
#include "game/world/holding/holder.h"
#include "game/world/props/door.h"
#include "game/world/props/trap.h"
#include "tests/e2e/mission_session.h"
#include "tests/e2e/scripted_player.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

using engine::Vector3;

// Places on the floor of level 4: the doorway's west lane (near the hinge, so the leaf is pressed
// to its end), the loot room behind it, and the corridor's passing lane.
const Vector3 kBeforeDoor{-0.1f, 0, 0.6f};
const Vector3 kBehindDoor{-0.1f, 0, 4.5f};
const Vector3 kInsideAtDoor{0.05f, 0, 3.2f};
const Vector3 kThroughLockedDoor{0.05f, 0, 0.6f};
const Vector3 kRoomEast{6.2f, 0, 4.5f};
const Vector3 kCorridorNorth{5.6f, 0, 1.0f};
const Vector3 kCorridorSouth{5.6f, 0, -5.5f};
const Vector3 kBeforeTrap{7.0f, 0, -3.0f};
const Vector3 kOnTrap{7.0f, 0, -1.0f};
const Vector3 kPastTrap{7.0f, 0, 1.0f};

bool Frozen(const engine::Rigidbody& body) {
    return (body.constraints() & engine::RigidbodyConstraints::FreezeRotation) ==
           engine::RigidbodyConstraints::FreezeRotation;
}

class MissionDoorEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        session_ = std::make_unique<GameSession>(MissionOptions(data_.path()));
        game::LevelController::OverrideCurrentPrefsIndex(4);
        player_ = std::make_unique<ScriptedPlayer>(*session_);
        ASSERT_EQ(player_->game().LoadedLevel()->gameObject().name, "Level4(Clone)");
        ASSERT_TRUE(player_->ready());
        door_ = engine::FindObjectOfType<game::Door>();
        ASSERT_NE(door_, nullptr);
        hinge_ = door_->joint.get();
        body_ = door_->rigid.get();
        ASSERT_TRUE(hinge_ && body_);
    }
    void TearDown() override {
        player_.reset();
        session_.reset();
    }

    ScriptedPlayer& player() { return *player_; }
    game::Character& figure() { return *player_->figure(); }
    Vector3 Feet() { return figure().transform().position(); }
    // Walks by the stick along the graph to `place`, then turns to face `facing`.
    ::testing::AssertionResult Walk(const Vector3& place, const Vector3& facing) {
        return player_->WalkTo(place, facing);
    }
    // Walks on by the corridor from the loot room into the hall.
    ::testing::AssertionResult ByTheCorridor() {
        for (const Vector3& place : {kRoomEast, kCorridorNorth, kCorridorSouth})
            if (auto walked = Walk(place, place + Vector3(0, 0, -1)); !walked) return walked;
        return ::testing::AssertionSuccess();
    }

    testing::TempDir data_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<ScriptedPlayer> player_;
    game::Door* door_ = nullptr;
    engine::HingeJoint* hinge_ = nullptr;
    engine::Rigidbody* body_ = nullptr;
};

TEST_F(MissionDoorEndToEnd, WalkingIntoTheLeafSwingsItToItsEndWhereItLocksUntilThePlayerWalksOn) {
    ASSERT_TRUE(Walk(kBeforeDoor, kBehindDoor));
    EXPECT_NEAR(hinge_->angle(), 0, 1.0f) << "nothing touched the leaf yet";
    float widest = 0;
    int lockedFrames = 0;
    bool heardWhileLocked = true, heardWhileSwinging = false;
    player().WatchEveryFrame([&] {
        widest = std::max(widest, std::abs(hinge_->angle()));
        // The capsule stops at its skin from the leaf it pushes: still the leaf hears it.
        if (std::abs(hinge_->angle()) > 10 && std::abs(hinge_->angle()) < 60)
            heardWhileSwinging = heardWhileSwinging || !door_->collidedObjects.empty();
        if (!door_->IsDoorBlock()) return;
        ++lockedFrames;
        EXPECT_EQ(std::abs(hinge_->angle()), hinge_->limits().max) << "locked only at an end";
        EXPECT_TRUE(Frozen(*body_));
        heardWhileLocked = heardWhileLocked && door_->collidedObjects.size() == 1 &&
                           door_->collidedObjects.front() == &figure().gameObject();
    });
    ASSERT_TRUE(Walk(kBehindDoor, kBehindDoor + Vector3(0, 0, 1)));
    player().WatchEveryFrame(nullptr);
    EXPECT_LE(widest, hinge_->limits().max + 0.5f) << "the swing stops at the limit";
    EXPECT_TRUE(heardWhileSwinging) << "the leaf heard the player push it";
    EXPECT_GT(lockedFrames, 0) << "and locked at its end";
    EXPECT_TRUE(heardWhileLocked) << "the player, and only the player, touched it while locked";
    player().Tick(5);
    EXPECT_FALSE(door_->IsDoorBlock()) << "freed once the player walked on";
    EXPECT_TRUE(door_->collidedObjects.empty());
    EXPECT_FALSE(Frozen(*body_));
    EXPECT_EQ(door_->gameObject().layer(), game::Door::kDoorLayer);
}

TEST_F(MissionDoorEndToEnd, TakingTheLootShutsAndLocksTheDoorAndInstallingItFreesIt) {
    game::HoldableObject* slot = player().NextSlot();
    ASSERT_NE(slot, nullptr);
    game::HoldableObject* loot = player().FreeObjectOf(slot->holdableType.get());
    ASSERT_EQ(loot, door_->holdable.get()) << "the loot is the first step's";
    ASSERT_TRUE(player().WalkBefore(*loot, kObjectReach)) << "through the doorway, pushing the leaf";
    ASSERT_GT(Feet().z, 2.5f) << "in the loot room";
    player().LetGo();
    ASSERT_TRUE(player().Await(game::Events::OnGetObject));
    player().Tick(2);
    EXPECT_NEAR(hinge_->angle(), 0, 1.0f) << "the leaf is back at rest";
    EXPECT_TRUE(Frozen(*body_));
    EXPECT_EQ(door_->gameObject().layer(), game::Door::kOffLayer);
    EXPECT_FALSE(door_->IsCanOpen.IsAllow());

    // Pushing the shut leaf from the room: it does not turn and the player stays inside.
    ASSERT_TRUE(Walk(kInsideAtDoor, kThroughLockedDoor));
    EXPECT_FALSE(Walk(kThroughLockedDoor, kThroughLockedDoor)) << "the shut leaf stops the player";
    EXPECT_NEAR(hinge_->angle(), 0, 1.0f);
    EXPECT_GT(Feet().z, 2.0f);

    // The way back runs round by the corridor, past the trap.
    ASSERT_TRUE(ByTheCorridor());
    EXPECT_EQ(player().Raised(game::Events::OnLoseLife), 0) << "the passing lane clears the trap";
    ASSERT_TRUE(player().WalkBefore(*slot, kSlotReach));
    player().LetGo();
    ASSERT_TRUE(player().Await(game::Events::OnWasInstalled));
    EXPECT_EQ(slot->InstalledObject(), loot);
    player().Tick(2);
    EXPECT_TRUE(door_->IsCanOpen.IsAllow());
    EXPECT_FALSE(Frozen(*body_));
    EXPECT_EQ(door_->gameObject().layer(), game::Door::kDoorLayer);

    // Free again: a push opens it.
    ASSERT_TRUE(Walk(kBeforeDoor, kBehindDoor));
    ASSERT_TRUE(Walk(kBehindDoor, kBehindDoor + Vector3(0, 0, 1)));
    EXPECT_GT(std::abs(hinge_->angle()), 30.0f);
}

TEST_F(MissionDoorEndToEnd, TheTrapKnocksThePlayerDownOnceAndCostsOneLife) {
    game::Trap* trap = engine::FindObjectOfType<game::Trap>();
    ASSERT_NE(trap, nullptr);
    ASSERT_EQ(player().game().LivesCount(), 3);
    ASSERT_TRUE(Walk(kCorridorSouth, kBeforeTrap));
    ASSERT_TRUE(Walk(kBeforeTrap, kOnTrap));
    engine::Animator* animator = figure().GetAnimationController();
    ASSERT_NE(animator, nullptr);
    bool knockedDown = false, fell = false;
    player().WatchEveryFrame([&] {
        knockedDown = knockedDown || figure().IsKnockDown();
        fell = fell || animator->GetCurrentAnimatorStateInfo(0).IsName("FallFlat");
    });
    // Straight over it; the fall holds the figure a while, then it walks on.
    static_cast<void>(Walk(kPastTrap, kPastTrap + Vector3(0, 0, 1)));
    player().WatchEveryFrame(nullptr);
    EXPECT_TRUE(knockedDown);
    EXPECT_TRUE(fell) << "knocked down with \"Fall\"";
    EXPECT_EQ(player().Raised(game::Events::OnLoseLife), 1);
    EXPECT_EQ(player().game().LivesCount(), 2);
    EXPECT_FALSE(trap->enabled()) << "the trap switched itself off";

    // Once it is up again, crossing the trap again costs nothing.
    for (int i = 0; i < 300 && (figure().IsKnockDown() || !figure().IsCanMove().IsAllow()); ++i)
        player().Tick();
    ASSERT_TRUE(Walk(kPastTrap, kOnTrap));
    ASSERT_TRUE(Walk(kBeforeTrap, kCorridorSouth)) << "back over the trap";
    EXPECT_EQ(player().Raised(game::Events::OnLoseLife), 1);
    EXPECT_EQ(player().game().LivesCount(), 2);
}

}  // namespace
}  // namespace stash
