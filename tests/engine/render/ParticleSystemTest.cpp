// Falling streaks round a moving object: inside its box whatever the object does, the same for the
// same seed, and one alpha-blended, shadowless draw.
#include "engine/render/ParticleSystem.h"
#include "GraphicsFixture.h"

namespace {

class ParticleSystemTest : public GraphicsTest {
protected:
    static ParticleSystem* Rain(Vec3 at, std::uint32_t seed = 1)
    {
        GameObject* go = GameObject::Create("Rain");
        go->transform().SetPosition(at);
        auto* p = go->AddComponent<ParticleSystem>();
        p->maxParticles = 500;
        p->seed = seed;
        return p;
    }
    // The drops that lie outside the box about the object now.
    static int Outside(const ParticleSystem& p)
    {
        const Vec3 centre = p.BoxCentre(), half = p.boxSize * 0.5f + 1e-3f;
        int n = 0;
        for (int i = 0; i < p.Count(); ++i) {
            const Vec3 d = glm::abs(p.Drop(i) - centre);
            n += d.x > half.x || d.y > half.y || d.z > half.z;
        }
        return n;
    }
};

}  // namespace

TEST_F(ParticleSystemTest, DropsStayInTheBoxAroundTheMovingObjectAndKeepFalling)
{
    MakeCamera("MainCamera", {0, 1.7f, 0});
    ParticleSystem* p = Rain({1000, 50, 1000});
    Frames(1);
    ASSERT_EQ(p->Count(), 500);
    EXPECT_EQ(Outside(*p), 0);

    // Walking, running sideways faster than the wind, climbing, and a jump across the map.
    struct Leg {
        Vec3 velocity;
        int frames;
    } legs[] = {{{1.5f, 0, 0}, 100}, {{0, 0, -12}, 100}, {{3, 2, 3}, 50}};
    Transform& t = p->transform();
    for (const Leg& leg : legs)
        for (int f = 0; f < leg.frames; ++f) {
            t.SetPosition(t.Position() + leg.velocity * 0.02f);
            Frames(1);
            ASSERT_EQ(Outside(*p), 0) << "frame " << f;
        }
    t.SetPosition({200, 80, 1800});
    Frames(1);
    EXPECT_EQ(Outside(*p), 0) << "after a jump";

    // Standing still, every drop falls; those at the bottom come back at the top.
    const Vec3 before = p->Drop(0);
    float lowest = 1e9f, highest = -1e9f;
    int fell = 0;
    std::vector<float> heights;
    for (int i = 0; i < p->Count(); ++i) heights.push_back(p->Drop(i).y);
    Frames(1);
    for (int i = 0; i < p->Count(); ++i) {
        fell += p->Drop(i).y < heights[std::size_t(i)];
        lowest = std::min(lowest, p->Drop(i).y - p->BoxCentre().y);
        highest = std::max(highest, p->Drop(i).y - p->BoxCentre().y);
    }
    EXPECT_GE(fell, p->Count() - 20) << "all but the few that wrapped to the top";
    EXPECT_NE(p->Drop(0), before);
    EXPECT_GT(highest - lowest, 0.9f * p->boxSize.y) << "spread through the whole height";
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameDropsAndAnotherSeedOthers)
{
    ParticleSystem* a = Rain({0, 0, 0}, 7);
    ParticleSystem* b = Rain({0, 0, 0}, 7);
    ParticleSystem* c = Rain({0, 0, 0}, 8);
    Frames(30);
    int same = 0, differ = 0;
    for (int i = 0; i < a->Count(); ++i) {
        same += a->Drop(i) == b->Drop(i);
        differ += a->Drop(i) != c->Drop(i);
    }
    EXPECT_EQ(same, a->Count());
    EXPECT_EQ(differ, a->Count());
}

TEST_F(ParticleSystemTest, DrawsAsOneBlendedShadowlessMeshOfThinQuadsAndHidesWhenInactive)
{
    MakeCamera("MainCamera", {0, 1.7f, -20});
    Frames(1);
    const int drawsWithout = R().Stats().drawCalls, shadowsWithout = R().Stats().shadowDrawCalls;
    ParticleSystem* p = Rain({0, 0, 0});
    Frames(1);
    EXPECT_EQ(R().Stats().drawCalls, drawsWithout + 1);
    EXPECT_EQ(R().Stats().shadowDrawCalls, shadowsWithout);
    ASSERT_TRUE(p->Id());
    const MeshData& m = p->Mesh();
    EXPECT_EQ(m.positions.size(), 4u * 500);
    EXPECT_EQ(m.TriangleCount(), 2u * 500);
    // The first streak: as long as asked, as thin as asked.
    const Vec3 lowEdge = m.positions[1] - m.positions[0], along = m.positions[3] - m.positions[0];
    EXPECT_NEAR(glm::length(lowEdge), p->streakWidth, 1e-4f);
    EXPECT_NEAR(glm::length(along), p->streakLength, 1e-3f);

    p->gameObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(R().Stats().drawCalls, drawsWithout);
}
