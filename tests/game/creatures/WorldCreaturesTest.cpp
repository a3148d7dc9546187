// The world as it ships, with a fixed seed and a player who stands still where the game puts him:
// a wolf from the spawner comes, bites, and with nothing to stop it the game ends.
#include "GameFixture.h"

#include "engine/core/Random.h"
#include "engine/data/SceneManager.h"
#include "game/creatures/AISpawner.h"
#include "game/creatures/AggressiveAI.h"
#include "game/player/FpsController.h"
#include "game/player/FpsHealth.h"

namespace {

class WorldCreatures : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseGameAssets();
        Random::InitState(1);
    }
};

TEST_F(WorldCreatures, AWolfComesBitesAndEndsTheGame)
{
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    AISpawner* spawner = AISpawner::aiSpawner.Get();
    ASSERT_NE(spawner, nullptr);
    ASSERT_EQ(spawner->spawnTemplateList.size(), 2u);
    std::erase_if(spawner->spawnTemplateList,
                  [](const Ref<GameObject>& t) { return !t || !t->GetComponent<AggressiveAI>(); });
    ASSERT_EQ(spawner->spawnTemplateList.size(), 1u) << "one wolf among the world's creatures";

    LogCapture log;
    const double dt = 0.02;
    double firstSpawn = -1, firstBite = -1, gameOver = -1;
    for (int frame = 1; frame <= int(90 / dt) && gameOver < 0; ++frame) {
        Engine::Frame(dt);
        const double t = frame * dt;
        if (firstSpawn < 0 && !spawner->spawnAIList.empty()) firstSpawn = t;
        FpsHealth* health = FpsHealth::fpsHealth.Get();
        ASSERT_NE(health, nullptr);
        if (firstBite < 0 && health->currentHealth < 100) firstBite = t;
        if (health->currentHealth <= 0) gameOver = t;
    }
    RecordProperty("firstSpawn", std::to_string(firstSpawn));
    RecordProperty("firstBite", std::to_string(firstBite));
    RecordProperty("gameOver", std::to_string(gameOver));
    ASSERT_GT(firstSpawn, 0) << "the spawner placed a wolf";
    EXPECT_NEAR(firstSpawn, 1.0, 0.1) << "a second after the spawner's first frame";
    ASSERT_GT(firstBite, firstSpawn) << "the wolf reached the player";
    ASSERT_GT(gameOver, firstBite);
    EXPECT_EQ(log.Count("GameOver"), 1);
    EXPECT_GE(log.Count("attack"), 4) << "four bites of 25";
    EXPECT_TRUE(spawner->transform().Parent() == &FpsController::fpsController()->transform());
}

}  // namespace
