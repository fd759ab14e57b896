#include "engine/data/payload.h"

#include <gtest/gtest.h>

#include "test_types.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::Payload;

struct Pair {
    int a = 0;
    bool operator==(const Pair&) const = default;
};

class PayloadTest : public WorldTest {};

TEST_F(PayloadTest, ConversionsOfTheBus) {
    auto& o = engine::GameObject::Create("O");
    Probe& probe = o.AddComponent<Probe>();

    // Exact type and numeric conversion.
    EXPECT_EQ(Payload(3).Convert<int>(), 3);
    EXPECT_FLOAT_EQ(Payload(3).Convert<float>(), 3.0f);
    EXPECT_EQ(Payload(2.9).Convert<int>(), 2);
    EXPECT_EQ(Payload(Pair{4}).Convert<Pair>(), Pair{4});
    EXPECT_EQ(Payload(std::string("s")).Convert<std::string>(), "s");
    // A derived object passes as its base, and as any interface or base pointer.
    EXPECT_EQ(Payload(&probe).Convert<engine::Behaviour*>(), &probe);
    EXPECT_EQ(Payload(&probe).Convert<engine::Ref<engine::Component>>().get(), &probe);
    // An empty payload is an empty reference.
    EXPECT_EQ(Payload().Convert<Probe*>(), nullptr);
    EXPECT_FALSE(Payload().Convert<engine::Ref<Probe>>());
    // Any other case fails.
    EXPECT_THROW(Payload().Convert<int>(), std::invalid_argument);
    EXPECT_THROW(Payload(&probe).Convert<Target*>(), std::invalid_argument);
    EXPECT_THROW(Payload(std::string("3")).Convert<int>(), std::invalid_argument);
    EXPECT_THROW(Payload(Pair{1}).Convert<int>(), std::invalid_argument);
    EXPECT_THROW(Payload(3).Convert<Pair>(), std::invalid_argument);
    // The payload itself passes unconverted.
    EXPECT_EQ(Payload(5).Convert<Payload>().Convert<int>(), 5);

    // A destroyed object counts as absent.
    const Payload held(&probe);
    engine::Destroy(o);
    EXPECT_EQ(held.Convert<Probe*>(), nullptr);
}

}  // namespace
}  // namespace stash::testing
