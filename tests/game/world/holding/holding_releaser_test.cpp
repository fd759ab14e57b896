/*
 * Checks which slot, if any, receives an object when its carrier lets go. Each test puts slots
 * around a figure, has the figure pick up a crate from farther off, lets a tick pass and then
 * releases it, by a put-down or a knock-down. The outcome is read from InstalledObject on the
 * slots and from whether the crate's body is kinematic.
 */
#include <gtest/gtest.h>

#include "tests/game/world/holding/holding_fixture.h"

namespace game::testing {
namespace {

// The figure stands at the origin facing +z: "Ahead" lies on its look ray, "Near" is nearer to
// its eye but off the ray, "Side" is off the ray and farther; all three are within the release
// sensor's reach.
const Vector3 kAhead{0, 0, 1.3f};
// Floor distances from the figure are about 0.95 for Near, 1.3 for Ahead and 1.7 for Side.
const Vector3 kNear{0.9f, 0, 0.3f};
const Vector3 kSide{-1.2f, 0, 1.2f};

class ReleaserTest : public HoldingTest {
  public:
    // Carries `object` from afar and puts it down where the figure stands.
    void Deliver(const Figure& f, HoldableObject& object) {
        PickUp(f, object);
        Tick();
        PutDown(f);
    }
};

TEST_F(ReleaserTest, AReleaseInstallsIntoTheMatchingSlotTheGetterPicks) {
    struct Placed {
        const char* name;
        Vector3 at;
        bool sameKind = true;
    };
    struct Case {
        const char* what;
        std::vector<Placed> slots;
        bool knockedDown;
        const char* expected;  // nullptr: none
    };
    // In the first row Near is about 0.35 closer and still loses to the look ray; in the second
    // nothing is on the ray, so 0.95 beats 1.7.
    const Case cases[] = {
        {"the slot straight ahead beats a nearer one", {{"Ahead", kAhead}, {"Near", kNear}}, false, "Ahead"},
        {"with none ahead, the nearest", {{"Side", kSide}, {"Near", kNear}}, false, "Near"},
        {"a slot of another kind gets nothing", {{"Ahead", kAhead, false}}, false, nullptr},
        {"a knocked-down carrier never installs", {{"Ahead", kAhead}}, true, nullptr},
    };
    auto crates = Kind("Crate");
    auto balls = Kind("Ball");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<HoldableObject*> slots;
        for (const auto& p : c.slots) slots.push_back(&Slot(p.name, p.sameKind ? crates : balls, p.at));
        Figure f = MakeFigure();
        HoldableObject& crate = Object("Crate", crates, {4, 0, 0});
        PickUp(f, crate);
        Tick();
        if (c.knockedDown)
            f.character->Hit(false);
        else
            PutDown(f);
        ASSERT_FALSE(f.holder->IsHolding());
        // Stays null when no slot took the crate; the comparison below then uses the text none on
        // both sides.
        const HoldableObject* filled = nullptr;
        for (HoldableObject* s : slots)
            if (s->InstalledObject() == &crate) filled = s;
        EXPECT_EQ(filled ? filled->gameObject().name : "none", c.expected ? c.expected : "none");
        // An installed crate is kinematic and a dropped one is not, so the body has to agree with
        // the slot.
        EXPECT_EQ(crate.GetPhysicsBody()->isKinematic(), filled != nullptr);
        for (HoldableObject* s : slots) engine::DestroyImmediate(s->gameObject());
        engine::DestroyImmediate(crate.gameObject());
        engine::DestroyImmediate(f.root().gameObject());
    }
}

TEST_F(ReleaserTest, AFilledSlotIsNeverFilledAgain) {
    struct Case {
        const char* what;
        bool withS2;
        bool showS1Again;  // as a designer binding might, while it still holds its object
    };
    const Case cases[] = {
        {"the empty one farther away is filled", true, false},
        {"without it nothing is installed", false, false},
        {"shown again, the filled one is still passed over", true, true},
    };
    auto crates = Kind("Crate");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // S1 lies on the look ray and closer than S2, so it would win both ways of choosing if
        // filled slots were considered.
        HoldableObject& s1 = Slot("S1", crates, kAhead);
        HoldableObject* s2 = c.withS2 ? &Slot("S2", crates, kSide) : nullptr;
        Figure f = MakeFigure();
        HoldableObject& a = Object("A", crates, {4, 0, 0});
        HoldableObject& b = Object("B", crates, {-4, 0, 0});
        Deliver(f, a);
        ASSERT_EQ(s1.InstalledObject(), &a);
        if (c.showS1Again) {
            // Filling the slot hid it. With it visible again and a tick passed, being hidden can
            // no longer explain why it is skipped.
            s1.gameObject().SetActive(true);
            Tick();
        }
        Deliver(f, b);
        EXPECT_EQ(s1.InstalledObject(), &a);
        if (s2) {
            EXPECT_EQ(s2->InstalledObject(), &b);
        }
        EXPECT_EQ(b.GetPhysicsBody()->isKinematic(), s2 != nullptr) << "installed, or lying free";
        for (HoldableObject* o : {&s1, s2, &a, &b})
            if (o) engine::DestroyImmediate(o->gameObject());
        engine::DestroyImmediate(f.root().gameObject());
    }
}

}  // namespace
}  // namespace game::testing
