// Casts and overlaps through the service: triggers on request, layer 2 never, colliders that
// follow their objects' moves, layers and scale, and worlds loaded from scene documents.
#include "AssetDir.h"
#include "PhysicsComponentsFixture.h"

#include "engine/data/SceneManager.h"
#include "engine/physics/SphereCollider.h"

TEST_F(PhysicsTest, SphereCastSeesTriggersOnlyWhenAskedAndNeverLayerTwo)
{
    BoxCollider* zone = AddBoxObject("Zone", Vec3(0, 0, 5), Vec3(2), true);
    BoxCollider* creature = AddBoxObject("Creature", Vec3(0, 0, 10), Vec3(2));
    BoxCollider* wall = AddBoxObject("Wall", Vec3(0, 0, 15), Vec3(4));
    const Vec3 from(0, 0, 0), ahead(0, 0, 1);
    RaycastHit hit;

    ASSERT_TRUE(Physics::SphereCast(from, 0.3f, ahead, hit, 100, -1, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, creature);
    EXPECT_NEAR(hit.distance, 10 - 1 - 0.3f, 0.01f);
    EXPECT_EQ(hit.gameObject(), &creature->gameObject());
    ASSERT_TRUE(Physics::SphereCast(from, 0.3f, ahead, hit, 100, -1, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, zone);
    Physics::queriesHitTriggers = false;
    ASSERT_TRUE(Physics::SphereCast(from, 0.3f, ahead, hit));
    EXPECT_EQ(hit.collider, creature) << "UseGlobal follows queriesHitTriggers";

    // A dying creature moves to layer 2: casts pass through it at once, whatever the mask.
    creature->gameObject().layer = Physics::IgnoreRaycastLayer;
    ASSERT_TRUE(Physics::SphereCast(from, 0.3f, ahead, hit, 100, -1, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, wall);
    ASSERT_TRUE(Physics::Raycast(from, ahead, hit, 100, 1 << 2 | 1));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_FALSE(Physics::Raycast(from, ahead, hit, 100, 1 << 2)) << "a mask of layer 2 alone sees nothing";
    const auto around = Physics::OverlapSphere(Vec3(0, 0, 10), 0.5f);
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0], creature) << "overlaps still see layer 2";
    EXPECT_FALSE(Physics::Raycast(from, ahead, hit, 4));

    // A ray told to pass through one collider sees what lies behind it.
    creature->gameObject().layer = 0;
    ASSERT_TRUE(Physics::Raycast(from, ahead, hit, 100, -1, QueryTriggerInteraction::Ignore, creature));
    EXPECT_EQ(hit.collider, wall);
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsMovesScaleAndParents)
{
    GameObject* pile = GameObject::Create("Pile");
    pile->transform().SetPosition(Vec3(0, 0, 10));
    pile->transform().SetLocalScale(Vec3(2));
    GameObject* rock = GameObject::Create("Rock");
    rock->transform().SetParent(&pile->transform(), false);
    rock->transform().SetLocalPosition(Vec3(0, 0, 1));
    auto* ball = rock->AddComponent<SphereCollider>();
    ball->radius = 0.5f;
    ball->center = Vec3(0, 0, -0.25f);
    const Vec3 from(0, 0, 0), ahead(0, 0, 1);
    RaycastHit hit;
    struct Step {
        const char* what;
        void (*change)(GameObject& pile, SphereCollider& ball);
        float expectedZ;
    };
    const Step steps[] = {
        {"as placed: centre at z 11.5, radius 1", [](GameObject&, SphereCollider&) {}, 10.5f},
        {"the parent moved", [](GameObject& p, SphereCollider&) { p.transform().SetPosition(Vec3(0, 0, 20)); }, 20.5f},
        {"the parent rescaled", [](GameObject& p, SphereCollider&) { p.transform().SetLocalScale(Vec3(4)); }, 21},
        {"the radius changed", [](GameObject&, SphereCollider& b) { b.radius = 0.25f; }, 22},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(*pile, *ball);
        Frames(1);
        ASSERT_TRUE(Physics::Raycast(from, ahead, hit));
        EXPECT_EQ(hit.collider, ball);
        EXPECT_EQ(hit.transform(), &rock->transform());
        EXPECT_NEAR(hit.point.z, s.expectedZ, 1e-3f);
    }
    // Moved by hand and queried before the next step: SyncTransforms brings it up to date.
    pile->transform().SetPosition(Vec3(0, 0, 30));
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(from, ahead, hit));
    EXPECT_NEAR(hit.point.z, 32, 1e-3f);
}

namespace {
const char* kYard = R"({"objects": [
  {"id": "floor", "name": "Floor", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "fields": {"size": [100, 1, 100]}}]},
  {"id": "crate", "name": "Crate", "position": [3, 4, 0],
   "components": [{"type": "Rigidbody", "fields": {"mass": 20, "freezeRotation": true}},
                  {"type": "BoxCollider", "fields": {"friction": 0.8}}]},
  {"id": "zone", "name": "SavePoint", "position": [0, 1, 5],
   "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}}, {"type": "EventLog"}]},
  {"id": "player", "name": "Player", "tag": "Player", "position": [0, 1.5, 0],
   "components": [{"type": "CharacterController",
                   "fields": {"radius": 0.4, "height": 2, "slopeLimit": 50, "stepOffset": 0.35, "center": [0, 0, 0]}},
                  {"type": "Walker"}]},
  {"id": "ramp", "name": "Ramp", "position": [-5, 0, 0],
   "components": [{"type": "MeshCollider",
                   "fields": {"vertices": [[0, 0, -2], [0, 0, 2], [-4, 1, 2], [-4, 1, -2]], "indices": [0, 1, 2, 0, 2, 3]}}]},
  {"id": "post", "name": "Post", "position": [8, 1, 0], "layer": 3,
   "components": [{"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 2}},
                  {"type": "SphereCollider", "fields": {"radius": 0.5, "center": [0, 1.5, 0], "isTrigger": true}}]}
]})";
}  // namespace

TEST_F(PhysicsTest, AWorldOfPhysicsComponentsLoadsFromASceneAndRuns)
{
    MF_REGISTER(EventLog);
    MF_REGISTER(Walker);
    SceneManager::Install();
    AssetDir assets;
    assets.Write("scenes/Yard.json", kYard);
    LogCapture log;
    ASSERT_TRUE(SceneManager::LoadScene("Yard"));
    GameObject* player = GameObject::Find("Player");
    GameObject* crate = GameObject::Find("Crate");
    ASSERT_TRUE(player && crate);
    player->GetComponent<Walker>()->walk = Vec3(0, 0, 3);
    Run(2.5);

    EXPECT_NEAR(crate->transform().Position().y, 0.5f, 0.05f) << "fell onto the floor";
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->attachedRigidbody(), crate->GetComponent<Rigidbody>());
    EXPECT_TRUE(player->GetComponent<CharacterController>()->isGrounded());
    EXPECT_GT(player->transform().Position().z, 6);
    EXPECT_EQ(GameObject::Find("SavePoint")->GetComponent<EventLog>()->playerEnters, 1);
    EXPECT_EQ(GameObject::Find("SavePoint")->GetComponent<EventLog>()->playerExits, 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(-7, 5, 0.5f), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject()->name, "Ramp");
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(Vec3(8, 5, 0), Vec3(0, -1, 0), hit, 10, 1 << 3, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, GameObject::Find("Post")->GetComponent<SphereCollider>());
    EXPECT_FALSE(log.Contains("Physics")) << "a well-formed world logs nothing";
}

TEST_F(PhysicsTest, BadComponentValuesGiveOneClearErrorAndNothingElse)
{
    SceneManager::Install();
    AssetDir assets;
    assets.Write("scenes/Kind.json", R"({"objects": [{"name": "Crate",
        "components": [{"type": "BoxCollider", "fields": {"size": "big"}}]}]})");
    assets.Write("scenes/Size.json", R"({"objects": [
        {"name": "Flat", "components": [{"type": "BoxCollider", "fields": {"size": [1, 0, 1]}}]},
        {"name": "Torn", "components": [{"type": "MeshCollider", "fields": {"vertices": [[0, 0, 0]], "indices": [0, 1, 2]}}]},
        {"name": "Bare", "components": [{"type": "TerrainCollider"}]},
        {"name": "Weightless", "components": [{"type": "SphereCollider"}, {"type": "Rigidbody", "fields": {"mass": 0}}]}]})");
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Kind"));
    EXPECT_EQ(log.Count("size"), 1) << "the document names the field";
    EXPECT_EQ(GameObject::Find("Crate"), nullptr);

    ASSERT_TRUE(SceneManager::LoadScene("Size"));
    Run(0.5);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject()->name, "Weightless") << "the shapes refused are not in the world";
    const char* expected[] = {"BoxCollider on \"Flat\": size", "MeshCollider on \"Torn\": index 1",
                              "TerrainCollider on \"Bare\": has no terrain data", "Rigidbody on \"Weightless\": mass"};
    for (const char* e : expected) EXPECT_EQ(log.Count(e), 1) << e;
    EXPECT_EQ(GameObject::Find("Weightless")->transform().Position(), Vec3(0)) << "static, not falling";
    EXPECT_EQ(log.Count("Physics"), 4) << "one line each, not one per step";
}
