#include "engine/time/random.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomTest, SeededSequencesRepeatAndRangesHoldTheirBounds) {
    engine::Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(engine::Random::Range(0, 10));
    engine::Random::InitState(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(engine::Random::Range(0, 10), first[static_cast<size_t>(i)]);

    for (int i = 0; i < 1000; ++i) {
        const int n = engine::Random::Range(3, 6);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 6);
        const float f = engine::Random::Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_EQ(engine::Random::Range(5, 5), 5) << "an empty range gives its minimum";
}

TEST(RandomTest, NextDrawsAnswerExactlyThenTheGeneratorResumes) {
    engine::Random::InitState(7);
    const float plain = engine::Random::value();
    engine::Random::InitState(7);
    engine::Random::SetNextDraws({100, 0.2f, 0.5f, 7});
    EXPECT_EQ(engine::Random::Range(0.0f, 100.0f), 100.0f);
    EXPECT_EQ(engine::Random::value(), 0.2f);
    EXPECT_EQ(engine::Random::value(), 0.5f);
    EXPECT_EQ(engine::Random::value(), 1.0f) << "clamped to the range";
    EXPECT_EQ(engine::Random::value(), plain);
}

}  // namespace
