/*
 * Checks which variants of a figure are active after a skin is chosen directly, at random or on
 * start. The fixture builds a figure with one variant object per record, and the tests watch it
 * through a string with one flag per variant and a counter raised by the change event. Random
 * choices are tested by replaying the same seed or by accepting either possible result.
 */
#include "game/ui/scin_controller.h"

#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "engine/time/random.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

std::shared_ptr<ShopItemScriptable> Record(const std::string& name) {
    auto record = std::make_shared<ShopItemScriptable>();
    record->name = name;
    return record;
}

class ScinControllerTest : public stash::testing::WorldTest {
  public:
    // A figure with one variant per record given, in order.
    ScinController& Figure(const std::vector<std::shared_ptr<ShopItemScriptable>>& records) {
        engine::GameObject& figure = Make("Figure");
        auto& controller = figure.AddComponent<ScinController>();
        controller.scinType = "scin";
        for (size_t i = 0; i < records.size(); ++i) {
            engine::GameObject& variant =
                engine::GameObject::Create("Variant" + std::to_string(i), figure.transform());
            auto& element = variant.AddComponent<ScinElement>();
            element.item = records[i];
            controller.scins.emplace_back(&element);
        }
        // The counter is shared by every figure a test builds, so a test that makes several sets
        // it back to zero in between.
        controller.onSkinChange.AddListener([this] { ++changes; });
        return controller;
    }
    static std::string Shown(const ScinController& controller) {
        std::string shown;
        for (const auto& element : controller.scins) shown += element->gameObject().activeSelf() ? '1' : '0';
        return shown;
    }
    int changes = 0;
};

TEST_F(ScinControllerTest, ShowsTheVariantsOfTheSameRecordObject) {
    // `a` and `otherA` carry the same name but are separate objects, which tells matching by
    // object from matching by name.
    const auto a = Record("A"), b = Record("B"), unnamed = Record(""), otherA = Record("A");
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<ShopItemScriptable>> variants;
        std::shared_ptr<ShopItemScriptable> worn;
        std::string shown;  // one flag per variant after SetScin
        int changes;
    };
    // A fresh figure shows all its variants, which is why the row without a record expects "11"; a
    // record that matches nothing hides both and still raises the event.
    const Case cases[] = {
        {"two variants of one record show together", {a, b, a}, a, "101", 1},
        {"an unnamed record is still one object", {unnamed, a}, unnamed, "10", 1},
        {"a record of the same name is another record", {a, b}, otherA, "00", 1},
        {"no record changes nothing", {a, b}, nullptr, "11", 0},
        {"an empty list only raises the event", {}, a, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        changes = 0;
        auto& controller = Figure(c.variants);
        controller.SetScin(c.worn, true);
        EXPECT_EQ(Shown(controller), c.shown);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(ScinControllerTest, RandomSkinsFollowTheSeedAndAnEmptyListOnlyRaisesTheEvent) {
    const auto a = Record("A"), b = Record("B"), c = Record("C");
    // The draw is made once to learn the index, then the seed is set again so that `SetRandomScin`
    // meets the same first number. Building the figure in between must not draw from this
    // generator.
    engine::Random::InitState(7);
    const int expected = engine::Random::Range(0, 3);
    engine::Random::InitState(7);
    auto& controller = Figure({a, b, c});
    controller.SetRandomScin();
    std::string shown = "000";
    shown[expected] = '1';
    EXPECT_EQ(Shown(controller), shown);
    EXPECT_EQ(changes, 1);

    changes = 0;
    auto& empty = Figure({});
    empty.SetRandomScin();
    EXPECT_EQ(changes, 1);
}

TEST_F(ScinControllerTest, DressesAtRandomOnStartWhenAsked) {
    auto& controller = Figure({Record("A"), Record("B")});
    // Set before the first tick, because that is when the controller starts and acts on it.
    controller.setRandomScinOnStart = true;
    Tick();
    EXPECT_EQ(changes, 1);
    const std::string shown = Shown(controller);
    EXPECT_TRUE(shown == "10" || shown == "01") << shown;
}

}  // namespace
}  // namespace game
