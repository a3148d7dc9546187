// The shared generator: seeded, with both range draws.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <set>

TEST(Random, SameSeedSameDraws)
{
    Random::InitState(7);
    float a = Random::Range(0.f, 1.f);
    int b = Random::Range(0, 100);
    // Seeding again rewinds the generator. The draws below repeat the first order, float then int,
    // because both overloads advance the same state.
    Random::InitState(7);
    EXPECT_EQ(a, Random::Range(0.f, 1.f));
    EXPECT_EQ(b, Random::Range(0, 100));
}

TEST(Random, RangesCoverTheirEnds)
{
    Random::InitState(1);
    std::set<int> ints;
    // Both start inside -2..2, so the last two bound checks pass only if real draws came near each
    // end.
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        ints.insert(Random::Range(0, 4));
        float f = Random::Range(2.f, -2.f);  // reversed bounds are allowed
        ASSERT_GE(f, -2.f);
        ASSERT_LE(f, 2.f);
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_EQ(ints, (std::set<int>{0, 1, 2, 3})) << "the upper bound is exclusive";
    EXPECT_LT(lo, -1.99f);
    EXPECT_GT(hi, 1.99f);
    // Equal bounds return that bound, even for ints, where the upper end is otherwise excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(3.f, 3.f), 3.f);
}
