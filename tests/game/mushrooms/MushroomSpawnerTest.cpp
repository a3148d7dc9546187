// Mushroom spots: filling near the player, returning far from it, the band between, and what a
// return must leave alone; and the scatter that drops mushrooms on boxes once.
#include "MushroomFixture.h"

#include "engine/core/Engine.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/environment/ForestFloor.h"
#include "game/mushrooms/MushroomScatter.h"
#include "game/mushrooms/SpawnArea.h"

#include <algorithm>
#include <set>

namespace {
std::set<std::string> Names(const std::vector<GameObject*>& objects)
{
    std::set<std::string> out;
    // Copies are named after their template with a suffix that begins with " (", which is cut off
    // here. A name without one is kept whole, because find then returns npos and substr takes
    // everything.
    for (GameObject* go : objects) out.insert(go->name.substr(0, go->name.find(" (")));
    return out;
}
}  // namespace

// Between the two limits the outcome depends on the spot's history, so 230 is tried from both a
// filled and an idle spot. Each case gets a new spot at the origin and moves the player along x at
// the same height, which makes the distance exactly the number given.
TEST_F(MushroomTest, SpotsFillNearerThan215AndReturnFartherThan250WithTheBandBetweenLeftAlone)
{
    AddGround();
    FpsController* player = AddStandingPlayer({0, kGroundY, 0});
    struct Case {
        const char* what;
        bool filledBefore;
        float distance;
        bool filledAfter;
    };
    const Case cases[] = {
        {"230 from a filled spot keeps it", true, 230, true},
        {"230 from an idle spot fills nothing", false, 230, false},
        {"near an idle spot fills it", false, 200, true},
        {"beyond 250 returns", true, 260, false},
        {"just inside 215", false, 214.9f, true},
        {"exactly 250 keeps", true, 250, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->transform().SetPosition({0, kGroundY, 0});
        MushroomSpawner* spot = AddSpot({0, kGroundY, 0});
        Frames(1);  // its first frame checks with the player at the spot: filled
        ASSERT_TRUE(spot->spawned);
        // An idle spot is made by taking a filled one and moving the player 400 away. Calling
        // CheckDistance directly avoids waiting for the spot's own timer.
        if (!c.filledBefore) {
            player->transform().SetPosition({400, kGroundY, 0});
            spot->CheckDistance();
            ASSERT_FALSE(spot->spawned);
        }
        player->transform().SetPosition({c.distance, kGroundY, 0});
        spot->CheckDistance();
        EXPECT_EQ(spot->spawned, c.filledAfter);
        EXPECT_EQ(!Out(*spot).empty(), c.filledAfter);
        // The spot is destroyed, and a frame run, before the next case puts another one at the
        // same place.
        Engine::Destroy(&spot->gameObject());
        Frames(1);
    }
}

TEST_F(MushroomTest, OneFillPerApproachAndANewOneAtNewPlacesAfterLeaving)
{
    AddGround();
    FpsController* player = AddStandingPlayer({0, kGroundY, 0});
    MushroomSpawner* spot = AddSpot({0, kGroundY, 0});
    Frames(1);
    ASSERT_TRUE(spot->spawned);
    // This is a copy of the list, because the next fill replaces the spot's own. The handles in it
    // are used later to ask whether the first fill's spawns are still out.
    const std::vector<PoolHandle> first = spot->mushrooms;
    EXPECT_EQ(first.size(), 100u);  // all ground: every attempt finds it
    for (const PoolHandle& h : first) {
        ASSERT_TRUE(h.object);
        const Vec3 p = h.object->transform().Position();
        EXPECT_NEAR(p.y, kGroundY + MushroomSpawner::kLift, 0.3f);
        EXPECT_LE(std::abs(p.x), kGround.maxX + 0.5f);
    }

    Run(10);  // three more checks, still near
    ASSERT_EQ(spot->mushrooms.size(), first.size());
    // Asking about the handles themselves shows that these spawns are still out, which an
    // unchanged list size alone would not prove.
    for (size_t i = 0; i < first.size(); ++i) EXPECT_TRUE(ObjectPool::IsOut(spot->mushrooms[i])) << i;

    player->transform().SetPosition({300, kGroundY, 0});
    // The spot checks about every three seconds, so 3.1 seconds is long enough for one check to
    // see the player's new position.
    Run(3.1);
    EXPECT_FALSE(spot->spawned);
    EXPECT_EQ(spot->mushrooms.size(), first.size()) << "the list empties at the next fill, not here";
    for (const PoolHandle& h : first) EXPECT_FALSE(ObjectPool::IsOut(h));

    player->transform().SetPosition({0, kGroundY, 0});
    Run(3.1);
    ASSERT_TRUE(spot->spawned);
    EXPECT_EQ(spot->mushrooms.size(), 100u);
    int samePlace = 0;
    for (size_t i = 0; i < first.size(); ++i)
        if (glm::distance(spot->mushrooms[i].object->transform().Position(), first[i].object->transform().Position()) <
            1e-3f)
            ++samePlace;
    EXPECT_LT(samePlace, 5) << "a new fill draws new places";
    // The held-back templates carry a Mushroom too but are inactive and not counted, so 100 means
    // the second fill made no further copies.
    EXPECT_EQ(Engine::FindObjectsOfType<Mushroom>().size(), 100u) << "the copies of the first fill were reused";
}

TEST_F(MushroomTest, FillPassesFollowTheLoadersCountsAndTheTemplatesThereAre)
{
    AddGround();
    AddStandingPlayer({0, kGroundY, 0});
    GameObject* loaderObject = GameObject::Create("PlayerLoader");
    PlayerLoader* loader = loaderObject->AddComponent<PlayerLoader>();

    // No edible pass at 0: only the two poisonous kinds, 20 of them.
    loader->mushroomsGoodPerArea = 0;
    MushroomSpawner* spot = AddSpot({0, kGroundY, 0});
    Frames(1);
    EXPECT_EQ(spot->mushrooms.size(), 20u);
    EXPECT_EQ(Names(Out(*spot)), (std::set<std::string>{"Blida poganka", "Muhomor"}));

    // Without "Muhomor" its draws spawn nothing and stay in the list as empty entries.
    loader->mushroomsGoodPerArea = -3;
    loader->mushroomsBadPerArea = 200;
    // The template is removed from the manager's list but the spot still draws the name, which is
    // what produces the empty entries.
    std::erase_if(manager->spawnTemplates, [](const Ref<GameObject>& t) { return t->name == "Muhomor"; });
    // Emptying and filling are called directly, so the new counts take effect without moving the
    // player. The size of 200 below shows that a negative edible count adds nothing, just like 0.
    spot->DespawnMushroom();
    spot->SpawnMushroom();
    size_t empty = 0;
    for (const PoolHandle& h : spot->mushrooms) empty += !h.object;
    EXPECT_EQ(spot->mushrooms.size(), 200u);
    // With two names drawn evenly, about 100 of 200 draws are empty, with a standard deviation
    // near 7. The limits of 60 and 140 lie more than five deviations away, so chance will hardly
    // fail the test.
    EXPECT_GT(empty, 60u);
    EXPECT_LT(empty, 140u);
    EXPECT_EQ(Names(Out(*spot)), std::set<std::string>{"Blida poganka"});
    spot->DespawnMushroom();  // the empty entries return nothing

    // Two templates of one name: the first listed is the one spawned.
    GameObject* second = AddTemplate("Blida poganka", 7);
    PoolHandle h = SpawnManager::Spawn("Blida poganka", Vec3(0));
    ASSERT_TRUE(h.object);
    // The scores tell the two templates apart: the fixture's poisonous one has 0, the one added
    // here 7.
    EXPECT_EQ(h.object->GetComponent<Mushroom>()->scores, 0);
    EXPECT_EQ(second->GetComponent<Mushroom>()->scores, 7);
    for (const char* name : {"", "blida poganka", "Nothing"})
        EXPECT_FALSE(SpawnManager::Spawn(name, Vec3(0)).object) << "\"" << name << "\"";
}

TEST_F(MushroomTest, ASpotOffTheNavigationMeshPlacesNothingAndIsFilledAllTheSame)
{
    const int ground = AddGround();
    AddStandingPlayer({0, kGroundY, 0});
    MushroomSpawner* spot = AddSpot({0, kGroundY, 0});
    // The ground goes before the spot's first frame, so its first fill finds nothing to stand on.
    // The spot still counts as filled, so it will not try again while the player stays near.
    Navigation::Mesh().RemoveTiles(ground);
    Frames(1);
    EXPECT_TRUE(spot->spawned);
    EXPECT_TRUE(spot->mushrooms.empty());
}

TEST_F(MushroomTest, AReturnLeavesATakenCopyThatThePoolGaveToAnotherSpot)
{
    AddGround();
    FpsController* player = AddStandingPlayer({0, kGroundY, 0});
    MushroomSpawner* a = AddSpot({0, kGroundY, 0});
    Frames(1);
    ASSERT_TRUE(a->spawned);
    // The player takes one: it goes back to the pool, which hands it to the next fill.
    GameObject* taken = a->mushrooms.front().object.Get();
    const std::string kind = taken->name;
    // The copy goes back to the pool, but a's list still holds the old handle to it. After b's
    // fill, both lists point at the same object.
    SpawnManager::Despawn(taken);
    MushroomSpawner* b = AddSpot({0, kGroundY, 0});
    Frames(1);
    bool reused = false;
    for (const PoolHandle& h : b->mushrooms) reused |= h.object.Get() == taken;
    ASSERT_TRUE(reused) << "the pool hands the returned copy out again";

    player->transform().SetPosition({0, kGroundY, 600});
    // No frame runs after the move, so b does not check its distance although the player is just
    // as far from it. What happens to the shared copy is therefore a's doing alone.
    a->CheckDistance();  // a's return only
    EXPECT_FALSE(a->spawned);
    // The handle a holds belongs to an earlier spawn of this object, so its return has to pass the
    // copy by. Going by the object pointer alone would take it away from b.
    EXPECT_TRUE(taken->ActiveSelf()) << "b's copy stays in the world";
    EXPECT_EQ(Out(*b).size(), b->mushrooms.size());
}

TEST_F(MushroomTest, AScatterDropsItsCountOnTheTopFacesOfItsAreasOnceAndCanMakeThemTriggers)
{
    // A turned, stretched box: its top face is what counts.
    GameObject* box = GameObject::Create("Area");
    box->transform().SetPosition({10, 2, -4});
    box->transform().SetRotation(QuatEuler(0, 30, 0));
    // The scaled box measures 6 by 1 by 2, so its top face lies 0.5 above the centre and reaches 3
    // along x and 1 along z. The checks below use these half sizes.
    box->transform().SetLocalScale({6, 1, 2});
    box->AddComponent<SpawnArea>();
    auto* mesh = box->AddComponent<MeshRenderer>();

    GameObject* original = GameObject::Create("Loose");
    original->AddComponent<BoxCollider>();
    original->AddComponent<Rigidbody>();
    // The original is inactive, so it takes no part in the world itself and serves only to be
    // copied.
    original->SetActive(false);

    struct Case {
        const char* what;
        int count;
        bool templates;
        size_t placed;
    };
    const Case cases[] = {{"a count over one area", 40, true, 40}, {"no templates", 5, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* scatter = GameObject::Create("Scatter")->AddComponent<MushroomScatter>();
        scatter->mushroomCount = c.count;
        if (c.templates) scatter->mushroomTemplates.emplace_back(original);
        Frames(2);
        EXPECT_FALSE(mesh->Enabled()) << "the area's box shows only while a scene is made";
        ASSERT_EQ(scatter->mushroomList.size(), c.placed);
        // Position and rotation are undone but scale is not, so the local coordinates stay in
        // world units along the box's own axes.
        const Quat undo = glm::inverse(box->transform().Rotation());
        for (const Ref<GameObject>& m : scatter->mushroomList) {
            EXPECT_FALSE(ObjectPool::IsSpawned(*m)) << "its own copies, not the pool's";
            const Vec3 local = undo * (m->transform().Position() - box->transform().Position());
            EXPECT_NEAR(local.y, 0.5f, 0.02f);  // (a loose one may have begun to fall)
            EXPECT_LE(std::abs(local.x), 3.0001f);
            EXPECT_LE(std::abs(local.z), 1.0001f);
        }
        // SetMushrooms turns the scattered copies from loose bodies into triggers: the Rigidbody
        // goes and the collider stays.
        scatter->SetMushrooms();
        Frames(1);
        for (const Ref<GameObject>& m : scatter->mushroomList) {
            EXPECT_EQ(m->GetComponent<Rigidbody>(), nullptr);
            EXPECT_TRUE(m->GetComponent<BoxCollider>()->isTrigger);
        }
        Run(5);
        EXPECT_EQ(scatter->mushroomList.size(), c.placed) << "once, when its scene starts";
    }
    // With no area at all, nothing is placed however many are asked for.
    Engine::DestroyImmediate(box);
    // The area was destroyed at once and not at the end of a frame, so this scatter cannot find
    // it. A template and a count are given, which leaves the lack of an area as the reason for the
    // empty list.
    auto* scatter = GameObject::Create("Scatter")->AddComponent<MushroomScatter>();
    scatter->mushroomCount = 5;
    scatter->mushroomTemplates.emplace_back(original);
    Frames(1);
    EXPECT_TRUE(scatter->mushroomList.empty());
}

// The ground is searched from high above, where the nearest ground is the highest round the point:
// on a hillside a mushroom must still stand on the ground under its own point, not slide uphill.
TEST_F(MushroomTest, AMushroomStandsOnTheGroundUnderItsPointOnAHillside)
{
    const float rise = 0.15f;  // of the ground per metre of x, up from y = 80 at x = 0
    static const NavTileSet hillside = [rise] {
        NavGeometry g;
        const float m = 4, x0 = kGround.minX - m, x1 = kGround.maxX + m;
        g.AddQuad({x0, 80 + rise * x0, kGround.minZ - m}, {x0, 80 + rise * x0, kGround.maxZ + m},
                  {x1, 80 + rise * x1, kGround.maxZ + m}, {x1, 80 + rise * x1, kGround.minZ - m}, NavAreaGround);
        NavTileSet out;
        std::string error;
        EXPECT_TRUE(NavBaker(NavBakeSettings{}).Bake(g, kGround, out, error)) << error;
        return out;
    }();
    ASSERT_NE(Navigation::Mesh().AddTiles(hillside), 0);
    for (float x : {-120.f, -30.f, 0.f, 45.f, 90.f}) {
        PoolHandle h = MushroomSpawner::SpawnAt("Bilyak", x, 10);
        ASSERT_TRUE(h.object) << x;
        const Vec3 p = h.object->transform().Position();
        EXPECT_NEAR(p.x, x, 0.01f);
        EXPECT_NEAR(p.z, 10, 0.01f);
        EXPECT_NEAR(p.y, 80 + rise * x + MushroomSpawner::kLift, 0.15f) << x;
    }
}

// Among trees every mushroom of a fill grows at the foot of a trunk, clear of its bark, and most
// stand with another of their kind.
TEST_F(MushroomTest, AFillAmongTreesGrowsAtTheTrunksInSmallGroups)
{
    AddGround();
    AddStandingPlayer({0, kGroundY, 0});
    const float step = 6, radius = 0.3f;  // every point has a trunk within 4.3 m
    GameObject* trunks = GameObject::Create("Trunks 0 0");
    std::vector<Vec2> at;
    for (float x = -30; x <= 30; x += step)
        for (float z = -30; z <= 30; z += step) {
            auto* c = trunks->AddComponent<CapsuleCollider>();
            c->center = Vec3(x, kGroundY + 2, z);
            c->radius = radius;
            c->height = 4;
            at.push_back({x, z});
        }
    Frames(1);
    MushroomSpawner* spot = AddSpot({0, kGroundY, 0});
    spot->halfSide = 20;
    Frames(1);
    const std::vector<GameObject*> grown = Out(*spot);
    ASSERT_EQ(grown.size(), 100u);
    int together = 0;
    for (GameObject* m : grown) {
        const Vec3 p = m->transform().Position();
        float nearest = 1e9f;
        for (Vec2 t : at) nearest = std::min(nearest, glm::distance(t, Vec2(p.x, p.z)));
        EXPECT_GE(nearest, radius + 0.3f) << "clear of the bark at " << p.x << ", " << p.z;
        EXPECT_LE(nearest, radius + 1.1f) << "at a trunk's foot at " << p.x << ", " << p.z;
        for (GameObject* other : grown)
            if (other != m && other->name == m->name && glm::distance(other->transform().Position(), p) < 1.5f) {
                ++together;
                break;
            }
    }
    EXPECT_GT(together, 50) << "of 100, in groups of two or three";
}

// A stump feeds mushrooms as a trunk does: where a stump is the nearest, a group grows at its foot,
// clear of its sides. Other capsules (a creature's, a car's) are no foot for them.
TEST_F(MushroomTest, AFillGrowsGroupsAtTheStumpsAsAtTheTrunks)
{
    AddGround();
    AddStandingPlayer({0, kGroundY, 0});
    struct Solid {
        const char* group;
        float radius;
    };
    const Solid solids[] = {{"Trunks 0 0", 0.3f}, {"Stumps 0 0", 0.4f}, {"Wolf", 0.4f}};
    std::vector<std::pair<Vec2, int>> at;  // and which of solids
    for (int s = 0; s < 3; ++s) {
        GameObject* group = GameObject::Create(solids[s].group);
        for (float x = -27; x <= 27; x += 9)
            for (float z = -27; z <= 27; z += 9) {
                const Vec2 p = Vec2(x, z) + Vec2(float(s) * 3);  // three grids, 4.2 m from one to the next
                auto* c = group->AddComponent<CapsuleCollider>();
                c->center = Vec3(p.x, kGroundY + 0.4f, p.y);
                c->radius = solids[s].radius;
                c->height = 0.8f;
                at.emplace_back(p, s);
            }
    }
    Frames(1);
    MushroomSpawner* spot = AddSpot({0, kGroundY, 0});
    spot->halfSide = 20;
    Frames(1);
    int atFoot[3] = {0, 0, 0};
    for (GameObject* m : Out(*spot)) {
        const Vec2 p(m->transform().Position().x, m->transform().Position().z);
        for (const auto& [centre, s] : at) {
            const float d = glm::distance(centre, p);
            EXPECT_GE(d, solids[s].radius + 0.3f) << "clear of the sides at " << p.x << ", " << p.y;
            if (d <= solids[s].radius + 1.1f) ++atFoot[s];
        }
    }
    EXPECT_GT(atFoot[0], 20) << "at the trunks";
    EXPECT_GT(atFoot[1], 20) << "at the stumps";
    EXPECT_EQ(atFoot[2], 0) << "at the creatures";
}

// The forest floor grows round every mushroom that is out, where it stands, and no longer round
// those a return has taken back.
TEST_F(MushroomTest, TheFloorKeepsClearRoundTheMushroomsThatAreOutAndOnlyThose)
{
    AddGround();
    AddStandingPlayer({0, kGroundY, 0});
    MushroomSpawner* spot = AddSpot({0, kGroundY, 0});
    spot->halfSide = 20;
    Frames(1);
    const std::vector<GameObject*> grown = Out(*spot);
    ASSERT_FALSE(grown.empty());
    std::vector<Vec2> standing = ForestFloor::StandingNear(Vec2(0, 0), 100);
    ASSERT_EQ(standing.size(), grown.size());
    for (GameObject* m : grown) {
        const Vec3 p = m->transform().Position();
        EXPECT_NE(std::find(standing.begin(), standing.end(), Vec2(p.x, p.z)), standing.end());
    }
    EXPECT_TRUE(ForestFloor::StandingNear(Vec2(500, 500), 100).empty()) << "only what is near";
    spot->DespawnMushroom();
    EXPECT_TRUE(ForestFloor::StandingNear(Vec2(0, 0), 100).empty());
}
