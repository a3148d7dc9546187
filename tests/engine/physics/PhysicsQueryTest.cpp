// Casts and overlaps through the service: triggers on request, layer 2 never, colliders that
// follow their objects' moves, layers and scale, and worlds loaded from scene documents.
#include "AssetDir.h"
#include "PhysicsComponentsFixture.h"

#include "engine/data/SceneManager.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"

// The three boxes stand in line along z: the zone spans 4 to 6, the creature 9 to 11, the wall 13
// to 17. Each query starts at the origin looking along +z, so the collider reported tells which of
// the nearer ones were skipped.
TEST_F(PhysicsTest, SphereCastSeesTriggersOnlyWhenAskedAndNeverLayerTwo)
{
    BoxCollider* zone = AddBoxObject("Zone", Vec3(0, 0, 5), Vec3(2), true);
    BoxCollider* creature = AddBoxObject("Creature", Vec3(0, 0, 10), Vec3(2));
    BoxCollider* wall = AddBoxObject("Wall", Vec3(0, 0, 15), Vec3(4));
    const Vec3 from(0, 0, 0), ahead(0, 0, 1);
    RaycastHit hit;

    ASSERT_TRUE(Physics::SphereCast(from, 0.3f, ahead, hit, 100, -1, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, creature);
    // The distance is how far the sphere's centre travels, not where it touches. The creature's
    // near face is at 10 - 1 = 9 and the sphere touches it 0.3 earlier, at 8.7.
    EXPECT_NEAR(hit.distance, 10 - 1 - 0.3f, 0.01f);
    EXPECT_EQ(hit.gameObject(), &creature->gameObject());
    ASSERT_TRUE(Physics::SphereCast(from, 0.3f, ahead, hit, 100, -1, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, zone);
    // The setting stays off for the rest of the test. The later queries that name no trigger
    // interaction rely on it to look past the zone.
    Physics::queriesHitTriggers = false;
    ASSERT_TRUE(Physics::SphereCast(from, 0.3f, ahead, hit));
    EXPECT_EQ(hit.collider, creature) << "UseGlobal follows queriesHitTriggers";

    // A dying creature moves to layer 2: casts pass through it at once, whatever the mask.
    creature->gameObject().layer = Physics::IgnoreRaycastLayer;
    ASSERT_TRUE(Physics::SphereCast(from, 0.3f, ahead, hit, 100, -1, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, wall);
    // The mask is 4 | 1 = 5, so it names layer 2 as well as layer 0. The ray still reaches the
    // wall, which shows that layer 2 is dropped even when the caller asks for it.
    ASSERT_TRUE(Physics::Raycast(from, ahead, hit, 100, 1 << 2 | 1));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_FALSE(Physics::Raycast(from, ahead, hit, 100, 1 << 2)) << "a mask of layer 2 alone sees nothing";
    const auto around = Physics::OverlapSphere(Vec3(0, 0, 10), 0.5f);
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0], creature) << "overlaps still see layer 2";
    // Four units reach just to the zone's near face, which is a trigger and ignored here. The
    // creature is on layer 2 and the wall starts at 13, so nothing is left to hit.
    EXPECT_FALSE(Physics::Raycast(from, ahead, hit, 4));

    // A ray told to pass through one collider sees what lies behind it.
    creature->gameObject().layer = 0;
    // Back on layer 0 the creature would be hit first, at z = 9. The last argument names it as the
    // one collider to leave out.
    ASSERT_TRUE(Physics::Raycast(from, ahead, hit, 100, -1, QueryTriggerInteraction::Ignore, creature));
    EXPECT_EQ(hit.collider, wall);
}

// The ball hangs two levels deep, so its world shape comes from the parent's position and scale,
// the rock's local position, and its own centre and radius. The test changes these inputs one
// after another and reads the near face back with a ray.
TEST_F(PhysicsTest, CollidersFollowTheirObjectsMovesScaleAndParents)
{
    GameObject* pile = GameObject::Create("Pile");
    pile->transform().SetPosition(Vec3(0, 0, 10));
    pile->transform().SetLocalScale(Vec3(2));
    GameObject* rock = GameObject::Create("Rock");
    rock->transform().SetParent(&pile->transform(), false);
    // This is in the parent's scaled frame, as is the ball's centre offset. The world centre is 10
    // + 2 * (1 - 0.25) = 11.5 and the radius 2 * 0.5 = 1, so a ray from the origin meets the ball
    // at 10.5.
    rock->transform().SetLocalPosition(Vec3(0, 0, 1));
    auto* ball = rock->AddComponent<SphereCollider>();
    ball->radius = 0.5f;
    ball->center = Vec3(0, 0, -0.25f);
    const Vec3 from(0, 0, 0), ahead(0, 0, 1);
    RaycastHit hit;
    struct Step {
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture. They reach the
        // objects through these two parameters.
        void (*change)(GameObject& pile, SphereCollider& ball);
        float expectedZ;
    };
    // The steps build on each other, so their order matters. Parent at 20: 20 + 1.5 - 1 = 20.5.
    // Scale 4: centre 20 + 4 * 0.75 = 23, radius 2, face 21. Radius 0.25: world radius 1, face 22.
    const Step steps[] = {
        {"as placed: centre at z 11.5, radius 1", [](GameObject&, SphereCollider&) {}, 10.5f},
        {"the parent moved", [](GameObject& p, SphereCollider&) { p.transform().SetPosition(Vec3(0, 0, 20)); }, 20.5f},
        {"the parent rescaled", [](GameObject& p, SphereCollider&) { p.transform().SetLocalScale(Vec3(4)); }, 21},
        {"the radius changed", [](GameObject&, SphereCollider& b) { b.radius = 0.25f; }, 22},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(*pile, *ball);
        // One frame passes before the query, so a moved or rescaled parent has been carried into
        // the physics world by then.
        Frames(1);
        ASSERT_TRUE(Physics::Raycast(from, ahead, hit));
        EXPECT_EQ(hit.collider, ball);
        EXPECT_EQ(hit.transform(), &rock->transform());
        EXPECT_NEAR(hit.point.z, s.expectedZ, 1e-3f);
    }
    // Moved by hand and queried before the next step: SyncTransforms brings it up to date.
    pile->transform().SetPosition(Vec3(0, 0, 30));
    // No frame runs between the move and the ray, so this call has to carry the new pose over. The
    // centre is then 30 + 4 * 0.75 = 33 and the face, with radius 1, is at 32.
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(from, ahead, hit));
    EXPECT_NEAR(hit.point.z, 32, 1e-3f);
}

namespace {
// The ids and fields are picked to give the numbers checked below. The crate lists its Rigidbody
// before its BoxCollider, so the two must find each other in that order as well. The zone spans z
// from 4 to 6, across the player's path.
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
    // The scene names EventLog and Walker as component types. They are defined by the tests, so
    // they have to be registered before the scene is loaded.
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
    // At 3 units a second for 2.5 seconds the player covers about 7.5. With its radius of 0.4 it
    // touches the zone from about z = 3.6 to 6.4, so it goes in and comes out once within the run.
    player->GetComponent<Walker>()->walk = Vec3(0, 0, 3);
    Run(2.5);

    EXPECT_NEAR(crate->transform().Position().y, 0.5f, 0.05f) << "fell onto the floor";
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->attachedRigidbody(), crate->GetComponent<Rigidbody>());
    EXPECT_TRUE(player->GetComponent<CharacterController>()->isGrounded());
    EXPECT_GT(player->transform().Position().z, 6);
    EXPECT_EQ(GameObject::Find("SavePoint")->GetComponent<EventLog>()->playerEnters, 1);
    EXPECT_EQ(GameObject::Find("SavePoint")->GetComponent<EventLog>()->playerExits, 1);
    RaycastHit hit;
    // The ramp's mesh rises from 0 to 1 as local x goes from 0 to -4. World x = -7 is local -2,
    // halfway along, so the ray meets it at height 0.5, above the floor.
    ASSERT_TRUE(Physics::Raycast(Vec3(-7, 5, 0.5f), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject()->name, "Ramp");
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
    // The post's capsule ends at y = 2, and its trigger sphere, centred at 2.5 with radius 0.5, at
    // y = 3. With triggers included the ray from above meets the sphere first. The mask holds
    // layer 3 alone.
    ASSERT_TRUE(Physics::Raycast(Vec3(8, 5, 0), Vec3(0, -1, 0), hit, 10, 1 << 3, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, GameObject::Find("Post")->GetComponent<SphereCollider>());
    EXPECT_FALSE(log.Contains("Physics")) << "a well-formed world logs nothing";
}

// Two kinds of bad data are treated differently. A value of the wrong type makes the whole scene
// fail to load, while a value of the right type but out of range loads and costs just the
// component that holds it.
TEST_F(PhysicsTest, BadComponentValuesGiveOneClearErrorAndNothingElse)
{
    SceneManager::Install();
    AssetDir assets;
    assets.Write("scenes/Kind.json", R"({"objects": [{"name": "Crate",
        "components": [{"type": "BoxCollider", "fields": {"size": "big"}}]}]})");
    // Each object here has one component that can't be used: a box with no height, a triangle
    // whose index 1 is past its single vertex, a terrain collider without data, and a body with
    // zero mass.
    assets.Write("scenes/Size.json", R"({"objects": [
        {"name": "Flat", "components": [{"type": "BoxCollider", "fields": {"size": [1, 0, 1]}}]},
        {"name": "Torn", "components": [{"type": "MeshCollider", "fields": {"vertices": [[0, 0, 0]], "indices": [0, 1, 2]}}]},
        {"name": "Bare", "components": [{"type": "TerrainCollider"}]},
        {"name": "Weightless", "components": [{"type": "SphereCollider"}, {"type": "Rigidbody", "fields": {"mass": 0}}]}]})");
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Kind"));
    // This count has to come before the second scene is loaded, because the error about the flat
    // box also contains the word "size".
    EXPECT_EQ(log.Count("size"), 1) << "the document names the field";
    EXPECT_EQ(GameObject::Find("Crate"), nullptr);

    ASSERT_TRUE(SceneManager::LoadScene("Size"));
    // Half a second of steps gives a refused component many chances to log again, which the counts
    // of one below would catch.
    Run(0.5);
    RaycastHit hit;
    // None of the objects has a position, so they share the origin. The ray can meet Weightless
    // alone, as its sphere is kept even though its body is refused.
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject()->name, "Weightless") << "the shapes refused are not in the world";
    const char* expected[] = {"BoxCollider on \"Flat\": size", "MeshCollider on \"Torn\": index 1",
                              "TerrainCollider on \"Bare\": has no terrain data", "Rigidbody on \"Weightless\": mass"};
    for (const char* e : expected) EXPECT_EQ(log.Count(e), 1) << e;
    EXPECT_EQ(GameObject::Find("Weightless")->transform().Position(), Vec3(0)) << "static, not falling";
    EXPECT_EQ(log.Count("Physics"), 4) << "one line each, not one per step";
}

// Each change reaches the world by the next flush (a query for fields, SyncTransforms for hand-made
// moves, the step for a body's own move) and the collider is found where its object now stands,
// no longer where it stood, whatever was synced just before.
TEST_F(PhysicsTest, EveryChangeIsSyncedByTheNextFlush)
{
    GameObject* grand = GameObject::Create("Grandparent");
    GameObject* parent = GameObject::Create("Parent");
    GameObject* other = GameObject::Create("Elsewhere");
    other->transform().SetPosition(Vec3(-30, 0, 0));
    parent->transform().SetParent(&grand->transform(), false);
    BoxCollider* box = AddBoxObject("Box", Vec3(0), Vec3(1));
    box->transform().SetParent(&parent->transform(), false);
    BoxCollider* bystander = AddBoxObject("Bystander", Vec3(0, 0, -20), Vec3(1));
    Physics::gravity = Vec3(0);
    Frames(1);

    // What is done between a change and the check. Query does nothing at all, so the overlap query
    // itself has to pick the change up.
    enum class Then { Query, SyncTransforms, Step };
    struct Case {
        const char* what;
        void (*change)(GameObject& grand, GameObject& parent, GameObject& other, BoxCollider& box);
        Then then;
    };
    // The cases run in order on the same objects and pile up: each starts from the pose, size and
    // parent that the one before left behind.
    const Case cases[] = {
        {"the object moved", [](auto&, auto&, auto&, auto& b) { b.transform().SetLocalPosition(Vec3(0, 0, 5)); },
         Then::SyncTransforms},
        {"its parent moved", [](auto&, auto& p, auto&, auto&) { p.transform().SetLocalPosition(Vec3(10, 0, 0)); },
         Then::SyncTransforms},
        {"its grandparent moved", [](auto& g, auto&, auto&, auto&) { g.transform().SetPosition(Vec3(0, 10, 0)); },
         Then::SyncTransforms},
        {"its grandparent turned", [](auto& g, auto&, auto&, auto&) { g.transform().SetRotation(QuatEuler(0, 90, 0)); },
         Then::SyncTransforms},
        {"its grandparent moved again", [](auto& g, auto&, auto&, auto&) { g.transform().SetPosition(Vec3(0, 4, 0)); },
         Then::Step},
        {"its centre set", [](auto&, auto&, auto&, auto& b) { b.center = Vec3(0, 0, 3); }, Then::Query},
        {"its size set", [](auto&, auto&, auto&, auto& b) { b.size = Vec3(0.5f); }, Then::Query},
        {"its parent scaled", [](auto&, auto& p, auto&, auto&) { p.transform().SetLocalScale(Vec3(2)); }, Then::Query},
        {"disabled, moved and enabled",
         [](auto&, auto&, auto&, auto& b) {
             // The move is made by hand while the collider is off, yet the case asks for no
             // SyncTransforms. Enabling it again has to bring it back where its object now stands.
             b.SetEnabled(false);
             b.transform().SetLocalPosition(Vec3(1, 0, 0));
             b.SetEnabled(true);
         },
         Then::Query},
        {"its parent deactivated, moved and activated",
         [](auto&, auto& p, auto&, auto&) {
             p.SetActive(false);
             p.transform().SetLocalPosition(Vec3(0, 0, 6));
             p.SetActive(true);
         },
         Then::Query},
        {"moved under another parent", [](auto&, auto&, auto& o, auto& b) { b.transform().SetParent(&o.transform()); },
         Then::SyncTransforms},
        {"its new parent moved", [](auto&, auto&, auto& o, auto&) { o.transform().SetPosition(Vec3(-30, 0, 8)); },
         Then::SyncTransforms},
        {"given a kinematic body and moved",
         [](auto&, auto&, auto&, auto& b) {
             // The lambda's parameters are auto, so the type of b is not known when the lambda is
             // parsed. Without the word template the < would be read as less-than.
             b.gameObject().template AddComponent<Rigidbody>()->isKinematic = true;
             b.transform().SetPosition(Vec3(-25, 1, 8));
         },
         Then::SyncTransforms},
        {"moved by its kinematic body",
         [](auto&, auto&, auto&, auto& b) { b.template GetComponent<Rigidbody>()->MovePosition(Vec3(-25, 1, 12)); },
         Then::Step},
        {"its body taken away and moved",
         [](auto&, auto&, auto&, auto& b) {
             Engine::DestroyImmediate(b.template GetComponent<Rigidbody>());
             b.transform().SetPosition(Vec3(-20, 1, 12));
         },
         Then::SyncTransforms},
    };
    // A small probe: a sphere of radius 0.05 that takes in triggers and every layer in the mask,
    // so a miss speaks of the collider's place and not of its flags.
    auto seenAt = [](Collider* c, Vec3 p) {
        for (Collider* found : Physics::OverlapSphere(p, 0.05f, -1, QueryTriggerInteraction::Collide))
            if (found == c) return true;
        return false;
    };
    // The collider's centre in world space, kept from case to case so that each one can also check
    // the place just left.
    Vec3 was = box->transform().TransformPoint(box->center);
    ASSERT_TRUE(seenAt(box, was));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(*grand, *parent, *other, *box);
        if (c.then == Then::SyncTransforms) Physics::SyncTransforms();
        if (c.then == Then::Step) Frames(1);
        const Vec3 now = box->transform().TransformPoint(box->center);
        EXPECT_TRUE(seenAt(box, now));
        // The old place is checked only after a clear move. The box is at most 1 wide in these
        // cases, so its corners lie about 0.87 from its centre and 1.5 is well outside. Cases such
        // as the new size leave the centre where it was.
        if (glm::distance(now, was) > 1.5f) {
            EXPECT_FALSE(seenAt(box, was));
        }
        // The faces too: its size and scale are the ones now set.
        const Vec3 half = 0.5f * box->size * box->transform().LossyScale();
        // The probes go straight up because the one rotation in the table is about y, which keeps
        // the box's top level. This one sits 0.1 below the top face.
        EXPECT_TRUE(seenAt(box, now + Vec3(0, half.y - 0.1f, 0)));
        // Far enough out to catch an old size. When the size drops from 1 to 0.5 this point is
        // 0.25 + 0.25 = 0.5 above the centre, right at the top of the old box.
        EXPECT_FALSE(seenAt(box, now + Vec3(0, half.y + 0.25f, 0)));
        EXPECT_TRUE(seenAt(bystander, Vec3(0, 0, -20))) << "what did not change stays";
        was = now;
    }

    // Fields seen by a query at once: the trigger flag and the object's layer.
    const Vec3 at = box->transform().TransformPoint(box->center);
    box->isTrigger = true;
    EXPECT_TRUE(Physics::OverlapSphere(at, 0.05f, -1, QueryTriggerInteraction::Ignore).empty());
    EXPECT_TRUE(seenAt(box, at));
    box->isTrigger = false;
    // Mask 1 stands for layer 0 alone and 1 << 5 for layer 5. The box must leave the first and
    // appear in the second with no step or sync in between.
    box->gameObject().layer = 5;
    EXPECT_TRUE(Physics::OverlapSphere(at, 0.05f, 1).empty());
    EXPECT_EQ(Physics::OverlapSphere(at, 0.05f, 1 << 5).size(), 1u);
}

// The other kinds' fields reach the world by the next query too, and a layer set on an object
// moves every collider on it. Each case grows or shifts a shape so that it takes in a point it
// missed; the point is in the object's frame, the object standing at (0, 0, 40).
TEST_F(PhysicsTest, EveryKindsFieldsAreSyncedByTheNextQuery)
{
    struct Case {
        const char* what;
        Collider* (*make)(GameObject& go);
        // The change casts the collider down to its own class without a check, so it must be
        // paired with a make that creates that same class.
        void (*change)(Collider& c);
        Vec3 point;
    };
    // Each point lies outside the default shape and inside the changed one. A capsule of height 6
    // reaches 3 above its centre and takes in 2.5, and a radius of 2 takes in a point 1.5 to the
    // side.
    const Case cases[] = {
        {"a sphere's radius", [](GameObject& go) -> Collider* { return go.AddComponent<SphereCollider>(); },
         [](Collider& c) { static_cast<SphereCollider&>(c).radius = 2; }, Vec3(1.5f, 0, 0)},
        {"a sphere's centre", [](GameObject& go) -> Collider* { return go.AddComponent<SphereCollider>(); },
         [](Collider& c) { c.center = Vec3(0, 0, 3); }, Vec3(0, 0, 3)},
        {"a capsule's height", [](GameObject& go) -> Collider* { return go.AddComponent<CapsuleCollider>(); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 6; }, Vec3(0, 2.5f, 0)},
        {"a capsule's radius", [](GameObject& go) -> Collider* { return go.AddComponent<CapsuleCollider>(); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).radius = 2; }, Vec3(1.5f, 0, 0)},
        {"a controller's radius", [](GameObject& go) -> Collider* { return go.AddComponent<CharacterController>(); },
         [](Collider& c) { static_cast<CharacterController&>(c).radius = 2; }, Vec3(1.5f, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* go = GameObject::Create(c.what);
        go->transform().SetPosition(Vec3(0, 0, 40));
        Collider* col = c.make(*go);
        const Vec3 point = go->transform().TransformPoint(c.point);
        // Shows that the point starts out free. As a query brings pending fields up to date, the
        // default shape is in the world by now, and the next query must notice a change to a
        // collider it already knows.
        ASSERT_TRUE(Physics::OverlapSphere(point, 0.05f).empty());
        c.change(*col);
        const std::vector<Collider*> found = Physics::OverlapSphere(point, 0.05f);
        EXPECT_EQ(found.size(), 1u);
        EXPECT_TRUE(!found.empty() && found[0] == col);
        // The next case stands at the same spot, and a collider left behind could be found by its
        // first query.
        Engine::DestroyImmediate(go);
    }

    GameObject* go = GameObject::Create("Two colliders");
    go->AddComponent<BoxCollider>();
    // Raised by 3 so that it is clear of the box at the origin and each probe finds one collider,
    // not both.
    go->AddComponent<SphereCollider>()->center = Vec3(0, 3, 0);
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 3, 0), 0.05f, 1).size(), 1u);
    go->layer = 6;
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0), 0.05f, 1).empty());
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 3, 0), 0.05f, 1).empty());
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0), 0.05f, 1 << 6).size(), 1u);
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 3, 0), 0.05f, 1 << 6).size(), 1u);
}

// A car's trigger, a child of its dynamic body, and a trigger on the body's own object: the one on
// the body follows it in the step, the child at the next push of poses, each to where its object is.
TEST_F(PhysicsTest, CollidersCarriedByAMovingBodyAreSyncedWhereTheyNowStand)
{
    // With no gravity the car keeps its height and its speed, so it moves along z alone.
    Physics::gravity = Vec3(0);
    BoxCollider* car = AddBoxObject("Car", Vec3(0, 5, 0), Vec3(2, 1, 4));
    auto* rb = car->gameObject().AddComponent<Rigidbody>();
    rb->mass = 1000;
    auto* own = car->gameObject().AddComponent<BoxCollider>();
    own->isTrigger = true;
    own->center = Vec3(0, 2, 0);
    BoxCollider* door = AddBoxObject("Door", Vec3(0), Vec3(0.5f), true);
    door->transform().SetParent(&car->transform(), false);
    // Three to the side, clear of the car's body, which reaches 1 from its centre. The door has no
    // Rigidbody of its own and is moved only through its parent.
    door->transform().SetLocalPosition(Vec3(3, 0, 0));
    Frames(1);
    rb->SetVelocity(Vec3(0, 0, 10));
    auto seenAt = [](Collider* c, Vec3 p) {
        for (Collider* found : Physics::OverlapSphere(p, 0.05f, -1, QueryTriggerInteraction::Collide))
            if (found == c) return true;
        return false;
    };
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        const Vec3 doorWas = door->transform().Position();
        Frames(10);
        // Makes sure the car really travels, past 1.5 after the first round and 7.5 after the
        // last. Otherwise the checks on its triggers would pass while standing still.
        EXPECT_GT(car->transform().Position().z, 1.5f * float(frame + 1));
        EXPECT_TRUE(seenAt(own, car->transform().TransformPoint(own->center))) << "the body's own trigger follows it";
        // Called after the check on the body's own trigger, so that check shows what the step
        // alone did. The door is checked after it, since a child's pose waits for this push.
        Physics::SyncTransforms();
        EXPECT_TRUE(seenAt(door, door->transform().Position()));
        // The door reaches just 0.25 from its centre, much less than the car travels in ten
        // frames, so a hit at the old place would mean its pose was not updated.
        EXPECT_FALSE(seenAt(door, doorWas));
    }
}
