// Procedural creature poses: a gait that alternates, a fall that ends on the side, smooth blends.

#include "engine/anim/CreaturePose.h"

#include <gtest/gtest.h>

namespace {

using P = CreaturePose;

// Samples the pose functions at chosen times and checks leg angles, body offsets and blends, with
// no animator involved. Evaluate takes a kind, a time and a clip length in seconds and returns one
// offset and rotation per bone, and Blend mixes two such poses by a weight. Swing reads a leg's
// pitch in degrees, so that the gait checks can compare legs by sign and size.
float Swing(const P::Pose& p, int bone) { return glm::degrees(glm::pitch(p[std::size_t(bone)].rotation)); }

TEST(CreaturePoseTest, WalkSwingsDiagonalPairsAgainstEachOther)
{
    for (float t : {0.1f, 0.2f, 0.5f, 0.7f}) {
        SCOPED_TRACE(t);
        P::Pose p = P::Evaluate(P::Kind::Walk, t, 0.8f);
        EXPECT_NEAR(Swing(p, P::LegFrontLeft), Swing(p, P::LegBackRight), 1e-3f);
        EXPECT_NEAR(Swing(p, P::LegFrontLeft), -Swing(p, P::LegFrontRight), 1e-3f);
    }
    // a quarter stride puts the legs at full swing, and one stride later the pose repeats
    EXPECT_NEAR(std::fabs(Swing(P::Evaluate(P::Kind::Walk, 0.2f, 0.8f), P::LegFrontLeft)), 25.0f, 0.1f);
    // 0.9 s is 0.1 s plus one 0.8 s stride.
    EXPECT_NEAR(Swing(P::Evaluate(P::Kind::Walk, 0.1f, 0.8f), P::LegFrontLeft),
                Swing(P::Evaluate(P::Kind::Walk, 0.9f, 0.8f), P::LegFrontLeft), 1e-2f);
}

TEST(CreaturePoseTest, AttackReachesForwardAtTheBiteAndSettles)
{
    EXPECT_GT(P::Evaluate(P::Kind::Attack, 0.47f, 1.0f)[P::Body].position.z, 0.1f);
    // The body must be back at rest by the end of the clip, or a looping attack would jump at the
    // seam.
    EXPECT_NEAR(P::Evaluate(P::Kind::Attack, 0.999f, 1.0f)[P::Body].position.z, 0.0f, 1e-3f);
}

TEST(CreaturePoseTest, DeadLiesOnItsSideAndStays)
{
    // 1.0 s lies inside the 1.2 s fall and 5.0 s far beyond it. If the time wrapped, 5.0 would be
    // 0.2 s into a new fall and the body would be partly upright.
    for (float t : {1.0f, 5.0f}) {
        P::Pose p = P::Evaluate(P::Kind::Dead, t, 1.2f);
        EXPECT_NEAR(glm::degrees(glm::roll(p[P::Body].rotation)), 90.0f, 0.5f);
        EXPECT_LT(p[P::Body].position.y, -0.1f);
    }
}

TEST(CreaturePoseTest, BlendEndsAndMiddle)
{
    P::Pose a = P::Evaluate(P::Kind::Idle, 0, 2), b = P::Evaluate(P::Kind::Dead, 2, 1.2f);
    EXPECT_EQ(P::Blend(a, b, 0)[P::Body].position, a[P::Body].position);
    EXPECT_NEAR(glm::degrees(glm::roll(P::Blend(a, b, 1)[P::Body].rotation)), 90.0f, 0.5f);
    // Halfway between upright and 90 degrees; the wider tolerance leaves room for the idle pose's
    // own small rotation.
    EXPECT_NEAR(glm::degrees(glm::roll(P::Blend(a, b, 0.5f)[P::Body].rotation)), 45.0f, 1.0f);
}

TEST(CreaturePoseTest, NamesRoundTrip)
{
    for (P::Kind k :
         {P::Kind::None, P::Kind::Idle, P::Kind::Walk, P::Kind::Run, P::Kind::Attack, P::Kind::Hit, P::Kind::Dead}) {
        P::Kind back = P::Kind::None;
        EXPECT_TRUE(P::KindFromName(P::KindName(k), &back));
        EXPECT_EQ(back, k);
    }
    P::Kind unused;
    EXPECT_FALSE(P::KindFromName("swim", &unused));
    EXPECT_STREQ(P::BoneName(P::Tail), "Tail");
    // An index beyond the bones gives an empty string, not a null pointer, so callers can compare
    // it directly.
    EXPECT_STREQ(P::BoneName(99), "");
}

}  // namespace
