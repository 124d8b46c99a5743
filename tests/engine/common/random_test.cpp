// Reference sequences computed with a python3 model of the 48-bit LCG; the
// seed-42 next(32) values are also the published java.util.Random ones.
#include "OrvRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {
struct SequenceCase {
    int64_t seed;
    int bits;
    std::vector<int> values;
};

class RandomSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(RandomSequenceTest, MatchesTheReferenceModel)
{
    const auto& c = GetParam();
    Random random;
    random.setSeed(c.seed);
    for (size_t i = 0; i < c.values.size(); ++i)
        EXPECT_EQ(random.next(c.bits), c.values[i]) << "draw " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RandomSequenceTest,
    ::testing::Values(SequenceCase{42, 32, {-1170105035, 234785527, -1360544799, 205897768, 1325939940}},
                      SequenceCase{42, 24, {12206493, 917130, 11462587}},
                      SequenceCase{-1, 32, {1155099827, 1887904451, 52699159}},
                      SequenceCase{0, 16, {47904, 54489, 15763}},
                      SequenceCase{123456789, 8, {169, 195, 116}}));

TEST(RandomTest, SetSeedScramblesAndGetSeedReadsTheState)
{
    Random random;
    random.setSeed(42);
    EXPECT_EQ(random.getSeed(), 25214903879LL); // (42 ^ 0x5DEECE66D) & (2^48 - 1)
    random.setSeed(0);
    EXPECT_EQ(random.getSeed(), 0x5DEECE66DLL);
}

TEST(RandomTest, NextFloatIsNext24Scaled)
{
    Random random;
    random.setSeed(42);
    for (int v : {12206493, 917130, 11462587})
        EXPECT_EQ(random.nextFloat(), float(v) / 16777216.0f);
}

TEST(RandomTest, NextFloatStaysBelowOne)
{
    // The successor of this state has all top 24 bits set.
    Random random;
    random.setRawSeed(0xd2941c893297LL);
    const float f = random.nextFloat();
    EXPECT_LT(f, 1.0f);
    EXPECT_EQ(f, 16777215.0f / 16777216.0f);
}

TEST(RandomTest, RawSeedRestoresAPosition)
{
    Random random;
    random.setSeed(7);
    random.next(32);
    const int64_t saved = random.getSeed();
    std::vector<int> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(random.next(31));
    random.setRawSeed(saved);
    for (int expected : first)
        EXPECT_EQ(random.next(31), expected);
}

TEST(RandomTest, FreeFunctionsStayInRange)
{
    for (int i = 0; i < 1000; ++i) {
        const float f = randomFloat();
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
        const int n = randomInt();
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 2147483646);
    }
}

TEST(RandomTest, ConcurrentDrawsAreEachOneStepOfTheSequence)
{
    constexpr int kThreads = 4;
    constexpr int kDraws = 5000;
    Random shared;
    shared.setSeed(99);
    std::vector<std::vector<int>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&shared, &out = drawn[t]] {
            for (int i = 0; i < kDraws; ++i)
                out.push_back(shared.next(32));
        });
    }
    for (auto& thread : threads)
        thread.join();

    Random reference;
    reference.setSeed(99);
    std::vector<int> expected;
    for (int i = 0; i < kThreads * kDraws; ++i)
        expected.push_back(reference.next(32));
    std::vector<int> all;
    for (const auto& part : drawn)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
    EXPECT_EQ(shared.getSeed(), reference.getSeed());
}
} // namespace
