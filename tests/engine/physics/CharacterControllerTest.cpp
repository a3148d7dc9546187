// The character controller on the object model: moving its transform, hits delivered to its
// object's behaviours, pushing loose bodies, and standing on terrain.
#include "AssetDir.h"
#include "PhysicsComponentsFixture.h"

#include "engine/physics/TerrainCollider.h"

#include <cmath>

TEST_F(PhysicsTest, MoveWalksTheObjectAndReportsGroundAndVelocity)
{
    AddFloor();
    CharacterController* player = AddPlayer(StandingAt(0, 0) + Vec3(0, 1, 0));
    Run(1);
    EXPECT_TRUE(player->isGrounded());
    EXPECT_EQ(player->collisionFlags(), CollisionBelow);
    EXPECT_NEAR(player->transform().Position().y, StandingAt(0, 0).y, 0.03f);

    player->GetComponent<Walker>()->walk = Vec3(0, 0, 2);
    Run(1);
    EXPECT_NEAR(player->transform().Position().z, 2, 0.1f);
    EXPECT_NEAR(player->velocity().z, 2, 0.05f);

    // Placed by hand (a spawn point): the next move starts from there.
    player->transform().SetPosition(StandingAt(20, 0));
    Frames(1);
    EXPECT_NEAR(player->transform().Position().x, 20, 1e-3f);
    EXPECT_TRUE(player->isGrounded());
}

// A push rule like the first-person controller's: a loose body touched other than from above gets
// an impulse at the contact. (The controller's own rule scales its velocity, which a hit sees from
// the move before, and that is still zero while the capsule leans on the crate it was stopped by.)
class Pusher : public Behaviour {
protected:
    void OnControllerHit(const ControllerHit& hit) override
    {
        Rigidbody* body = hit.collider->attachedRigidbody();
        if (hit.controller->collisionFlags() == CollisionBelow || !body || body->isKinematic) return;
        body->AddForceAtPosition(hit.moveDirection * 0.2f, hit.point, ForceMode::Impulse);
    }
};

TEST_F(PhysicsTest, HitsReachTheControllersBehavioursWithTheColliderTouched)
{
    BoxCollider* floor = AddFloor();
    BoxCollider* wall = AddBoxObject("Wall", Vec3(3, 1, 0), Vec3(1, 2, 4));
    CharacterController* player = AddPlayer(StandingAt(0, 0), Vec3(3, 0, 0));
    auto* log = player->gameObject().AddComponent<EventLog>();
    auto* wallLog = wall->gameObject().AddComponent<EventLog>();
    Run(2);

    ASSERT_FALSE(log->hits.empty());
    bool sawFloor = false, sawWall = false;
    for (const ControllerHit& h : log->hits) {
        EXPECT_EQ(h.controller, player);
        sawFloor |= h.collider == floor;
        if (h.collider == wall) {
            sawWall = true;
            EXPECT_NEAR(h.normal.x, -1, 1e-3f);
            EXPECT_NEAR(h.point.x, 2.5f, 0.01f);
            EXPECT_EQ(&h.gameObject(), &wall->gameObject());
        }
    }
    EXPECT_TRUE(sawFloor);
    EXPECT_TRUE(sawWall);
    EXPECT_TRUE(wallLog->hits.empty()) << "only the controller's object hears of its hits";
    EXPECT_NEAR(player->transform().Position().x, 2.5f - 0.5f - 0.05f, 0.04f) << "against the wall, short by the skin";
    EXPECT_TRUE(player->collisionFlags() & CollisionSides);

    // While a move is under way the controller still reports the previous move's flags.
    const size_t n = log->hits.size();
    player->GetComponent<Walker>()->walk = Vec3(0);
    Frames(1);
    ASSERT_GT(log->hits.size(), n);
    EXPECT_TRUE(log->flagsDuringHits.back() & CollisionSides);
    EXPECT_EQ(player->collisionFlags(), CollisionBelow);
}

TEST_F(PhysicsTest, WalkingIntoALooseCratePushesItButStandingOnItDoesNot)
{
    AddFloor();
    BoxCollider* crate = AddBoxObject("Crate", Vec3(3, 0.5f, 0), Vec3(1));
    crate->friction = 0;  // on ice, so the small pushes add up
    crate->gameObject().AddComponent<Rigidbody>()->mass = 2;
    BoxCollider* held = AddBoxObject("Held", Vec3(-6, 0.5f, 0), Vec3(1));
    held->gameObject().AddComponent<Rigidbody>()->isKinematic = true;
    CharacterController* player = AddPlayer(StandingAt(0, 0), Vec3(3, 0, 0));
    player->gameObject().AddComponent<Pusher>();
    Run(0.5);
    const float crateStart = crate->transform().Position().x;
    Run(2);
    EXPECT_GT(crate->transform().Position().x, crateStart + 0.3f);

    // On top of the crate: only "below" is touched, so it stays put.
    CharacterController* rider = AddPlayer(StandingAt(-10, 1) + Vec3(0, 0.2f, 0));
    rider->gameObject().AddComponent<Pusher>();
    BoxCollider* under = AddBoxObject("Under", Vec3(-10, 0.5f, 0), Vec3(1));
    under->gameObject().AddComponent<Rigidbody>()->mass = 2;
    player->GetComponent<Walker>()->walk = Vec3(-3, 0, 0);
    Run(3);
    EXPECT_NEAR(under->transform().Position().x, -10, 0.01f);
    EXPECT_NEAR(held->transform().Position().x, -6, 1e-4f) << "a kinematic body is never pushed";
}

TEST_F(PhysicsTest, ATerrainColliderHoldsTheControllerAtTheTerrainHeight)
{
    AssetDir assets;
    TerrainData t;
    t.rows = 9;
    t.cols = 9;
    t.cellSize = 2;
    t.origin = Vec3(-8, 0, -8);
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < t.cols; ++c) t.heights.push_back(1 + 0.25f * float(c) + 0.5f * std::sin(float(r)));
    std::string error;
    std::filesystem::create_directories(assets.root / "terrain");
    ASSERT_TRUE(t.Save((assets.root / "terrain/piece_0_0.terrain").string(), error)) << error;

    GameObject* ground = GameObject::Create("Terrain");
    auto* tc = ground->AddComponent<TerrainCollider>();
    tc->terrainData = Assets::Load<TerrainData>("piece_0_0");
    ASSERT_TRUE(tc->terrainData);
    const std::shared_ptr<TerrainData> data = tc->terrainData;

    CharacterController* player = AddPlayer(Vec3(-3, 8, 1.5f), Vec3(2, 0, 0));
    Run(1.5);
    for (int i = 0; i < 4; ++i) {
        Run(0.5);
        const Vec3 p = player->transform().Position();
        EXPECT_TRUE(player->isGrounded()) << "at x = " << p.x;
        EXPECT_NEAR(p.y, data->HeightAt(p.x, p.z) + 1.08f, 0.12f) << "at x = " << p.x;
    }
}
