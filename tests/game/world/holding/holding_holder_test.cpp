/*
 * Follows an object from the request to pick it up, through the attach at the animation clip's
 * event, to the drop or the installing in a slot. Requests go straight to the holder, and stepped
 * frames let the animator reach the moment that carries them out. Between the two a request is
 * pending and holds a veto, so many tests interrupt that gap with a hit, a disabling or a rival
 * holder and then check that no request, animator flag or veto is left over. The scenes, the
 * figure and the list of raised events come from the shared fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/platform/haptics.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/effects.h"
#include "game/core/audio_manager.h"
#include "tests/game/world/holding/holding_fixture.h"
#include "tests/support/near.h"

namespace game::testing {
namespace {

using engine::Quaternion;
using stash::testing::Near;

// Writes a vector out for the failure messages, where positions and Euler angles would otherwise
// be hard to compare.
std::string Str(const Vector3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

class HolderTest : public HoldingTest {
  public:
    // Preferences are wiped before and after each test, so a stored sound or vibration setting
    // can't leak from one test into another.
    void SetUp() override {
        HoldingTest::SetUp();
        engine::PlayerPrefs::DeleteAll();
        engine::Haptics::SetDevice(nullptr);
    }
    void TearDown() override {
        engine::PlayerPrefs::DeleteAll();
        HoldingTest::TearDown();
    }
    // The shipped arrangement of the sound manager; a first run has sounds and vibration on.
    void Audio() {
        GameObject& o = Make("AudioManager");
        // The object stays inactive while it is wired up, so the manager wakes with both of its
        // sources already assigned.
        o.SetActive(false);
        auto& manager = o.AddComponent<AudioManager>();
        auto& sounds = o.AddComponent<engine::AudioSource>();
        sounds.playOnAwake = false;
        manager.audioSourceSounds = &sounds;
        manager.audioSourceMusic = &o.AddComponent<engine::AudioSource>();
        o.SetActive(true);
    }
    // The count is a running total for the clip, so a test that triggers the same sound twice has
    // to expect 2 the second time.
    int Starts(const std::string& clip) {
        return world->Get<engine::AudioSystem>().recorder()->CountStarts(clip);
    }
    static int Impacts() {
        int n = 0;
        // The comparison adds 1 for a light impact and 0 for other haptic types. The total keeps
        // growing within a test: 1 after the pick-up, 2 after the put-down.
        for (const auto& r : engine::Haptics::recorder()->requests())
            n += r.type == engine::HapticTypes::LightImpact;
        return n;
    }
    static bool Locked(const Forbidder& f) { return !f.IsAllow(); }
};

TEST_F(HolderTest, BothPosePathsPutTheObjectWhereTheHandAndGripSay) {
    struct Case {
        const char* what;
        float figureYaw;
        Vector3 holderTurn;  // the holder's localRotation
        Vector3 fix;         // the holder's fixTransformDirection
        Vector3 grip;        // the object's holdLocalOffset
        Vector3 objectTurn;  // the object's localRotation
        bool saved;
        Vector3 position;
        Quaternion rotation;
    };
    const Quaternion identity(1, 0, 0, 0);
    // In the first case a yaw of 90 swings the hand to (0.8, 1.05, 0), the grip puts the pivot
    // 0.35 lower at 0.7, and the object's own turn of 90 is taken off the figure's, leaving
    // identity. In the second the half turn flips the grip's z, so the pivot lands at 0.8 + 0.1 =
    // 0.9. In the last the saved offset (0.1, -0.2, 0.3) turns with the figure into (0.3, -0.2,
    // -0.1), the yaws add up to 135, and grip and turns are ignored.
    const Case cases[] = {
        {"gripped at its middle below the hand, turned with the figure",
         90,
         {},
         {},
         {0, 0.35f, 0},
         {0, 90, 0},
         false,
         {0.8f, 0.7f, 0},
         identity},
        {"the grip follows the correction's axes",
         0,
         {},
         {0, 180, 0},
         {0, 0.35f, 0.1f},
         {},
         false,
         {0, 0.7f, 0.9f},
         engine::Euler(0, 180, 0)},
        {"the hand's turn swings it about the hold point",
         0,
         {0, 0, 90},
         {},
         {0, 0.35f, 0},
         {},
         false,
         {0.35f, 1.05f, 0.8f},
         engine::AngleAxis(90, {0, 0, 1})},
        {"a saved pose is taken exactly",
         90,
         {0, 0, 90},
         {0, 180, 0},
         {0, 0.35f, 0},
         {},
         true,
         {0.8f + 0.3f, 0.85f, -0.1f},
         engine::Euler(0, 135, 0)},
    };
    auto kind = Kind("Crate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Figure f = MakeFigure();
        f.root().setRotation(engine::Euler(0, c.figureYaw, 0));
        f.holder->localRotation = c.holderTurn;
        f.holder->fixTransformDirection = c.fix;
        // At z = 5 the crate is beyond the hold sensor, which doesn't matter because PickUp names
        // its object instead of asking for a target.
        HoldableObject& crate = Object("Crate", kind, {0, 0, 5});
        crate.holdLocalOffset = c.grip;
        crate.localRotation = c.objectTurn;
        crate.useSavedTRSData = c.saved;
        // The saved pose is filled in for all cases, so the ones with the flag off also prove that
        // it is ignored without the flag.
        crate.savedTRSData = {{0.1f, -0.2f, 0.3f}, engine::Euler(0, 45, 0)};
        PickUp(f, crate);
        EXPECT_EQ(crate.transform().parent(), f.hand);
        EXPECT_TRUE(Near(crate.transform().position(), c.position, 1e-4f))
            << Str(crate.transform().position());
        EXPECT_TRUE(Near(crate.transform().rotation(), c.rotation))
            << Str(engine::EulerAngles(crate.transform().rotation()));
        // The crate now hangs below the hand and would go with the figure, so it is destroyed
        // first, while the reference is still good.
        engine::DestroyImmediate(crate.gameObject());
        engine::DestroyImmediate(f.root().gameObject());
    }
}

TEST_F(HolderTest, APickUpAttachesAtTheGetMomentWithPayloadSoundAndHaptic) {
    Audio();
    engine::SwingBone* hair = nullptr;
    // The bone is added through the hook that runs before the figure is activated, because the
    // holder collects swing bones from its hierarchy and must find this one there.
    Figure f = MakeFigure({0, 0, 0}, [&](Figure& pieces) {
        hair = &Child("Hair", &pieces.root()).AddComponent<engine::SwingBone>();
    });
    engine::SwingBone& bone = *hair;
    HoldableObject& crate = Object("Crate", Kind("Crate"), {0, 0, 1.1f});
    // A frame has to pass before the target is read, so that the sensor can notice the crate.
    Tick();
    ASSERT_EQ(f.holder->CachedSwingBones().size(), 1u) << "taken from below the figure";
    EXPECT_TRUE(bone.enabled());

    EXPECT_EQ(f.holder->GetTarget(), &crate);
    f.holder->Hold();
    EXPECT_TRUE(f.holder->IsHoldPending());
    EXPECT_TRUE(Locked(f.holder->IsCanHold()));
    Tick();
    EXPECT_TRUE(f.animator->GetCurrentAnimatorStateInfo(0).IsName("Get"));
    const int frames = FramesUntil([&] { return f.holder->IsHolding(); });
    // One frame was already stepped to see the state enter, hence the + 1. The clip's event at
    // 0.25 s falls between frames 12 and 13 of 0.02 s, so the tolerance is one frame.
    EXPECT_NEAR((frames + 1) * kDt, 0.25f, kDt + 1e-4f) << "attached at the clip's event";

    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].name, Events::OnGetObject);
    EXPECT_EQ(raised[0].holder.get(), f.holder);
    EXPECT_EQ(raised[0].object.get(), &crate);
    EXPECT_EQ(Starts("Hold"), 1);
    EXPECT_EQ(Impacts(), 1);
    EXPECT_TRUE(crate.IsHolding());
    // The veto taken by the request is gone once the object is attached; from here it is the full
    // hand that stops another pick-up.
    EXPECT_TRUE(f.holder->IsCanHold().IsAllow());
    EXPECT_TRUE(f.animator->GetBool("Hold"));
    EXPECT_FALSE(bone.enabled()) << "no bone physics while carrying";
    EXPECT_EQ(f.holder->GetTarget(), nullptr) << "nothing to pick up while holding";

    f.holder->Release();
    // The object changes parent at the request, while the holder still counts as holding until the
    // put-down clip reaches its drop.
    EXPECT_EQ(crate.transform().parent(), f.lowerArm) << "the arm carries it through the put-down";
    EXPECT_TRUE(Locked(f.holder->IsCanRelease()));
    ASSERT_GE(FramesUntil([&] { return !f.holder->IsHolding(); }), 0);
    EXPECT_EQ(Starts("Release"), 1);
    EXPECT_EQ(Impacts(), 2);
    EXPECT_TRUE(bone.enabled());
    EXPECT_FALSE(f.animator->GetBool("Hold"));
    EXPECT_TRUE(f.holder->IsCanRelease().IsAllow());
}

// Dropped objects turn to face the figure. With the figure at yaw 30, a crate in front of it ends
// at 30 + 180 = 210. Held right above the feet there is no horizontal direction to face along, so
// the crate keeps the yaw of 30.
TEST_F(HolderTest, ADropIsDynamicSolidStillAndFacesTheHolder) {
    struct Case {
        const char* what;
        Vector3 hand;
        Quaternion facing;
    };
    const Case cases[] = {
        {"held in front", {0, 1.05f, 0.8f}, engine::Euler(0, 210, 0)},
        {"held straight above the feet keeps its turn", {0, 1.05f, 0}, engine::Euler(0, 30, 0)},
    };
    auto kind = Kind("Crate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Figure f = MakeFigure({2, 0, 2});
        f.root().setRotation(engine::Euler(0, 30, 0));
        // The hand is moved from the arm to the root, so the positions in the table count from the
        // figure's feet.
        f.hand->SetParent(&f.root(), false);
        f.hand->setLocalPosition(c.hand);
        HoldableObject& crate = Object("Crate", kind, {2, 0, 6});
        PickUp(f, crate);
        // Forgets the pick-up event, so the size check below counts just what the put-down raised.
        raised.clear();
        PutDown(f);
        EXPECT_EQ(crate.transform().parent(), nullptr);
        EXPECT_FALSE(crate.GetPhysicsBody()->isKinematic());
        EXPECT_FALSE(crate.Colliders()[0]->isTrigger());
        // PutDown returns as soon as the hand is empty, so the velocity is read before a further
        // frame can let the crate pick up speed.
        EXPECT_EQ(crate.GetPhysicsBody()->velocity(), Vector3(0, 0, 0));
        EXPECT_TRUE(Near(crate.transform().rotation(), c.facing))
            << Str(engine::EulerAngles(crate.transform().rotation()));
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0].name, Events::OnLoseObject);
        EXPECT_EQ(raised[0].object.get(), &crate);
        EXPECT_EQ(raised[0].holder.get(), f.holder);
        engine::DestroyImmediate(crate.gameObject());
        engine::DestroyImmediate(f.root().gameObject());
    }
}

// Listeners that react to the loss can rely on the slot being filled by then. The silent flag
// suppresses the loss event but not the install event.
TEST_F(HolderTest, InstallingIsRaisedBeforeTheLossAndASilentReleaseRaisesOnlyTheInstall) {
    auto kind = Kind("Crate");
    Figure f = MakeFigure();
    HoldableObject& crate = Object("Crate", kind, {0, 0, 1.1f});
    PickUp(f, crate);
    HoldableObject& slot = Slot("Slot", kind, {0, 0, 1.2f});
    // The slot appears after the pick-up, so a frame is stepped for the release sensor to find it
    // before the put-down.
    Tick();
    PutDown(f);
    EXPECT_EQ(slot.InstalledObject(), &crate);
    EXPECT_EQ(RaisedNames(),
              (std::vector<std::string>{Events::OnGetObject, Events::OnWasInstalled, Events::OnLoseObject}));

    raised.clear();
    PickUp(f, crate);
    // Taking the crate back out has to empty the slot, or the second put-down would find it
    // occupied.
    EXPECT_EQ(slot.InstalledObject(), nullptr);
    Tick();
    PutDown(f, true);
    EXPECT_EQ(slot.InstalledObject(), &crate);
    EXPECT_EQ(RaisedNames(), (std::vector<std::string>{Events::OnGetObject, Events::OnWasInstalled}));
}

TEST_F(HolderTest, AskingEveryFrameGivesOnePickUp) {
    Figure f = MakeFigure();
    HoldableObject& crate = Object("Crate", Kind("Crate"), {0, 0, 1.1f});
    // Thirty frames last 0.6 s, well past the attach at 0.25 s. The early calls therefore meet a
    // pending request and the later ones a full hand, and both must be ignored without adding a
    // veto.
    for (int i = 0; i < 30; ++i) {
        f.holder->Hold(&crate);
        Tick();
    }
    EXPECT_EQ(f.holder->HoldingObject(), &crate);
    EXPECT_EQ(RaisedNames(), std::vector<std::string>{Events::OnGetObject});
    EXPECT_TRUE(f.holder->IsCanHold().IsAllow());
    EXPECT_EQ(f.holder->IsCanHold().forbidders().size(), 0u);
}

TEST_F(HolderTest, NoPickUpWhileKnockedDownOrHolding) {
    auto kind = Kind("Crate");
    Figure f = MakeFigure();
    HoldableObject& a = Object("A", kind, {0, 0, 1.1f});
    HoldableObject& b = Object("B", kind, {1, 0, 1.1f});

    f.character->Hit(false);
    f.holder->Hold(&a);
    EXPECT_FALSE(f.holder->IsHoldPending());
    // A refused request must not set the animator flag either, since a flag left waiting would
    // start the clip after the knock-down.
    EXPECT_FALSE(f.animator->GetBool("Get"));
    Tick(30);
    EXPECT_FALSE(f.holder->IsHolding());

    ASSERT_GE(FramesUntil([&] { return !f.character->IsKnockDown(); }), 0);
    PickUp(f, a);
    // The hand is full now, so this refusal comes from holding and no longer from the knock-down.
    f.holder->Hold(&b);
    EXPECT_FALSE(f.holder->IsHoldPending());
    Tick(30);
    EXPECT_EQ(f.holder->HoldingObject(), &a);
    EXPECT_FALSE(b.IsHolding());
    EXPECT_EQ(b.transform().parent(), nullptr);
}

// The hit must cancel the request itself, not merely stop the clip: in the second case the clip
// plays on and its event arrives with nobody waiting for it.
TEST_F(HolderTest, AHitDuringAPendingPickUpCancelsItAndALaterOneWorks) {
    struct Case {
        const char* what;
        bool fall;
    };
    const Case cases[] = {{"a fall cuts the clip before its event", true},
                          {"without a fall the event still comes, mid knock-down", false}};
    auto kind = Kind("Crate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Figure f = MakeFigure();
        HoldableObject& crate = Object("Crate", kind, {0, 0, 1.1f});
        f.holder->Hold(&crate);
        // Three frames are 0.06 s, enough to enter the clip but well before its event at 0.25 s.
        Tick(3);
        ASSERT_TRUE(f.animator->GetCurrentAnimatorStateInfo(0).IsName("Get"));
        f.character->Hit(c.fall);
        EXPECT_FALSE(f.holder->IsHoldPending());
        // Runs past the moment of the event, so a request that survived the hit would attach the
        // crate here.
        Tick(30);
        EXPECT_FALSE(f.holder->IsHolding());
        EXPECT_FALSE(crate.IsHolding());
        EXPECT_EQ(crate.transform().parent(), nullptr);
        ASSERT_GE(FramesUntil([&] { return f.holder->IsCanHold().IsAllow(); }), 0)
            << "the knock-down's veto ends";
        // The cancelled request and the knock-down had each put a veto on picking up; an empty
        // list shows that both were withdrawn.
        EXPECT_TRUE(f.holder->IsCanHold().forbidders().empty());
        PickUp(f, crate);
        engine::DestroyImmediate(crate.gameObject());
        engine::DestroyImmediate(f.root().gameObject());
    }
}

TEST_F(HolderTest, AForcedDropCancelsThePendingPutDown) {
    // A hit in the frame of the request leaves "Put" unconsumed: the pick-up clip has no way into
    // the put-down, and a fall leaves the carrying states before it could.
    const bool falls[] = {true, false};
    auto kind = Kind("Crate");
    for (const bool fall : falls) {
        SCOPED_TRACE(fall ? "a falling hit" : "a hit without a fall");
        Figure f = MakeFigure();
        HoldableObject& a = Object("A", kind, {0, 0, 1.1f});
        HoldableObject& b = Object("B", kind, {-3, 0, 1.1f});
        PickUp(f, a);
        f.holder->Release();
        // No frame is stepped between the request and the hit, so the animator has had no chance
        // to consume the flag, and the forced drop has to clear it.
        f.character->Hit(fall);
        EXPECT_FALSE(f.holder->IsHolding());
        EXPECT_FALSE(f.holder->IsReleasePending());
        EXPECT_FALSE(f.animator->GetBool("Put"));
        EXPECT_TRUE(f.holder->IsCanRelease().IsAllow());
        ASSERT_GE(FramesUntil([&] { return f.holder->IsCanHold().IsAllow(); }), 0);
        PickUp(f, b);
        // Sixty frames leave time for a leftover put-down to run its clip to the drop.
        Tick(60);
        EXPECT_EQ(f.holder->HoldingObject(), &b) << "an old put-down dropped the new object";
        engine::DestroyImmediate(a.gameObject());
        engine::DestroyImmediate(b.gameObject());
        engine::DestroyImmediate(f.root().gameObject());
    }
}

// The carrying state normally ends with a put-down, which can't happen once the object is gone.
// Two other ways out are tested: a hit before the next frame, and a plain frame in which the
// holder notices the loss.
TEST_F(HolderTest, AnObjectDestroyedInTheHandLeavesNoSwingVetoBehind) {
    auto kind = Kind("Crate");
    Figure f = MakeFigure();
    HoldableObject& a = Object("A", kind, {0, 0, 1.1f});
    HoldableObject& b = Object("B", kind, {0, 0, 1.1f});
    PickUp(f, a);
    engine::DestroyImmediate(a.gameObject());
    // Must hold at once, without a frame in between, because other code may ask right after the
    // destruction.
    EXPECT_FALSE(f.holder->IsHolding());

    f.character->Hit(false);
    EXPECT_TRUE(f.holder->IsCanSwing().IsAllow()) << "a hit ends the carrying state";
    EXPECT_FALSE(f.animator->GetBool("Hold"));
    ASSERT_GE(FramesUntil([&] { return f.holder->IsCanHold().IsAllow(); }), 0);

    PickUp(f, b);
    engine::DestroyImmediate(b.gameObject());
    Tick();
    EXPECT_TRUE(f.holder->IsCanSwing().IsAllow()) << "the carrying state ends with the object";
    HoldableObject& c = Object("C", kind, {0, 0, 1.1f});
    PickUp(f, c);
    PutDown(f);
    // After three pick-ups, two of them ended by destruction, a veto added twice or never removed
    // would still be listed here.
    EXPECT_TRUE(f.holder->IsCanSwing().forbidders().empty()) << "one carrying state, one veto";
}

// Disabling withdraws a pending request and its veto but not the object in the hand: a cancelled
// put-down leaves the crate held, and it can be put down normally later.
TEST_F(HolderTest, DisablingTheHolderCancelsWhatIsPending) {
    Figure f = MakeFigure();
    HoldableObject& crate = Object("Crate", Kind("Crate"), {0, 0, 1.1f});
    f.holder->Hold(&crate);
    f.holder->setEnabled(false);
    EXPECT_FALSE(f.holder->IsHoldPending());
    EXPECT_TRUE(f.holder->IsCanHold().IsAllow());
    f.holder->setEnabled(true);
    // The clip may still reach its event in these frames, so the request must have been dropped
    // and not just paused.
    Tick(30);
    EXPECT_FALSE(crate.IsHolding()) << "the clip's event found nothing waiting";

    PickUp(f, crate);
    f.holder->Release();
    f.holder->setEnabled(false);
    EXPECT_FALSE(f.holder->IsReleasePending());
    EXPECT_TRUE(f.holder->IsCanRelease().IsAllow());
    f.holder->setEnabled(true);
    Tick(30);
    EXPECT_EQ(f.holder->HoldingObject(), &crate);
    PutDown(f);
}

// Sets objects that can't be taken around the figure, confirms that the sensor lists them all, and
// then expects no target. The final free crate shows that the search still works in such a crowd.
TEST_F(HolderTest, OnlyFreeObjectsAreTargetsWhateverElseIsInReach) {
    auto kind = Kind("Crate");
    // Another figure's crate, in its hand; the figure under test then stands with its hold
    // sensor around that crate.
    Figure other = MakeFigure({5, 0, 0});
    HoldableObject& carried = Object("Carried", kind, {5, 0, 1.1f});
    PickUp(other, carried);
    const Vector3 reach = carried.transform().position();
    // Subtracts the hold sensor's own offset, so its centre lands on the carried crate's pivot.
    // With that pivot at (5, 0.7, 0.8) the figure stands at (5, 0.1, 0.1).
    Figure f = MakeFigure(reach - Vector3(0, 0.6f, 0.7f));
    const Vector3 ground = f.root().position();

    HoldableObject& slot = Slot("Slot", kind, ground + Vector3(-0.3f, 0, 0.7f));
    slot.gameObject().setLayer(HoldableObject::kHoldableLayer);  // a slot the hold sensor meets
    // Init is held back through the last argument, because the start-installed flag has to be set
    // before Init runs.
    HoldableObject& filled = Slot("Filled From The Start", kind, ground + Vector3(0.3f, 0, 0.7f), false);
    filled.installedOnStart = true;
    filled.Init();
    HoldableObject& placed = Object("Placed", kind, ground + Vector3(0, 0, 0.9f), 0.7f, false);
    placed.installedOnStart = true;
    placed.Init();
    Tick();
    // Without this check the missing target could simply mean that nothing was in reach; here it
    // must come from the filtering.
    const auto& listed = f.holder->TriggerSensorHandler()->Targets();
    for (const HoldableObject* h : {&slot, &filled, &placed, &carried})
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const auto& t) { return t.get() == h; }))
            << h->gameObject().name << " is in reach";
    EXPECT_EQ(f.holder->GetTarget(), nullptr) << "a slot, a held object and objects placed from the start";
    f.holder->Hold();
    EXPECT_FALSE(f.holder->IsHoldPending());

    // A free object farther off than all of them is the one picked.
    HoldableObject& free = Object("Free", kind, ground + Vector3(0.6f, 0, 1.4f));
    Tick();
    EXPECT_EQ(f.holder->GetTarget(), &free);
}

// A request doesn't reserve the object. Both holders may be pending on the same crate, and the
// attach decides: the first to get there keeps it, and the other gives up its request without an
// event.
TEST_F(HolderTest, TwoHoldersReachingForOneObjectLeaveItWithTheFirstToGetThere) {
    // The second asks in the same frame, or while the first is halfway through its clip.
    for (int lateBy : {0, 5}) {
        SCOPED_TRACE("asked " + std::to_string(lateBy) + " frames later");
        auto kind = Kind("Crate");
        Figure first = MakeFigure({-0.6f, 0, 0});
        Figure second = MakeFigure({0.6f, 0, 0});
        HoldableObject& crate = Object("Crate", kind, {0, 0, 1.1f});
        // The events of the previous round are still in the list and would break the comparison
        // below.
        raised.clear();
        first.holder->Hold(&crate);
        // Five frames are 0.1 s, so the first holder's clip is running but hasn't reached its
        // event at 0.25 s. With 0 both clips start together and the order of the requests has to
        // settle it.
        Tick(lateBy);
        second.holder->Hold(&crate);
        ASSERT_TRUE(second.holder->IsHoldPending()) << "the crate is still free when the second asks";
        // Waits until neither request is pending, because the second one ends without an attach
        // that could be waited for.
        ASSERT_GE(
            FramesUntil([&] { return !first.holder->IsHoldPending() && !second.holder->IsHoldPending(); }),
            0);
        EXPECT_EQ(first.holder->HoldingObject(), &crate);
        EXPECT_FALSE(second.holder->IsHolding());
        EXPECT_TRUE(crate.transform().IsChildOf(first.root()));
        ASSERT_EQ(RaisedNames(), std::vector<std::string>{Events::OnGetObject});
        EXPECT_EQ(raised[0].holder.get(), first.holder);
        EXPECT_TRUE(second.holder->IsCanHold().IsAllow()) << "the second's pick-up lock is given back";
        // The loser played the same clip, so its carrying flag must stay off or it would go on as
        // if it held something.
        EXPECT_FALSE(second.animator->GetBool("Hold"));

        // It can pick up something else.
        HoldableObject& ball = Object("Ball", kind, {0.6f, 0, 1.1f});
        PickUp(second, ball);
        // Each figure takes what it carries along.
        for (Figure* f : {&first, &second}) engine::DestroyImmediate(f->root().gameObject());
    }
}

}  // namespace
}  // namespace game::testing
