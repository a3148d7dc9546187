// The world as it ships, with a fixed seed and a player who stands still where the game puts him:
// a wolf from the spawner comes, bites, and with nothing to stop it the game ends.
#include "GameFixture.h"

#include "engine/controls/Controls.h"
#include "engine/core/Random.h"
#include "engine/data/SceneManager.h"
#include "engine/nav/NavArea.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/render/CameraComponent.h"
#include "engine/render/MeshRenderer.h"
#include "game/creatures/AISpawner.h"
#include "game/creatures/AggressiveAI.h"
#include "game/creatures/CombatAI.h"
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
    AISpawner* spawner = WorldContext::Get<AISpawner>();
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
        FpsHealth* health = WorldContext::Get<FpsHealth>();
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

// Where a wolf's model comes nearest the player's camera: the horizontal distance from the body's
// axis of the nearest point of the model that is within the body's height, over every part drawn.
float NearestToBody(GameObject& creature, const FpsController& player)
{
    const auto* cc = player.GetComponent<CharacterController>();
    const Vec3 feet = player.transform().TransformPoint(cc->center) - Vec3(0, cc->height / 2, 0);
    float nearest = 1e9f;
    for (MeshRenderer* r : creature.GetComponentsInChildren<MeshRenderer>()) {
        if (!r->mesh.data) continue;
        for (Vec3 v : r->mesh.data->positions) {
            const Vec3 w = r->transform().TransformPoint(v);
            if (w.y < feet.y - 0.1f || w.y > feet.y + cc->height + 0.1f) continue;
            nearest = std::min(nearest, glm::length(Vec2(w.x - feet.x, w.z - feet.z)));
        }
    }
    return nearest;
}

// A wolf and the bear that come for the player, who stands or walks into the wolf: no part of them, a lunge
// included, ever comes into the player's body, where the camera is (its radius and the camera's near
// plane), and each of the wolf's bites comes face-on.
TEST_F(WorldCreatures, AttackersStayOutOfThePlayersBodyAndAWolfBitesFaceOn)
{
    for (bool walksIn : {false, true}) {
        SCOPED_TRACE(walksIn ? "the player walks into the wolf" : "the player stands");
        Random::InitState(1);
        ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
        AISpawner* spawner = WorldContext::Get<AISpawner>();
        ASSERT_NE(spawner, nullptr);
        std::erase_if(spawner->spawnTemplateList,
                      [](const Ref<GameObject>& t) { return !t || !t->GetComponent<AggressiveAI>(); });
        FpsController* player = FpsController::fpsController();
        ASSERT_NE(player, nullptr);
        const auto* cc = player->GetComponent<CharacterController>();
        float nearClip = 0;
        for (CameraComponent* c : player->gameObject().GetComponentsInChildren<CameraComponent>())
            nearClip = c->nearClipPlane;
        const float body = cc->radius + nearClip;
        LogCapture log;
        const double dt = 0.02;
        float nearest = 1e9f, nearestBear = 1e9f, walked = 0;
        int bites = 0, faceOn = 0;
        for (int frame = 1; frame <= int(20 / dt); ++frame) {
            for (AggressiveAI* w : Engine::FindObjectsOfType<AggressiveAI>()) w->aiDamage = 0;
            const std::vector<AggressiveAI*> wolves = Engine::FindObjectsOfType<AggressiveAI>();
            AggressiveAI* wolf = wolves.empty() ? nullptr : wolves.front();
            if (walksIn && wolf) {
                Vec3 to = wolf->transform().Position() - player->transform().Position();
                to.y = 0;
                if (glm::length(to) < 4 && glm::length(to) > 0.05f) {
                    player->GetComponent<CharacterController>()->Move(glm::normalize(to) * float(3.5 * dt));
                    walked += float(3.5 * dt);
                }
            }
            const int before = log.Count("attack");
            Engine::Frame(dt);
            for (CombatAI* bear : Engine::FindObjectsOfType<CombatAI>())
                nearestBear = std::min(nearestBear, NearestToBody(bear->gameObject(), *player));
            if (!wolf) continue;
            nearest = std::min(nearest, NearestToBody(wolf->gameObject(), *player));
            if (log.Count("attack") == before) continue;
            for (AggressiveAI* w : Engine::FindObjectsOfType<AggressiveAI>()) {
                if (w->State() != AiState::Attack || w->DistancePlayer() > w->actionRange + 1) continue;
                ++bites;
                const Vec3 to = player->transform().Position() - w->transform().Position();
                const Vec3 f = w->transform().Forward();
                faceOn += glm::dot(glm::normalize(Vec2(f.x, f.z)), glm::normalize(Vec2(to.x, to.z))) > std::cos(0.26f);
            }
        }
        EXPECT_GT(bites, 2);
        EXPECT_EQ(faceOn, bites) << "every bite face-on";
        EXPECT_GT(nearest, body) << "the wolf came into the player's body";
        EXPECT_LT(nearest, body + 0.5f) << "and its bite reached him";
        EXPECT_GT(nearestBear, body) << "the bear came into the player's body";
        if (walksIn) {
            EXPECT_GT(walked, 2) << "the player pressed on into the wolf";
        }
    }
}

// Whether a point lies inside one of the forest's trunk colliders.
bool InTrunk(Vec3 point)
{
    for (Collider* hit : Physics::OverlapSphere(point, 0.1f, Physics::AllLayers, QueryTriggerInteraction::Ignore))
        if (dynamic_cast<CapsuleCollider*>(hit) && hit->transform().Parent() &&
            hit->transform().Parent()->gameObject().name == "Trunks")
            return true;
    return false;
}

// A minute of the world's creatures round a player who walks a circle (their bites set to nothing):
// every creature near the player, roaming or fighting, stands on the navigation mesh and never
// inside a trunk.
TEST_F(WorldCreatures, CreaturesKeepToTheGroundAndOutOfTheTrunks)
{
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    Controls::SetAxisOverride("Vertical", 1);
    Controls::SetAxisOverride("MouseX", 1);
    const double dt = 0.02;
    int checked = 0;
    for (int frame = 1; frame <= int(60 / dt); ++frame) {
        for (AggressiveAI* wolf : Engine::FindObjectsOfType<AggressiveAI>()) wolf->aiDamage = 0;
        Engine::Frame(dt);
        if (frame % 25 != 0 || frame < 100) continue;
        std::vector<GameObject*> creatures;
        for (AIController* c : Engine::FindObjectsOfType<AIController>()) creatures.push_back(&c->gameObject());
        for (CombatAI* c : Engine::FindObjectsOfType<CombatAI>()) creatures.push_back(&c->gameObject());
        const Vec3 player = FpsController::fpsController()->transform().Position();
        for (GameObject* c : creatures) {
            const Vec3 at = c->transform().Position();
            // Past the pieces streamed round the player there is no mesh to stand on (nor any to leave).
            if (glm::distance(at, player) > 100) continue;
            Vec3 ground;
            ASSERT_TRUE(Navigation::SamplePosition(at, 1.0f, NavAllAreas, ground)) << c->name << " off the mesh";
            EXPECT_LT(glm::length(Vec2(ground.x - at.x, ground.z - at.z)), 0.3f) << c->name << " off the mesh";
            EXPECT_FALSE(InTrunk(at + Vec3(0, 0.6f, 0))) << c->name << " inside a trunk at " << at.x << ", " << at.z;
            ++checked;
        }
    }
    Controls::ClearAxisOverrides();
    EXPECT_GT(checked, 100) << "creatures were out to look at";
    // The probe itself finds a trunk where one stands.
    CapsuleCollider* someTrunk = nullptr;
    for (CapsuleCollider* c : Engine::FindObjectsOfType<CapsuleCollider>())
        if (c->transform().Parent() && c->transform().Parent()->gameObject().name == "Trunks") someTrunk = c;
    ASSERT_TRUE(someTrunk);
    EXPECT_TRUE(InTrunk(someTrunk->transform().TransformPoint(someTrunk->center)));
}

}  // namespace
