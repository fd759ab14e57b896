/*
 * Checks that random draws are repeatable from a seed, stay within their bounds and can be
 * scripted. The generator is shared global state, so every test seeds it first, and the order and
 * number of draws matter. Named streams and scripted draws are tested by comparing against a plain
 * sequence recorded from the same seed.
 */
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
        // The integer range leaves out its upper bound, giving 3, 4 or 5, while the float range
        // below may include it.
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
    // A scripted number is the answer itself, not a fraction of the range: 100 comes back as 100
    // from Range(0, 100), and 7 is cut to 1 by value().
    engine::Random::SetNextDraws({100, 0.2f, 0.5f, 7});
    EXPECT_EQ(engine::Random::Range(0.0f, 100.0f), 100.0f);
    EXPECT_EQ(engine::Random::value(), 0.2f);
    EXPECT_EQ(engine::Random::value(), 0.5f);
    EXPECT_EQ(engine::Random::value(), 1.0f) << "clamped to the range";
    // Scripted draws use up nothing of the seeded sequence, so the fifth call gives the first
    // value of seed 7.
    EXPECT_EQ(engine::Random::value(), plain);
}

TEST(RandomTest, AStreamDrawsWithoutMovingTheMainSequenceAndIsReseededWithIt) {
    engine::Random::InitState(11);
    std::vector<float> plain;
    for (int i = 0; i < 5; ++i) plain.push_back(engine::Random::value());

    engine::RandomStream adverts("adverts"), other("other");
    engine::Random::InitState(11);
    std::vector<float> streamed, mixed;
    for (int i = 0; i < 5; ++i) {
        streamed.push_back(adverts.value());
        mixed.push_back(engine::Random::value());
        other.Range(0, 100);
    }
    EXPECT_EQ(mixed, plain) << "the main sequence is the same with the streams drawn between";
    EXPECT_NE(streamed, plain) << "a stream is not a copy of the main sequence";

    engine::Random::InitState(11);
    // This time neither the main sequence nor the other stream is drawn in between, so equal
    // values show that the stream depends on neither.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(adverts.value(), streamed[static_cast<size_t>(i)]) << i;
    engine::RandomStream late("adverts");
    engine::Random::InitState(11);
    // The stream has the same name as adverts and therefore gives the same first value.
    EXPECT_EQ(late.value(), streamed[0]) << "a stream made after the seed starts from it too";

    engine::Random::SetNextDraws({0.25f});
    EXPECT_EQ(adverts.value(), 0.25f) << "scripted draws answer a stream as well";
}

}  // namespace
