// The generated pieces and the world scene, loaded the way the game loads them.

#include "GameFixture.h"
#include "WorldFixture.h"

#include "AssetDir.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavArea.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/render/ForestBatch.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/TerrainRenderer.h"
#include "game/creatures/ScareZone.h"
#include "game/loading/LevelLoader.h"
#include "game/player/FootstepZone.h"
#include "tools/worldgen/MenuForestWriter.h"

#include <chrono>
#include <set>
#include <thread>

#include "game/flow/SavePoint.h"
#include "game/flow/SceneStreamer.h"

// Loads the built scenes into a running engine and holds what arrives against BuiltWorld(), the
// generator's own record of heights, plants and layout. SetUp registers the component types and
// installs physics, graphics and navigation, so a test can load scenes at once. ExpectPiece is the
// shared check of one piece: it loads nothing itself, so the piece must already be in when it is
// called. The tests go from single pieces through the start pieces to the whole WorldFull scene
// with its streamer, and end with the menu's backdrop, which is checked for what it must not hold
// as well as for what it must.
class WorldScenes : public GameTest {
protected:
    void SetUp() override
    {
        // gtest makes a new fixture object for each TEST_F, so everything here is registered and
        // installed again before each test.
        GameTest::SetUp();
        RegisterPhysicsComponents();
        RegisterRenderComponents();
        RegisterNavComponents();
        Physics::Install();
        Graphics::Install(std::make_unique<NullRenderer>());
        Navigation::Install();
        Resources::SetRoots({kBuiltAssets, kSourceAssets});
    }

    // Checks one loaded piece as a player would meet it: ground under foot where its heights say,
    // a trunk for every tree of its square (the trees themselves are drawn by the far layer), and a
    // navigation mesh to go with it.
    void ExpectPiece(const std::string& name)
    {
        GameObject* root = GameObject::Find(name);
        // A failed ASSERT leaves only this helper, not the test that called it: the loop over all
        // pieces still goes on to unload the scene and try the next one.
        ASSERT_TRUE(root) << name << " has no root object named after it";
        auto* terrain = root->GetComponentInChildren<TerrainCollider>();
        ASSERT_TRUE(terrain && terrain->terrainData) << name;
        auto* drawn = root->GetComponentInChildren<TerrainRenderer>();
        // The drawing and the collider must hold the same TerrainData, so that the ground seen
        // cannot differ from the ground walked on.
        ASSERT_TRUE(drawn && drawn->terrainData == terrain->terrainData) << name;
        ASSERT_TRUE(root->GetComponentInChildren<NavMeshData>()) << name;
        EXPECT_FALSE(root->GetComponentInChildren<ForestBatch>()) << name << ": the far layer draws the forest";
        const TerrainData& t = *terrain->terrainData;
        int trees = 0, stumps = 0;
        // The expected counts come from the generator, not from the scene. The square takes in its
        // lower edges and leaves out its upper ones, so a plant on a shared edge counts for one
        // piece only: with an origin at x = 960, a plant at 1040 belongs to the next piece.
        for (const Plant& p : BuiltWorld().vegetation.plants)
            if (p.position.x >= t.origin.x && p.position.x < t.origin.x + 80 && p.position.z >= t.origin.z &&
                p.position.z < t.origin.z + 80) {
                const PlantKind& k = Vegetation::Kinds()[size_t(p.kind)];
                trees += k.tree ? 1 : 0;
                stumps += k.stumpHeight > 0 ? 1 : 0;
            }
        // A missing group counts as 0, so a piece without stumps may leave the group out
        // altogether.
        auto capsulesUnder = [root](const char* group) {
            Transform* g = root->transform().Find(group);
            return g ? int(g->gameObject().GetComponentsInChildren<CapsuleCollider>().size()) : 0;
        };
        EXPECT_EQ(capsulesUnder("Stumps"), stumps) << name;
        GameObject* trunks =
            root->transform().Find("Trunks") ? &root->transform().Find("Trunks")->gameObject() : nullptr;
        // Only a piece that should have trees must have a Trunks group, which is why the pointer
        // is asserted after this return and not before.
        if (trees == 0) return;
        ASSERT_TRUE(trunks) << name;
        EXPECT_EQ(capsulesUnder("Trunks"), trees) << name;

        // Fractions of the square's side: the first point lies 24 along x and 48 along z from the
        // piece's corner, the second 61.6 and 16.8.
        for (Vec2 f : {Vec2(0.3f, 0.6f), Vec2(0.77f, 0.21f)}) {
            const float x = t.origin.x + f.x * 80, z = t.origin.z + f.y * 80;
            RaycastHit hit;
            // The ray falls from y = 300 down to y = -100. Triggers are ignored, or a zone's
            // volume would be hit before the ground.
            ASSERT_TRUE(Physics::Raycast(Vec3(x, 300, z), Vec3(0, -1, 0), hit, 400, Physics::AllLayers,
                                         QueryTriggerInteraction::Ignore))
                << name;
            // A tree may happen to stand at the chosen point. The ray then stops on it, and all
            // that can be asked is that the hit lies above the ground.
            if (hit.collider == terrain) EXPECT_NEAR(hit.point.y, t.HeightAt(x, z), 0.05f) << name;
            else EXPECT_GT(hit.point.y, t.HeightAt(x, z)) << name << ": something standing on the ground";
        }
    }
};

TEST_F(WorldScenes, EveryPieceLoadsWithGroundTrunksAndNavigation)
{
    // All 625 pieces pass through one at a time, each unloaded before the next is loaded.
    for (int z = 0; z < 25; ++z)
        for (int x = 0; x < 25; ++x) {
            const std::string name = WorldGenerator::PieceName(x, z);
            ASSERT_TRUE(SceneManager::LoadScene(name, LoadSceneMode::Additive)) << name;
            ExpectPiece(name);
            ASSERT_TRUE(SceneManager::UnloadScene(name)) << name;
            // The objects are given one frame to go before their name is looked up again.
            Frames(1);
            EXPECT_FALSE(GameObject::Find(name)) << name;
        }
}

// Loaded as the game streams it, in slices of main-thread time: when the load says it is done,
// nothing of the piece is still waiting to be taken in, and it is whole.
TEST_F(WorldScenes, APieceLoadedOverFramesIsWholeWhenItsLoadIsDone)
{
    SceneManager::waitForParse = false;
    auto op = SceneManager::LoadSceneAsync("piece_12_12", LoadSceneMode::Additive);
    int frames = 0;
    // The limit on frames turns a load that never ends into a failed assertion below instead of a
    // test that hangs. With the sleeps it allows at least ten seconds.
    for (; frames < 10000 && !op->isDone; ++frames) {
        Engine::Frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the workers read and build meanwhile
    }
    ASSERT_TRUE(op->isDone && op->error.empty()) << "after " << frames << " frames: " << op->error;
    EXPECT_GT(frames, 2) << "the load was spread over frames";
    // Asked straight after the loop, before a further frame could take in something left over and
    // hide it.
    EXPECT_TRUE(Engine::TakeIn(0)) << "nothing woken is still waiting";
    GameObject* root = GameObject::Find("piece_12_12");
    ASSERT_TRUE(root);
    const size_t colliders = root->GetComponentsInChildren<Collider>().size();
    // At least as many, not exactly as many, since the world may hold colliders from outside this
    // piece. The count has to be read before ExpectPiece, which casts rays and so would be the
    // first query.
    EXPECT_GE(Physics::World().ColliderCount(), colliders) << "every collider is in the world before any query asks";
    EXPECT_TRUE(root->GetComponentInChildren<TerrainRenderer>()->Id())
        << "the ground is drawn from the frame the load is done";
    EXPECT_TRUE(root->GetComponentInChildren<NavMeshData>()->Loaded());
    ExpectPiece("piece_12_12");
}

TEST_F(WorldScenes, TrunksAreSolidAndTheRoadIsClear)
{
    ASSERT_TRUE(SceneManager::LoadScene("piece_12_12", LoadSceneMode::Additive));
    ASSERT_TRUE(SceneManager::LoadScene("piece_12_13", LoadSceneMode::Additive));
    GameObject* trunks = &GameObject::Find("piece_12_12")->transform().Find("Trunks")->gameObject();
    int checked = 0;
    for (CapsuleCollider* c : trunks->GetComponentsInChildren<CapsuleCollider>()) {
        if (checked++ >= 20) break;
        // Starts 0.6 outside the trunk's side, a little below its middle, and looks along +x. A
        // radius of 0.3 puts the start 0.9 from the axis, so the bark is met after 0.6. The centre
        // is used as a world position, which holds only while the trunk objects have no offset of
        // their own.
        const Vec3 from = c->center + Vec3(0, -0.8f, 0) + Vec3(-(c->radius + 0.6f), 0, 0);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(from, Vec3(1, 0, 0), hit, 2, Physics::AllLayers, QueryTriggerInteraction::Ignore))
            << "trunk at " << c->center.Get().x;
        EXPECT_NEAR(hit.distance, 0.6f, 0.08f) << "trunk at " << c->center.Get().x << ", " << c->center.Get().z;
    }
    // From save point 0 along the road to save point 1 and on: nothing stands in the way a metre up.
    const WorldGenerator& w = BuiltWorld();
    const Vec3 a = w.layout.SavePoint(0)->position, b = w.layout.SavePoint(1)->position;
    RaycastHit hit;
    // The direction keeps the rise or fall between the two points, so the ray stays level with the
    // line joining them instead of running into a slope. It starts 10 back along x and is 60 long.
    EXPECT_FALSE(Physics::Raycast(a + Vec3(-10, 1, 0), glm::normalize(b - a), hit, 60, Physics::AllLayers,
                                  QueryTriggerInteraction::Ignore))
        << "hit something at " << hit.point.x << ", " << hit.point.z;
}

// Timid creatures bolt where people come: every save point and house stands in a scare zone.
TEST_F(WorldScenes, SavePointsAndHousesStandInScareZones)
{
    // Loaded before the search below, which can find only the zones that exist by then.
    for (const std::string& piece : BuiltWorld().layout.startPieces)
        ASSERT_TRUE(SceneManager::LoadScene(piece, LoadSceneMode::Additive)) << piece;
    const WorldGenerator& w = BuiltWorld();
    std::vector<Vec3> people;
    for (const LayoutSpot& s : w.layout.savePoints) people.push_back(s.position);
    for (const LayoutSpot& h : w.layout.houses) people.push_back(h.position);
    const auto zones = Engine::FindObjectsOfType<ScareZone>();
    for (const Vec3& p : people) {
        bool inside = false;
        for (ScareZone* zone : zones) {
            auto* box = zone->GetComponent<BoxCollider>();
            ASSERT_TRUE(box && box->isTrigger);
            // Taken into the zone's own space, so the test against the box holds for a turned zone
            // too. The point is raised by 1 to stand for a body and not the soles of its feet.
            const Vec3 local = zone->transform().InverseTransformPoint(p + Vec3(0, 1, 0)) - box->center;
            // One zone must hold the point by itself, with 10 to spare on each side: a box 60 wide
            // reaches 30 from its centre but counts only up to 20. Height needs no such margin.
            inside =
                inside || (std::abs(local.x) < box->size.Get().x / 2 - 10 &&
                           std::abs(local.y) < box->size.Get().y / 2 && std::abs(local.z) < box->size.Get().z / 2 - 10);
        }
        EXPECT_TRUE(inside) << "nothing scares creatures at " << p.x << ", " << p.z;
    }
}

TEST_F(WorldScenes, NavigationCoversRoadsAndForest)
{
    for (const std::string& p : BuiltWorld().layout.startPieces)
        ASSERT_TRUE(SceneManager::LoadScene(p, LoadSceneMode::Additive)) << p;
    Frames(1);
    const WorldGenerator& w = BuiltWorld();
    for (const LayoutSpot& s : w.layout.savePoints) {
        Vec3 onRoad;
        // Only road polygons are asked for, so forest ground beside the save point cannot stand in
        // for a missing road.
        ASSERT_TRUE(Navigation::SamplePosition(s.position + Vec3(0, 0.5f, 0), 1.5f, NavAreaBit(NavAreaRoad), onRoad))
            << "save point " << s.id;
        EXPECT_NEAR(onRoad.y, s.position.y, 0.3f) << "save point " << s.id;
    }
    // How the mushroom spots ask: high above, far reach, forest ground only.
    Vec3 ground;
    ASSERT_TRUE(Navigation::SamplePosition(Vec3(1020, 125, 1030), 100, NavAreaBit(NavAreaGround), ground));
    // The height is compared where the answer lies, not under the point asked about, as the
    // nearest ground from high up may be off to one side.
    EXPECT_NEAR(ground.y, w.ground.HeightAt(ground.x, ground.z), 0.4f);
}

TEST_F(WorldScenes, TheWorldSceneHasSavePointsHouseCratesSunAndStartPieces)
{
    // The time is printed for whoever reads the log. Nothing is asserted about it, so a slow
    // machine does not fail the test.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("WorldFull loaded in %.0f ms\n", ms);

    EXPECT_TRUE(FindObjectOfType<LevelLoader>());
    EXPECT_TRUE(FindObjectOfType<Light>());
    EXPECT_TRUE(GameObject::Find("PlayerLoader"));
    // A set, so the order in which the save points are found does not matter.
    std::set<int> ids;
    for (SavePoint* s : FindObjectsOfType<SavePoint>()) {
        ids.insert(s->savePointId);
        auto* volume = s->gameObject().GetComponent<BoxCollider>();
        ASSERT_TRUE(volume) << s->savePointId;
        EXPECT_TRUE(volume->isTrigger);
        ASSERT_TRUE(s->playerSpawnPoint && s->carSpawnPoint) << s->savePointId;
        EXPECT_EQ(&s->playerSpawnPoint->transform().Parent()->gameObject(), &s->gameObject())
            << "spots are the save point's own";
        const Vec3 spot = s->playerSpawnPoint->transform().Position();
        EXPECT_GT(glm::distance(spot, s->transform().Position()), 3) << "the player starts outside the volume";
    }
    EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3}));

    const auto houses = GameObject::FindAll("House");
    ASSERT_EQ(houses.size(), 1u);
    // Counts the boxes on the house object itself. The footstep zone's trigger sits on a child and
    // is looked at separately below.
    EXPECT_EQ(houses[0]->GetComponents<BoxCollider>().size(), 6u);
    ASSERT_TRUE(houses[0]->transform().Find("FootstepZone"));
    GameObject& zone = houses[0]->transform().Find("FootstepZone")->gameObject();
    EXPECT_TRUE(zone.GetComponent<BoxCollider>()->isTrigger);
    EXPECT_TRUE(zone.GetComponent<FootstepZone>());

    // This test loads no piece by name: the start pieces must have come in with WorldFull by the
    // time LoadScene returned.
    for (const std::string& p : BuiltWorld().layout.startPieces) ExpectPiece(p);

    // The crates fall onto the ground and come to rest there, not through it.
    const auto crates = GameObject::FindAll("Crate");
    ASSERT_EQ(crates.size(), 5u);
    // Time has to pass before any height is read, or the crates would be measured where they were
    // put and not where they came to rest.
    Run(3);
    // On a first run the player is placed at save point 0 and stands on the ground there.
    GameObject* player = GameObject::FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    const Vec3 at = player->transform().Position();
    // Measured on the ground plane only; the height has its own check on the next line.
    EXPECT_LT(glm::distance(Vec2(at.x, at.z), Vec2(954, 1000)), 1.0f);
    EXPECT_NEAR(at.y, BuiltWorld().ground.HeightAt(at.x, at.z), 0.3f);
    for (GameObject* c : crates) {
        ASSERT_TRUE(c->GetComponent<Rigidbody>());
        const Vec3 p = c->transform().Position();
        const float above = p.y - BuiltWorld().ground.HeightAt(p.x, p.z);  // half a crate, or one and a half on another
        // For a crate 1 high, the centre rests at 0.5 on the ground or 1.5 on another crate, and
        // the limits leave 0.1 either way. One sunk into the ground or third in a stack fails.
        EXPECT_GT(above, 0.4f) << "crate at " << p.x << ", " << p.z;
        EXPECT_LT(above, 1.6f) << "crate at " << p.x << ", " << p.z;
    }
}

// The pieces stream round the player: carried at the car's top speed from save point 0 across the
// world and back, the piece underfoot is in on every frame, pieces left behind go, and after
// leaving the world for another scene and coming back they stream again.
TEST_F(WorldScenes, AtTheCarsTopSpeedThePieceUnderfootIsAlwaysInAndLeavingTheWorldForgetsNothing)
{
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    GameObject* player = GameObject::FindWithTag("Player");
    ASSERT_TRUE(player);
    player->SetActive(false);  // riding: the streamer follows it all the same
    // Position to piece by whole squares of 80: (954, 1000) gives piece 11, 12. The cast cuts
    // towards zero, so this suits only coordinates of 0 or more. The root object counts as well as
    // the streamer's list, for a piece that is there without being listed.
    auto pieceIn = [](Vec3 p) {
        const std::string name = WorldGenerator::PieceName(int(p.x / 80), int(p.z / 80));
        return SceneStreamer::instance()->IsLoaded(name) || GameObject::Find(name);
    };
    // Returns the number of frames on which the piece underfoot was missing. Each step moves the
    // player, runs one frame and then looks, so the streamer has a single frame to react to a new
    // position.
    auto carry = [&](Vec2 from, Vec2 to, float speed) {
        const float length = glm::distance(from, to);
        int holes = 0;
        for (float t = 0; t < length; t += speed / 60) {
            const Vec2 at = from + (to - from) * (t / length);
            const Vec3 p(at.x, BuiltWorld().ground.HeightAt(at.x, at.y) + 1, at.y);
            player->transform().SetPosition(p);
            Engine::Frame(1.0 / 60);
            if (!pieceIn(p)) ++holes;
        }
        return holes;
    };
    // 60 km/h in metres per second, about 16.7, or 0.28 a frame. The first trip is some 1098 long
    // and so takes about 3950 frames.
    const float top = 60 / 3.6f;
    EXPECT_EQ(carry({954, 1000}, {1800, 1700}, top), 0);
    EXPECT_FALSE(GameObject::Find("piece_10_13")) << "the start pieces round save point 3 went when left behind";
    const size_t loaded = SceneStreamer::instance()->Loaded().size();
    EXPECT_GT(loaded, 4u);
    EXPECT_LT(loaded, 20u) << "only the pieces round the player are in";
    // The way back crosses squares whose pieces were dropped on the way out, so they have to be
    // loaded a second time.
    EXPECT_EQ(carry({1800, 1700}, {954, 1000}, top), 0);

    ASSERT_TRUE(SceneManager::LoadScene("Empty"));
    EXPECT_TRUE(SceneStreamer::instance()->Loaded().empty()) << "leaving the world leaves nothing listed";
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    // The first player went with its scene. The carry lambda holds this variable by reference, so
    // assigning it here is what makes the lambda move the new player.
    player = GameObject::FindWithTag("Player");
    ASSERT_TRUE(player);
    player->SetActive(false);
    EXPECT_EQ(carry({954, 1000}, {1500, 1000}, top), 0) << "the pieces stream again on the second visit";
}

// The main menu's backdrop: the world's own ground, forest and road round the first save points,
// drawn only, with nothing that collides, navigates or behaves.
TEST_F(WorldScenes, TheMenuBackdropIsTheWorldsGroundForestAndRoadDrawnOnly)
{
    ASSERT_TRUE(SceneManager::LoadScene(MenuForestWriter::kName, LoadSceneMode::Additive));
    GameObject* root = GameObject::Find(MenuForestWriter::kName);
    ASSERT_TRUE(root);
    auto* ground = root->GetComponentInChildren<TerrainRenderer>();
    ASSERT_TRUE(ground && ground->terrainData);
    const WorldGenerator& w = BuiltWorld();
    const TerrainData& t = *ground->terrainData;
    EXPECT_NEAR(t.Size().x, MenuForestWriter::kSize, 0.01f);
    for (const LayoutSpot* s : {w.layout.SavePoint(0), w.layout.SavePoint(1)}) {
        ASSERT_TRUE(s);
        // Each save point must lie within 100 of the backdrop's middle on both axes, not just
        // somewhere inside it.
        EXPECT_LT(std::abs(s->position.x - (t.origin.x + t.Size().x / 2)), 100) << "save point " << s->id;
        EXPECT_LT(std::abs(s->position.z - (t.origin.z + t.Size().z / 2)), 100) << "save point " << s->id;
    }
    for (Vec2 f : {Vec2(0.1f, 0.2f), Vec2(0.5f, 0.5f), Vec2(0.93f, 0.71f)}) {
        const float x = t.origin.x + f.x * t.Size().x, z = t.origin.z + f.y * t.Size().z;
        // Both sides are asked at the same world coordinates, so the backdrop must keep the
        // world's place as well as its shape.
        EXPECT_NEAR(t.HeightAt(x, z), w.ground.HeightAt(x, z), 0.01f) << x << ", " << z;
    }
    int trees = 0, road = 0;
    for (ForestBatch* b : root->GetComponentsInChildren<ForestBatch>())
        for (const ForestKind& k : b->kinds) {
            // Trees are told by their mesh kind in whichever batch they are, the road by the name
            // of the object that holds the batch.
            if (k.mesh.kind == "conifer" || k.mesh.kind == "broadleaf") trees += int(k.instances.size());
            if (b->gameObject().name == "Road") road += int(k.instances.size());
        }
    EXPECT_GT(trees, 300);
    EXPECT_GT(road, 50) << "the road runs through it";
    EXPECT_TRUE(root->GetComponentsInChildren<Collider>().empty());
    EXPECT_FALSE(root->GetComponentInChildren<NavMeshData>());
    // A list of what is allowed, not of what is forbidden: a new kind of drawing component in the
    // backdrop has to be added here or the test fails.
    for (Behaviour* b : root->GetComponentsInChildren<Behaviour>())
        EXPECT_TRUE(dynamic_cast<TerrainRenderer*>(b) || dynamic_cast<ForestBatch*>(b))
            << b->gameObject().name << " holds more than a drawing";
}
