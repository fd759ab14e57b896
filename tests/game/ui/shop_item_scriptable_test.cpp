/*
 * Checks how shop records load from JSON: field by field, by object identity and on failure. The
 * first test follows one record through a direct load, a prefab's reference, an unload and a
 * folder load, and expects the same object each time. The second feeds in faulty records and reads
 * the exception text, which has to name both the file and the field.
 */
#include "game/ui/shop_item_scriptable.h"

#include <gtest/gtest.h>

#include "engine/data/document.h"
#include "game/ui/scin_controller.h"
#include "tests/support/world_fixture.h"

namespace game {
namespace {

class ShopItemRecordTest : public stash::testing::ContentFolderTest {
  public:
    void SetUp() override {
        ContentFolderTest::SetUp();
        WriteResourceFile("Icons/Outfit.json", R"({"type": "Sprite"})");
    }
};

TEST_F(ShopItemRecordTest, ReadsEveryFieldAndGivesOneObjectPerPath) {
    WriteResourceFile("Shop/Items/Red.json", R"({"type": "ShopItemScriptable", "isDefault": true,
        "rarity": "epic", "cost": 300, "isCanBuyForAds": true, "scinType": "scin",
        "iconSprite": "Icons/Outfit", "cameraOffset": [1, 2, 3], "cameraLookOffset": [0, 1, 0],
        "rotation": 90})");
    WriteResourceFile("Figure.json", R"({"name": "Figure", "children": [
        {"name": "Red", "components": [{"type": "ScinElement", "item": "Shop/Items/Red"}]}]})");
    auto red = engine::Resources::Load<ShopItemScriptable>("Shop/Items/Red");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->name, "Red");
    EXPECT_TRUE(red->isDefault);
    EXPECT_EQ(red->rarity, Rarity::epic);
    EXPECT_EQ(red->cost, 300);
    EXPECT_TRUE(red->isCanBuyForAds);
    EXPECT_EQ(red->scinType, "scin");
    EXPECT_EQ(red->iconSprite, engine::Resources::Load<engine::Sprite>("Icons/Outfit"));
    EXPECT_EQ(red->cameraOffset.y, 2);
    EXPECT_EQ(red->rotation, 90);

    // Skins find their record by identity, so every way to it must give the same object.
    const ShopItemScriptable* first = red.get();
    auto figure = engine::Resources::Load<engine::Prefab>("Figure");
    ASSERT_TRUE(figure);
    // The instance must exist before the prefab and `red` are released, or UnloadUnusedAssets
    // would find no holder and the folder load would make a new object.
    auto& worn = engine::Instantiate(*figure);
    figure.reset();
    red.reset();
    engine::Resources::UnloadUnusedAssets();
    auto all = engine::Resources::LoadAll<ShopItemScriptable>("Shop/Items");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].get(), first) << "the scene's variant still holds it";
    EXPECT_EQ(worn.transform().GetChild(0).gameObject().GetComponent<ScinElement>()->item, all[0]);
    // The doubled slash must resolve to the same entry, not load a second copy.
    EXPECT_EQ(engine::Resources::Load<ShopItemScriptable>("Shop//Items/Red"), all[0]);
}

TEST_F(ShopItemRecordTest, ABrokenRecordIsNamedWithTheFieldAtFault) {
    struct Case {
        const char* body;
        const char* place;
    };
    // Apart from the last two rows, which are about the icon itself, the bodies carry a valid
    // iconSprite, so the field named can only be the one at fault: an unknown key, an unknown
    // rarity, text in place of a number.
    const Case cases[] = {
        {R"("iconSprite": "Icons/Outfit", "colour": 1)", "colour"},
        {R"("iconSprite": "Icons/Outfit", "rarity": "legendary")", "/rarity"},
        {R"("iconSprite": "Icons/Outfit", "cost": "cheap")", "/cost"},
        {R"("cost": 5)", "/iconSprite"},
        {R"("iconSprite": "Icons/Nothing")", "/iconSprite"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A new path for each case keeps the cases independent, since loading gives one object per
        // path.
        const std::string path = "Shop/Bad" + std::to_string(n++);
        WriteResourceFile(path + ".json", std::string(R"({"type": "ShopItemScriptable", )") + c.body + "}");
        try {
            engine::Resources::Load<ShopItemScriptable>(path);
            // Reached only if the load did not throw. It records a failure without throwing, so
            // the catch below is not entered.
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(path + ".json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.place), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace game
