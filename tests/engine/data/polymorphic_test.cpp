/*
 * Checks lists whose entries are objects of different classes behind one base pointer: reading
 * them from JSON, writing them back and copying the asset that owns them. An entry's "type"
 * selects a registered class, whose Fields method then names the members to read or write. The
 * same Fields serves both directions, because the reader and the writer are passed in as the
 * visitor. ReadPlaylist drives loading for the first two tests, while the last one builds its list
 * in code.
 */
#include "engine/data/polymorphic.h"

#include <gtest/gtest.h>

#include "engine/data/asset_copy.h"
#include "test_types.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

// Abstract and not registered below, so an entry has to name one of the derived classes.
class Step : public engine::Object {
  public:
    virtual int Value() const = 0;
};
class FixedStep : public Step {
  public:
    // This default is what an entry gets when its JSON leaves the field out.
    int value = 1;
    int Value() const override { return value; }
    template <class V>
    void Fields(V& v) {
        v("value", value);
    }
};
class CountingStep : public FixedStep {
  public:
    int passes = 0;  // run-time only, never saved
    float scale = 2;
    template <class V>
    void Fields(V& v) {
        // Visits the inherited fields first; without this call "value" would be neither read nor
        // written for a CountingStep.
        FixedStep::Fields(v);
        v("scale", scale);
    }
};
class Playlist : public engine::Asset {
  public:
    // The list owns its entries exclusively, whereas kind below may be held by several assets at
    // once.
    std::vector<std::unique_ptr<Step>> steps;
    std::shared_ptr<Kind> kind;
    template <class V>
    void Fields(V& v) {
        v("steps", steps);
        v("kind", kind);
    }
};

}  // namespace
}  // namespace stash::testing

using stash::testing::CountingStep;
using stash::testing::FixedStep;
using stash::testing::Playlist;
// The names registered here are the ones that "type" carries in the JSON.
ENGINE_REGISTER(FixedStep) {}
ENGINE_REGISTER(CountingStep) {}
ENGINE_REGISTER(Playlist) {}

namespace stash::testing {
namespace {

using engine::Json;

// Order matters: Fields must ask for its members before CheckUnknown can tell which keys are left
// over. "type" is listed there because Fields doesn't visit it. The fixups collected while reading
// run last, and ctx.file supplies the file name that errors begin with.
void ReadPlaylist(const Json& j, Playlist& out) {
    engine::LoadContext ctx;
    ctx.file = "Lists/Test.json";
    engine::FieldReader reader(j, "", ctx);
    out.Fields(reader);
    reader.CheckUnknown({"type"});
    for (auto& fixup : ctx.fixups) fixup();
}

class PolymorphicListTest : public WorldTest {};

TEST_F(PolymorphicListTest, EntriesBuildTheirNamedKindsInOrderAndWriteBack) {
    const Json j = Json::parse(R"({"steps": [{"type": "CountingStep", "value": 4, "scale": 0.5},
                                             {"type": "FixedStep"}, {"type": "FixedStep", "value": 7}]})");
    Playlist list;
    ReadPlaylist(j, list);
    ASSERT_EQ(list.steps.size(), 3u);
    auto* counting = dynamic_cast<CountingStep*>(list.steps[0].get());
    ASSERT_NE(counting, nullptr);
    EXPECT_EQ(counting->value, 4);
    EXPECT_FLOAT_EQ(counting->scale, 0.5f);
    // Compares the exact class, since a dynamic_cast to FixedStep would accept a CountingStep as
    // well.
    EXPECT_EQ(typeid(*list.steps[1]), typeid(FixedStep));
    EXPECT_EQ(list.steps[1]->Value(), 1) << "a field left out keeps its default";
    EXPECT_EQ(list.steps[2]->Value(), 7);

    Json out = Json::object();
    engine::SaveContext save;
    engine::FieldWriter writer(out, save);
    list.Fields(writer);
    // Equality of the whole object also shows that passes is not written.
    EXPECT_EQ(out["steps"][0], Json::parse(R"({"type": "CountingStep", "value": 4, "scale": 0.5})"));
    EXPECT_EQ(out["steps"][2]["type"], "FixedStep");
}

TEST_F(PolymorphicListTest, BadEntriesFailNamingFileAndPath) {
    struct Case {
        const char* steps;
        const char* message;
    };
    // Each message is only a part of the expected text. In the first case the good entry at index
    // 0 shows that the path points at the failing one, /steps/1. Kind is a known type but no Step,
    // so it gets a different error from NoSuchStep.
    const Case cases[] = {
        {R"([{"type": "FixedStep"}, {"type": "NoSuchStep"}])", "/steps/1/type: unknown type \"NoSuchStep\""},
        {R"([{"type": "Kind"}])", "/steps/0/type: Kind is not a"},
        {R"([{"type": "FixedStep", "speed": 2}])", "/steps/0"},
        {R"([{"value": 2}])", "/steps/0/type: expected the name of a registered kind"},
        {R"([3])", "/steps/0"},
        {R"({"type": "FixedStep"})", "/steps"},
    };
    for (const auto& c : cases) {
        Playlist list;
        const Json j = Json{{"steps", Json::parse(c.steps)}};
        try {
            ReadPlaylist(j, list);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.steps << " loaded";
        } catch (const engine::DataError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("Lists/Test.json: "), std::string::npos) << text;
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        }
    }
}

TEST_F(PolymorphicListTest, CopyIsPrivateDeepAndSharesAssetsByPath) {
    auto shared = std::make_shared<Playlist>();
    shared->name = "Route";
    auto kind = std::make_shared<Kind>();
    kind->weight = 5;
    shared->kind = kind;
    shared->steps.push_back(std::make_unique<CountingStep>());
    shared->steps.push_back(std::make_unique<FixedStep>());
    static_cast<FixedStep&>(*shared->steps[1]).value = 9;

    auto mine = engine::CopyAsset(*shared);
    ASSERT_TRUE(mine);
    EXPECT_NE(mine.get(), shared.get());
    EXPECT_EQ(mine->name, "Route");
    EXPECT_TRUE(mine->resourcePath().empty());
    ASSERT_EQ(mine->steps.size(), 2u);
    EXPECT_NE(mine->steps[0].get(), shared->steps[0].get()) << "entries are copied, not shared";
    EXPECT_EQ(typeid(*mine->steps[0]), typeid(CountingStep));
    EXPECT_EQ(mine->steps[1]->Value(), 9);
    EXPECT_EQ(mine->kind, kind) << "a nested asset is shared";

    // Changes the copy, then reads the original: passes stays 0 there and value stays 9, which
    // would fail if the two lists shared an entry.
    static_cast<CountingStep&>(*mine->steps[0]).passes = 3;
    static_cast<FixedStep&>(*mine->steps[1]).value = 1;
    EXPECT_EQ(static_cast<CountingStep&>(*shared->steps[0]).passes, 0);
    EXPECT_EQ(shared->steps[1]->Value(), 9);
}

}  // namespace
}  // namespace stash::testing
