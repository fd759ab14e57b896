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

    const Kind* before = heavy.get();
    engine::Resources::UnloadUnusedAssets();
    EXPECT_EQ(engine::Resources::Load<Kind>("Kinds/Heavy").get(), before) << "still held here, so kept";
    heavy.reset();
    engine::Resources::UnloadUnusedAssets();
    heavy = engine::Resources::Load<Kind>("Kinds/Heavy");
    EXPECT_EQ(heavy->weight, 10);
}

}  // namespace
}  // namespace stash::testing
