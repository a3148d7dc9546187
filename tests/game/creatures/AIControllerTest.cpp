// The roaming creatures: the states their distances give, the return home after 3 s, the bite's
// reach and its damage, the flight to shared safe points, and a copy handed out
// again by the pool. With no navigation mesh the agents stand still, so the distances are exactly
// where the test puts things.
#include "CreatureFixture.h"

#include "engine/physics/BoxCollider.h"
#include "game/creatures/ScareZone.h"

namespace {

constexpr int kTick = 8;  // frames of 0.02 s in which a move-loop tick falls and a check follows

struct RangeCase {
    bool timid;
    float player;  // distance along z from the creature
    float home;    // how far the creature stands from its first position
    AiState state;
};

TEST_F(CreatureTest, TheDistancesGiveTheState)
{
    GameObject* wolf = MakeTemplate<AggressiveAI>("Wolf");
    GameObject* hare = MakeTemplate<TimidAI>("Hare");
    const RangeCase cases[] = {
        {false, 20, 0, AiState::Idle},           {false, 19.9f, 0, AiState::Approach},
        {false, 2, 0, AiState::Approach},        {false, 1.99f, 0, AiState::Attack},
        {false, 500, 3, AiState::Idle},          {false, 500, 3.01f, AiState::ReturnHome},
        {true, 19.9f, 0, AiState::Idle},         {true, 2, 0, AiState::Idle},
        {true, 1.99f, 0, AiState::Flee},         {true, 500, 3, AiState::Idle},
        {true, 500, 3.01f, AiState::ReturnHome},
    };
    float x = 0;
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.timid ? "timid" : "aggressive") << " player " << c.player << " home "
                                        << c.home);
        x += 1000;  // a fresh creature each time, far from the others
        const Vec3 home(x, 0, 0);
        AIController* ai = SpawnAt<AIController>(c.timid ? *hare : *wolf, home);
        ASSERT_NE(ai, nullptr);
        PutPlayer(home + Vec3(0, 0, 5000));
        Frames(1);  // its first frame leaves the home marker here
        ai->transform().SetPosition(home + Vec3(c.home, 0, 0));
        PutPlayer(home + Vec3(c.home, 0, c.player));
        Frames(kTick);
        EXPECT_EQ(ai->State(), c.state);
    }
}

TEST_F(CreatureTest, AwayFromHomeItWaitsThreeSecondsThenWalksHomeEvenIfThePlayerCameMeanwhile)
{
    AggressiveAI* ai = SpawnAt<AggressiveAI>(*MakeTemplate<AggressiveAI>("Wolf"), Vec3(0));
    PutPlayer(Vec3(0, 0, 500));
    Frames(1);
    ai->transform().SetPosition(Vec3(10, 0, 0));
    Frames(kTick);
    ASSERT_EQ(ai->State(), AiState::ReturnHome);
    EXPECT_EQ(Animation(ai), 1);
    EXPECT_FLOAT_EQ(Agent(ai).speed, 0);
    EXPECT_FALSE(Source(ai).isPlaying());
    Run(2.7);
    EXPECT_EQ(Animation(ai), 1) << "still waiting";
    Run(0.4);
    EXPECT_EQ(ai->Target(), ai->Home());
    EXPECT_EQ(Animation(ai), 2);
    EXPECT_FLOAT_EQ(Agent(ai).speed, 4.5f);
    EXPECT_EQ(Source(ai).clip, ai->walkClip);
    EXPECT_TRUE(Source(ai).isPlaying());

    // Sent away again, the player steps within reach 1 s into the wait: approached at once, turned
    // home for one frame when the call fires, then approached again.
    ai->transform().SetPosition(Vec3(-10, 0, 0));
    PutPlayer(Vec3(-10, 0, 5));
    Frames(kTick);
    PutPlayer(Vec3(0, 0, 500));
    Frames(kTick);
    ASSERT_EQ(ai->State(), AiState::ReturnHome);
    Run(1);
    PutPlayer(Vec3(-10, 0, 12));
    Frames(kTick);
    EXPECT_EQ(ai->State(), AiState::Approach);
    EXPECT_EQ(ai->Target(), player);
    int frames = 0;
    while (ai->Target() == player && frames < 200) {
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(ai->Target(), ai->Home()) << "the 3 s call fired";
    EXPECT_EQ(ai->State(), AiState::ReturnHome);
    Frames(1);
    EXPECT_EQ(ai->State(), AiState::Approach);
    EXPECT_EQ(ai->Target(), player);
}

TEST_F(CreatureTest, ABiteReachesActionRangePlusOneAndLogsAttackEitherWay)
{
    const struct {
        float distance;
        float health;
    } cases[] = {{3, 100}, {2.9f, 75}};
    GameObject* wolf = MakeTemplate<AggressiveAI>("Wolf", 0);  // stays put, not noticing anyone
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        health->currentHealth = 100;
        AggressiveAI* ai = SpawnAt<AggressiveAI>(*wolf, Vec3(0));
        PutPlayer(Vec3(0, 0, c.distance));
        Frames(kTick);
        LogCapture log;
        ai->gameObject().GetComponentInChildren<AIAttackRelay>()->AAttack();
        EXPECT_FLOAT_EQ(health->currentHealth, c.health);
        int lines = 0;
        for (const auto& [level, text] : log.Lines()) lines += text == "attack";
        EXPECT_EQ(lines, 1);
        ai->DespawnAI();
    }
}

TEST_F(CreatureTest, TheSecondOfTwoBitesEndsTheGameOnceAndAThirdOnlyMutesTheBiter)
{
    GameObject* wolf = MakeTemplate<AggressiveAI>("Wolf", 0);
    AggressiveAI* ai = SpawnAt<AggressiveAI>(*wolf, Vec3(0));
    PutPlayer(Vec3(0, 0, 1));
    Frames(kTick);
    health->currentHealth = 50;
    LogCapture log;
    ai->Attack();
    EXPECT_FLOAT_EQ(health->currentHealth, 25);
    ai->Attack();
    EXPECT_FLOAT_EQ(health->currentHealth, 0);
    EXPECT_EQ(log.Count("GameOver"), 1);
    EXPECT_FALSE(Source(ai).mute);
    ai->Attack();
    EXPECT_FLOAT_EQ(health->currentHealth, 0);
    EXPECT_EQ(log.Count("GameOver"), 1);
    EXPECT_TRUE(Source(ai).mute);

    // The mute outlives a trip through the pool: only a first frame lifts it.
    ai->DespawnAI();
    Frames(1);
    ASSERT_EQ(SpawnAt<AggressiveAI>(*wolf, Vec3(60, 0, 0)), ai);
    Frames(kTick);
    EXPECT_TRUE(Source(ai).mute);
}

TEST_F(CreatureTest, TimidCreaturesThatDrawTheSameMarkerBothRunToWhereItWasDrawnLast)
{
    AddGround();
    GameObject* marker = GameObject::Create("Safe");
    auto* safe = GameObject::Create("SafePoints")->AddComponent<AISafePoints>();
    for (int i = 0; i < 5; ++i) safe->safePointList.emplace_back(marker);  // whatever is drawn, the same marker
    GameObject* hare = MakeTemplate<TimidAI>("Hare");
    TimidAI* a = SpawnAt<TimidAI>(*hare, Vec3(0, kGroundY, 0));
    TimidAI* b = SpawnAt<TimidAI>(*hare, Vec3(60, kGroundY, 0));
    PutPlayer(Vec3(30, kGroundY, 1));
    Frames(1);
    a->transform().SetPosition(Vec3(0, kGroundY, 0));
    b->transform().SetPosition(Vec3(60, kGroundY, 0));
    PutPlayer(Vec3(0, kGroundY, 1));  // within a's action range only
    Frames(kTick);
    ASSERT_EQ(a->Target(), marker);
    const Vec3 first = marker->transform().Position();
    EXPECT_LE(std::fabs(first.x), 50.f);
    EXPECT_NEAR(first.y, kGroundY, 0.5f) << "the query from y = 100 finds the ground";
    PutPlayer(Vec3(60, kGroundY, 1));
    b->transform().SetPosition(Vec3(60, kGroundY, 0));
    Frames(kTick);
    ASSERT_EQ(b->Target(), marker);
    const Vec3 second = marker->transform().Position();
    EXPECT_NE(second, first);
    EXPECT_NEAR(second.x, 60, 50.5f);
    EXPECT_EQ(a->Target(), marker) << "both run to where the marker was drawn last";
}

// A creature standing between its action and detect ranges walks into a scare zone: off to a
// marker, then the next check has it stand again, as the distances say.
TEST_F(CreatureTest, AScareZoneSendsATimidCreatureToAMarkerForAFrame)
{
    AddGround();
    auto* safe = GameObject::Create("SafePoints")->AddComponent<AISafePoints>();
    for (int i = 0; i < 5; ++i) safe->safePointList.emplace_back(GameObject::Create("Safe"));
    GameObject* hare = MakeTemplate<TimidAI>("Hare");
    auto* body = hare->AddComponent<SphereCollider>();
    body->isTrigger = true;
    body->radius = 0.3f;
    auto* rigid = hare->AddComponent<Rigidbody>();  // as the template has it, so the zone sees it move
    rigid->isKinematic = true;
    rigid->useGravity = false;
    GameObject* zone = GameObject::Create("Zone");
    zone->transform().SetPosition(Vec3(20, kGroundY, 0));
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(4, 4, 4);
    zone->AddComponent<ScareZone>();
    GameObject* wolfish = MakeTemplate<AggressiveAI>("Wolf");
    wolfish->AddComponent<SphereCollider>()->isTrigger = true;
    wolfish->AddComponent<Rigidbody>()->isKinematic = true;

    PutPlayer(Vec3(0, kGroundY, 10));
    TimidAI* c = SpawnAt<TimidAI>(*hare, Vec3(0, kGroundY, 0));
    AggressiveAI* w = SpawnAt<AggressiveAI>(*wolfish, Vec3(20, kGroundY, 0));  // in the zone from the start
    Agent(c).SetEnabled(true);
    Frames(kTick);
    ASSERT_EQ(c->State(), AiState::Idle) << "within detect range, outside action range";
    GameObject* before = c->Target();
    int fled = -1;
    Agent(c).Warp(Vec3(20, kGroundY, 0));
    PutPlayer(Vec3(20, kGroundY, 10));
    for (int i = 0; i < 10 && fled < 0; ++i) {
        Frames(1);
        if (c->Target() != before) fled = i;
    }
    ASSERT_GE(fled, 0) << "the zone sent it off";
    EXPECT_EQ(c->Target()->name, "Safe");
    Frames(1);
    EXPECT_EQ(c->State(), AiState::Idle);
    EXPECT_NE(w->Target()->name, "Safe") << "other creatures are left alone";
}

TEST_F(CreatureTest, ACopyHandedOutAgainResumesItsLoopReappliesEverythingAndKeepsItsHome)
{
    GameObject* wolf = MakeTemplate<AggressiveAI>("Wolf");
    AggressiveAI* ai = SpawnAt<AggressiveAI>(*wolf, Vec3(0));
    PutPlayer(Vec3(0, 0, 10));
    Frames(kTick);
    ASSERT_EQ(ai->State(), AiState::Approach);
    ASSERT_EQ(Animation(ai), 2);
    ASSERT_TRUE(Source(ai).isPlaying());

    // Returned and handed out again in the same frame, as the spawner recycles: one loop, not two.
    ai->DespawnAI();
    EXPECT_FALSE(ai->gameObject().ActiveSelf());
    Agent(ai).speed = 1;
    AggressiveAI* again = SpawnAt<AggressiveAI>(*wolf, Vec3(100, 0, 0));
    ASSERT_EQ(again, ai) << "the pool reuses the copy";
    EXPECT_FALSE(ai->despawned);
    PutPlayer(Vec3(100, 0, 10));
    Frames(kTick);
    EXPECT_NEAR(ai->DistancePlayer(), 10, 1e-3f) << "its loop measures from the new place";
    EXPECT_EQ(ai->State(), AiState::Approach);
    EXPECT_FLOAT_EQ(Agent(ai).speed, 4.5f);
    EXPECT_EQ(Animation(ai), 2);
    EXPECT_TRUE(Source(ai).isPlaying());
    EXPECT_EQ(ai->Home()->transform().Position(), Vec3(0)) << "home is where it first stood";

    // Returned for longer, its loop ends; handed out again, it starts anew.
    ai->DespawnAI();
    Run(1);
    EXPECT_FALSE(ai->IsInvoking("MoveAI"));
    SpawnAt<AggressiveAI>(*wolf, Vec3(200, 0, 0));
    PutPlayer(Vec3(200, 0, 30));
    Frames(kTick);
    EXPECT_NEAR(ai->DistancePlayer(), 30, 1e-3f);
    EXPECT_EQ(ai->State(), AiState::ReturnHome) << "out of reach and far from home";
}

}  // namespace
