// The creature spawner on a flat navigation ground: riding on the player, one step a second after
// it starts and then every 10 s, recycling the farthest of a full population, the 10 m rule,
// stopping and starting again, and a continue after game over.
#include "CreatureFixture.h"

namespace {

class SpawnerTest : public CreatureTest {
protected:
    void SetUp() override
    {
        CreatureTest::SetUp();
        AddGround();
        PutPlayer(Vec3(0, kGroundY, 0));
        wolf = MakeTemplate<AggressiveAI>("Wolf", 0);  // they stay where they appear
        GameObject* go = GameObject::Create("AISpawner");
        spawner = go->AddComponent<AISpawner>();
        spawner->aiCount = 3;
        spawner->spawnTemplateList.emplace_back(wolf);
        point = GameObject::Create("SpawnPoint");
        point->transform().SetParent(&go->transform(), false);
        spawner->spawnPointList.emplace_back(point);
    }
    // The one spawn point, relative to the player the spawner rides on.
    void PointAt(float x, float z) { point->transform().SetLocalPosition(Vec3(x, 0, z)); }
    size_t Out() const { return spawner->spawnAIList.size(); }
    // The first two steps, 30 m to either side.
    void SpawnTwo()
    {
        PointAt(30, 0);
        Run(1.1);
        PointAt(-30, 0);
        Run(10);
        ASSERT_EQ(Out(), 2u);
    }

    AISpawner* spawner = nullptr;
    GameObject* wolf = nullptr;
    GameObject* point = nullptr;
};

TEST_F(SpawnerTest, ItRidesOnThePlayerAndFillsUpThenRecyclesTheFarthestEvenWhenTheAttemptFails)
{
    PointAt(30, 0);
    Frames(1);
    EXPECT_EQ(spawner->transform().Parent(), &player->transform());
    EXPECT_EQ(spawner->transform().LocalPosition(), Vec3(0));
    EXPECT_EQ(WorldContext::Get<CreatureSpawns>(), spawner);
    Run(0.9);
    EXPECT_EQ(Out(), 0u);
    Run(0.2);
    ASSERT_EQ(Out(), 1u) << "first step 1 s after the start";
    EXPECT_NEAR(spawner->spawnAIList[0]->transform().Position().x, 30, 0.1f);
    PointAt(-30, 0);
    Run(10);
    PointAt(0, 45);
    Run(10);
    ASSERT_EQ(Out(), 3u) << "three steps, about 21 s";
    GameObject* farthest = spawner->spawnAIList[2].Get();

    // Full: the farthest goes first; an attempt 5 m from a live one then fails, leaving two.
    PointAt(30, 5);
    Run(10);
    EXPECT_EQ(Out(), 2u);
    EXPECT_FALSE(farthest->ActiveSelf());
    EXPECT_TRUE(farthest->GetComponent<AIController>()->despawned);
    for (const Ref<GameObject>& c : spawner->spawnAIList) EXPECT_NE(c.Get(), farthest);
    // Below the count, nothing is removed and the next attempt succeeds.
    PointAt(0, -40);
    Run(10);
    EXPECT_EQ(Out(), 3u);
}

TEST_F(SpawnerTest, APointCloserThanTenToALiveCreatureSpawnsNothing)
{
    for (float gap : {9.9f, 10.f}) {
        SCOPED_TRACE(gap);
        PointAt(30, 0);
        spawner->StopSpawn();
        spawner->StartSpawn();
        Run(1.1);
        ASSERT_EQ(Out(), 1u);
        const Vec3 first = spawner->spawnAIList[0]->transform().Position();
        PointAt(first.x + gap, first.z);
        Run(10);
        EXPECT_EQ(Out(), gap < 10 ? 1u : 2u);
    }
}

TEST_F(SpawnerTest, StoppingRemovesEveryCreatureAndStartingSpawnsTheFirstASecondLater)
{
    SpawnTwo();
    std::vector<GameObject*> creatures;
    for (const Ref<GameObject>& c : spawner->spawnAIList) creatures.push_back(c.Get());
    spawner->StopSpawn();
    EXPECT_EQ(Out(), 0u);
    for (GameObject* c : creatures) {
        EXPECT_FALSE(c->ActiveSelf());
        EXPECT_TRUE(c->GetComponent<AIController>()->despawned);
    }
    Run(25);
    EXPECT_EQ(Out(), 0u) << "no steps while stopped";
    spawner->StartSpawn();
    Run(0.9);
    EXPECT_EQ(Out(), 0u);
    Run(0.2);
    EXPECT_EQ(Out(), 1u);
}

TEST_F(SpawnerTest, AContinueAfterGameOverRemovesTheCreaturesAndSpawnsAgain)
{
    SpawnTwo();
    health->GetDamage(100);
    ASSERT_LE(health->currentHealth, 0);
    health->RewContinue();
    EXPECT_FLOAT_EQ(health->currentHealth, 100);
    EXPECT_EQ(Out(), 0u);
    Run(0.9);
    EXPECT_EQ(Out(), 0u);
    Run(0.2);
    EXPECT_EQ(Out(), 1u);
    PointAt(30, 0);
    Run(10);
    EXPECT_EQ(Out(), 2u) << "one repeating step, not two";
}

TEST_F(SpawnerTest, NoCountNoPointsOrNoTemplatesSpawnNothing)
{
    PointAt(30, 0);
    const struct {
        int count;
        bool points, templates;
    } cases[] = {{0, true, true}, {3, false, true}, {3, true, false}};
    for (const auto& c : cases) {
        spawner->aiCount = c.count;
        auto points = spawner->spawnPointList;
        auto templates = spawner->spawnTemplateList;
        if (!c.points) spawner->spawnPointList.clear();
        if (!c.templates) spawner->spawnTemplateList.clear();
        spawner->SpawnAI();
        EXPECT_EQ(Out(), 0u) << c.count << c.points << c.templates;
        spawner->spawnPointList = points;
        spawner->spawnTemplateList = templates;
    }
}

}  // namespace
