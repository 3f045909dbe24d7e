#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Random.h"

using namespace hs;

namespace {

TEST(Random, TheSameSeedReplaysTheSameDrawsAndAnotherSeedDoesNot) {
    auto draws = [](uint64_t seed) {
        Random random(seed);
        std::vector<float> v;
        for (int i = 0; i < 16; ++i) v.push_back(random.Range(-5.0f, 5.0f));
        return v;
    };
    EXPECT_EQ(draws(7), draws(7));
    EXPECT_NE(draws(7), draws(8));
}

TEST(Random, FloatRangeIncludesBothEndsAndNothingOutside) {
    Random random(3);
    bool sawMin = false, sawMax = false;
    // Each end is one of 2^24 + 1 values; this many draws reach both for this seed. Over [0, 1]
    // the value just under 1 is a float of its own, so rounding cannot fake the top end.
    for (int i = 0; i < 200'000'000 && !(sawMin && sawMax); ++i) {
        float v = random.Range(0.0f, 1.0f);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sawMin |= v == 0.0f;
        sawMax |= v == 1.0f;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMax);
}

TEST(Random, EndsMayComeInEitherOrderAndAnEmptyRangeGivesItsValue) {
    Random random(1);
    for (int i = 0; i < 1000; ++i) {
        float v = random.Range(5.0f, 1.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 5.0f);
    }
    EXPECT_EQ(random.Range(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(random.Range(4, 4), 4);
    for (int i = 0; i < 1000; ++i) {
        int n = random.Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);
    }
}

}  // namespace
