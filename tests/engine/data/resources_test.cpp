/*
 * Checks that engine::Resources hands out one shared object per asset path, and when it lets go of
 * it. The first fixture reads the content folder kept with the tests; the second writes its own
 * small files, so that folder order, mixed types and broken records can be set up exactly.
 * Identity is tested by comparing pointers, across Load, LoadAll and a reference held by a
 * template.
 */
#include <gtest/gtest.h>

#include "engine/data/document.h"
#include "test_types.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

class ResourcesTest : public WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        // Set after the base set-up, so this folder is the one in force when the test body loads.
        engine::Paths::SetContentDir(std::string(STASH_TEST_DATA_DIR) + "/content");
    }
};

TEST_F(ResourcesTest, SamePathSameObjectMissingIsNullAndUnusedAssetsUnload) {
    auto heavy = engine::Resources::Load<Kind>("Kinds/Heavy");
    ASSERT_TRUE(heavy);
    EXPECT_EQ(heavy->weight, 10);
    EXPECT_EQ(heavy->resourcePath(), "Kinds/Heavy");
    EXPECT_EQ(heavy, engine::Resources::Load<Kind>("Kinds/Heavy"));
    EXPECT_EQ(engine::Resources::Load<Kind>("Kinds/Nothing"), nullptr);
    EXPECT_FALSE(engine::Resources::Exists("Kinds/Nothing"));
    EXPECT_EQ(engine::Resources::Load<engine::Prefab>("Kinds/Heavy"), nullptr)
        << "a data record is not a template";

    // A raw pointer remembers the address without keeping the asset alive; only heavy does that.
    const Kind* before = heavy.get();
    engine::Resources::UnloadUnusedAssets();
    EXPECT_EQ(engine::Resources::Load<Kind>("Kinds/Heavy").get(), before) << "still held here, so kept";
    heavy.reset();
    engine::Resources::UnloadUnusedAssets();
    // Only the content is checked, because a newly loaded object could land at the old address.
    heavy = engine::Resources::Load<Kind>("Kinds/Heavy");
    EXPECT_EQ(heavy->weight, 10);
}

class LoadAllTest : public ContentFolderTest {};

// One object per record whichever way it is reached: LoadAll, Load with the path written oddly,
// and a template's reference, also after unused assets are dropped.
TEST_F(LoadAllTest, GivesTheRecordsUnderAFolderInPathOrderAsTheSameObjects) {
    // B is written before A, so the sorted result can't come from the order of creation. Card is a
    // template, notes.txt is no asset and D lies outside the folder, which leaves three records.
    WriteResourceFile("Shop/B.json", R"({"type": "Kind", "weight": 2})");
    WriteResourceFile("Shop/A.json", R"({"type": "Kind", "weight": 1})");
    WriteResourceFile("Shop/Sub/C.json", R"({"type": "Kind", "weight": 3})");
    WriteResourceFile("Shop/Card.json", R"({"name": "Card", "components": [{"type": "Probe"}]})");
    WriteResourceFile("Shop/notes.txt", "not an asset");
    WriteResourceFile("Other/D.json", R"({"type": "Kind", "weight": 4})");
    WriteResourceFile("Holder.json",
                      R"({"name": "Holder", "components": [{"type": "Probe", "kind": "Shop//./A"}]})");

    auto all = engine::Resources::LoadAll<Kind>("Shop/");
    ASSERT_EQ(all.size(), 3u);
    std::vector<std::string> paths;
    for (auto& kind : all) paths.push_back(kind->resourcePath());
    EXPECT_EQ(paths, (std::vector<std::string>{"Shop/A", "Shop/B", "Shop/Sub/C"}));
    EXPECT_EQ(engine::Resources::LoadAll<engine::Prefab>("Shop").size(), 1u) << "only the wanted type";
    EXPECT_TRUE(engine::Resources::LoadAll<Kind>("Nowhere").empty());

    // Each spelling reduces to Shop/A; in the last one, Sub is cancelled by the ".." after it.
    for (const std::string written : {"Shop/A", "Shop//A", "./Shop/A", "Shop/Sub/../A"})
        EXPECT_EQ(engine::Resources::Load<Kind>(written), all[0]) << written;
    auto holder = engine::Resources::Load<engine::Prefab>("Holder");
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->root().GetComponent<Probe>()->kind, all[0]);

    // Dropping what nothing holds keeps what the list and the template still hold.
    const Kind* b = all[1].get();
    // all still owns the three records, so the addresses must not change.
    engine::Resources::UnloadUnusedAssets();
    EXPECT_EQ(engine::Resources::Load<Kind>("Shop/B").get(), b);
    EXPECT_EQ(engine::Resources::LoadAll<Kind>("Shop")[0], all[0]);
}

// A valid record sits beside the broken one, yet the whole LoadAll call throws instead of
// returning a shorter list.
TEST_F(LoadAllTest, ABrokenRecordFailsNamingItsFile) {
    WriteResourceFile("Shop/A.json", R"({"type": "Kind", "weight": 1})");
    WriteResourceFile("Shop/Bad.json", R"({"type": "Kind", "weight": "heavy"})");
    try {
        engine::Resources::LoadAll<Kind>("Shop");
        FAIL() << "a broken record must not load";
    } catch (const std::exception& e) {
        // The message must give both the file and the field inside it, here /weight, which holds
        // text where a number belongs.
        EXPECT_NE(std::string(e.what()).find("Bad.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("/weight"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace stash::testing
