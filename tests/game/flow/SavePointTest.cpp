// Placing the player and the car at the save point saved last, and saving at save points.
#include "AssetDir.h"
#include "GameFixture.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/PlayerLoader.h"
#include "game/flow/SavePoint.h"
#include "game/saved/GameSaver.h"
#include "game/world/HudDisplay.h"
#include "game/world/MushroomCounter.h"

#include "DiskFaults.h"

#include <filesystem>
#include <map>
#include <sqlite3.h>
#include <sstream>
#include <unistd.h>

namespace {
// Keeps its capsule in the physics world where its transform stands, so that moving the player by
// hand walks it into and out of trigger volumes.
class Stand : public Behaviour {
protected:
    void FixedUpdate() override { GetComponent<CharacterController>()->Move(Vec3(0, -0.01f, 0)); }
};

// The world's mushroom counter and HUD, counting into the test's fields.
class TestCounter : public MushroomCounter {
public:
    const int* count = nullptr;
    int CMushrooms() const override { return *count; }

protected:
    void OnCreate() override { WorldContext::Set<MushroomCounter>(this); }
};

class TestHud : public HudDisplay {
public:
    int* shown = nullptr;
    int* notSaved = nullptr;
    void ShowSaving() override { ++*shown; }
    void ShowNotSaved() override { ++*notSaved; }
    void ShowGO(bool) override {}
    void SetDamage(float) override {}

protected:
    void OnCreate() override { WorldContext::Set<HudDisplay>(this); }
};

struct Point {
    int id;
    Vec3 at;
};

// A world whose loader comes first, then the given save points (each a 4 x 3 x 4 trigger with its
// player spot 1 unit behind it and its car spot 5 units to the side).
std::string World(const std::vector<Point>& points)
{
    std::ostringstream s;
    s << R"({"objects": [
      {"name": "LevelLoader", "components": [{"type": "LevelLoader"}]},
      {"name": "PlayerLoader", "components": [{"type": "PlayerLoader", "fields": {"playerTemplate": "template:Player", "carTemplate": "template:Car"}}]},
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [400, 1, 400]}}]})";
    int n = 0;
    for (const Point& p : points) {
        const std::string id = "sp" + std::to_string(n++);
        s << ",\n{\"id\": \"" << id << "\", \"name\": \"SavePoint " << p.id << "\", \"position\": [" << p.at.x << ", "
          << p.at.y << ", " << p.at.z << R"(], "rotation": [0, 90, 0], "components": [
            {"type": "SavePoint", "fields": {"savePointId": )"
          << p.id << R"(, "playerSpawnPoint": "@)" << id << R"(p", "carSpawnPoint": "@)" << id << R"(c"}},
            {"type": "BoxCollider", "fields": {"isTrigger": true, "center": [0, 1.5, 0], "size": [4, 3, 4]}}]},
          {"id": ")"
          << id << R"(p", "name": "PlayerSpot", "parent": "@)" << id << R"(", "position": [0, 0, -3]},
          {"id": ")"
          << id << R"(c", "name": "CarSpot", "parent": "@)" << id << R"(", "position": [5, 0, 0]})";
    }
    s << "]}";
    return s.str();
}

class SavePointTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        MF_REGISTER(Stand);
        MF_REGISTER(TestCounter);
        MF_REGISTER(TestHud);
        assets.Write("templates/Player.json", R"({"objects": [{"name": "Player", "tag": "Player", "components": [
            {"type": "CharacterController", "fields": {"center": [0, 1, 0]}}, {"type": "Stand"}]}]})");
        assets.Write("templates/Car.json", R"({"objects": [{"name": "Car", "components": [
            {"type": "BoxCollider", "fields": {"center": [0, 0.8, 0], "size": [1.8, 1.5, 4]}}, {"type": "Rigidbody", "fields": {"mass": 900}}]}]})");
        GameObject* hud = GameObject::Create("Hud");
        DontDestroyOnLoad(*hud);
        hud->AddComponent<TestCounter>()->count = &mushrooms;
        auto* display = hud->AddComponent<TestHud>();
        display->shown = &panels;
        display->notSaved = &notSavedPanels;
    }
    void LoadWorld(const std::vector<Point>& points)
    {
        assets.Write("scenes/World.json", World(points));
        ASSERT_TRUE(SceneManager::LoadScene("World"));
        Frames(1);
    }
    static GameObject* Player() { return GameObject::FindWithTag("Player"); }
    static SavePoint* PointNamed(const std::string& name) { return GameObject::Find(name)->GetComponent<SavePoint>(); }
    // Moves the player by hand into the save point's volume, or well away from every one.
    static void WalkInto(const std::string& name)
    {
        Player()->transform().SetPosition(GameObject::Find(name)->transform().Position());
    }
    static void WalkAway() { Player()->transform().SetPosition(Vec3(0, 0, -150)); }

    AssetDir assets;
    int mushrooms = 0;
    int panels = 0;
    int notSavedPanels = 0;  // saves that told the player the game could not be saved
};

// The same with the preference store in a file of a temporary folder, whose disk a test can fill.
class SavePointOnDiskTest : public SavePointTest {
protected:
    void SetUp() override
    {
        SavePointTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "savepoint-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ASSERT_TRUE(Prefs::Open(dir + "/prefs.sqlite"));
    }
    void TearDown() override
    {
        Prefs::Close();
        DiskFaults::Clear();
        std::filesystem::remove_all(dir);
        SavePointTest::TearDown();
    }
    // What the file holds, read by a client of its own.
    std::map<std::string, int> OnDisk() const
    {
        std::map<std::string, int> rows;
        sqlite3* db = nullptr;
        sqlite3_open_v2((dir + "/prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = sqlite3_column_int(stmt, 1);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return rows;
    }
    void Exec(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        sqlite3_open((dir + "/prefs.sqlite").c_str(), &db);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    DiskFaults faults;
    std::string dir;
};

void ExpectAt(const GameObject* go, const GameObject* spot)
{
    ASSERT_NE(go, nullptr);
    EXPECT_NEAR(glm::length(go->transform().Position() - spot->transform().Position()), 0, 0.05f) << go->name;
    EXPECT_NEAR(std::abs(glm::dot(go->transform().Rotation(), spot->transform().Rotation())), 1, 1e-4f) << go->name;
}
}  // namespace

// A stored id that no save point carries starts where a new game does, at save point 0 (or, in a
// world without one, at the first save point), with a warning; only a world without save points
// places nobody.
TEST_F(SavePointTest, ThePlayerAndTheCarStartAtTheSavePointSavedLast)
{
    const std::vector<Point> world = {{1, Vec3(30, 0, 0)}, {0, Vec3(0, 0, 0)}, {2, Vec3(-30, 0, 40)}};
    const std::vector<Point> withoutZero = {{3, Vec3(30, 0, 0)}, {2, Vec3(-30, 0, 40)}};
    struct Case {
        int stored;  // -1: nothing stored (a first run)
        const std::vector<Point>* points;
        const char* at;  // nullptr: nobody is placed
        bool warns;
    } cases[] = {{-1, &world, "SavePoint 0", false},     {2, &world, "SavePoint 2", false},
                 {0, &world, "SavePoint 0", false},      {9, &world, "SavePoint 0", true},
                 {9, &withoutZero, "SavePoint 3", true}, {0, &withoutZero, "SavePoint 3", true}};
    for (const Case& c : cases) {
        Prefs::DeleteAll();
        if (c.stored >= 0) GameSaver::playerSPoint = c.stored;
        LogCapture log;
        LoadWorld(*c.points);
        ASSERT_TRUE(WorldContext::Get<PlayerLoader>());
        EXPECT_EQ(log.Count("PlayerLoader: no save point carries the stored id"), c.warns ? 1 : 0) << c.stored;
        SavePoint* point = PointNamed(c.at);
        EXPECT_EQ(WorldContext::Get<PlayerLoader>()->currentSavePoint.Get(), point) << c.at;
        ExpectAt(Player(), point->playerSpawnPoint.Get());
        ExpectAt(GameObject::Find("Car"), point->carSpawnPoint.Get());
        EXPECT_EQ(WorldContext::Get<PlayerLoader>()->PlayerCar(), GameObject::Find("Car"));
        EXPECT_EQ(GameObject::FindAll("Player").size(), 1u);
        EXPECT_EQ(GameSaver::playerSPoint, std::max(c.stored, 0)) << "the stored id waits for the next save";
    }

    GameSaver::playerSPoint = 9;
    LogCapture log;
    LoadWorld({});
    EXPECT_EQ(Player(), nullptr);
    EXPECT_EQ(GameObject::Find("Car"), nullptr);
    EXPECT_FALSE(WorldContext::Get<PlayerLoader>()->currentSavePoint);
    EXPECT_EQ(log.Count("the world has no save point"), 1);
}

TEST_F(SavePointTest, OfTwoSavePointsWithTheSameIdTheFirstInTheSceneIsUsed)
{
    GameSaver::playerSPoint = 4;
    LoadWorld({{4, Vec3(50, 0, 0)}, {4, Vec3(-50, 0, 0)}});
    ASSERT_NE(Player(), nullptr);
    EXPECT_GT(Player()->transform().Position().x, 40);
    EXPECT_EQ(GameObject::FindAll("Player").size(), 1u);
}

TEST_F(SavePointTest, EnteringSavesThePointAndTheCountShowsThePanelAndBringsTheCarBack)
{
    LoadWorld({{0, Vec3(0, 0, 0)}, {1, Vec3(40, 0, 0)}});
    GameObject* car = GameObject::Find("Car");
    // Driven off and left somewhere, still rolling down a bank on its side.
    car->transform().SetPositionAndRotation(Vec3(-80, 3, 60), QuatEuler(0, 30, 70));
    auto* body = car->GetComponent<Rigidbody>();
    body->SetVelocity(Vec3(6, -1, 2));
    body->SetAngularVelocity(Vec3(0, 0, 2));
    Frames(2);
    EXPECT_EQ(panels, 0) << "being placed at a save point does not save";

    mushrooms = 12;
    WalkInto("SavePoint 1");
    Frames(2);
    mushrooms = 15;  // picked after the save
    Frames(2);
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(GameSaver::playerSPoint, 1);
    EXPECT_EQ(GameSaver::playerMushrooms, 12) << "the count at the moment of entering";
    EXPECT_EQ(WorldContext::Get<PlayerLoader>()->currentSavePoint.Get(), PointNamed("SavePoint 1"));
    ExpectAt(car, PointNamed("SavePoint 1")->carSpawnPoint.Get());  // upright, facing the spot's way
    const Vec3 v = body->velocity();
    EXPECT_NEAR(glm::length(Vec3(v.x, 0, v.z)), 0, 0.05f) << "brought back at rest (settling on the ground)";
    EXPECT_NEAR(glm::length(body->angularVelocity()), 0, 0.1f);
}

// After saving at a point it does not save again for 10 s of game time; a pause (time scale
// 0.0001) hardly moves that clock. Other save points save at once.
TEST_F(SavePointTest, ASavePointLocksForTenSecondsOfGameTime)
{
    struct Case {
        float pausedSeconds;  // real seconds at time scale 0.0001 straight after the save
    } cases[] = {{0}, {3}};
    for (const Case& c : cases) {
        panels = 0;
        LoadWorld({{0, Vec3(0, 0, 0)}, {1, Vec3(40, 0, 0)}, {2, Vec3(-40, 0, 0)}});
        WalkInto("SavePoint 1");
        Frames(2);
        ASSERT_EQ(panels, 1);
        Time::timeScale = 0.0001f;
        Run(c.pausedSeconds);
        Time::timeScale = 1;

        WalkAway();
        Run(4);
        WalkInto("SavePoint 1");
        Run(1);
        EXPECT_EQ(panels, 1) << "5 s of play after saving here, paused " << c.pausedSeconds << " s";
        WalkInto("SavePoint 2");
        Frames(2);
        EXPECT_EQ(panels, 2) << "another save point saves at once";
        EXPECT_EQ(GameSaver::playerSPoint, 2);

        WalkAway();
        Run(5.5);  // 10.6 s of play since the save at 1
        WalkInto("SavePoint 1");
        Frames(2);
        EXPECT_EQ(panels, 3) << "the lock is over";
        EXPECT_EQ(GameSaver::playerSPoint, 1);
    }
}

TEST_F(SavePointTest, AColliderWithoutThePlayerTagSavesNothing)
{
    GameSaver::playerSPoint = 0;
    LoadWorld({{0, Vec3(0, 0, 0)}, {1, Vec3(40, 0, 0)}});
    GameObject* creature = GameObject::Create("Creature");
    creature->transform().SetPosition(Vec3(60, 0.5f, 0));
    creature->AddComponent<BoxCollider>()->size = Vec3(1);
    creature->AddComponent<Rigidbody>()->isKinematic = true;
    Frames(2);
    creature->GetComponent<Rigidbody>()->MovePosition(Vec3(40, 0.5f, 0));
    Run(0.5);
    EXPECT_EQ(panels, 0);
    EXPECT_EQ(GameSaver::playerSPoint, 0);
    EXPECT_EQ(WorldContext::Get<PlayerLoader>()->currentSavePoint.Get(), PointNamed("SavePoint 0"));
}

// The counter and the HUD belong to their world. In the next one, which has neither, a save keeps
// the stored count and shows no panel: nothing reaches the objects that went with the old world.
TEST_F(SavePointTest, InANewWorldWithoutCounterOrHudASaveKeepsTheStoredCount)
{
    LoadWorld({{0, Vec3(0, 0, 0)}, {1, Vec3(40, 0, 0)}});
    mushrooms = 12;
    WalkInto("SavePoint 1");
    Frames(2);
    ASSERT_EQ(GameSaver::playerMushrooms, 12);
    ASSERT_EQ(panels, 1);

    Engine::Init();  // ends the world; the preference store lives on
    ServiceOptions options;
    Services::Install(options, {GameServices()});
    EXPECT_FALSE(WorldContext::Get<MushroomCounter>());
    EXPECT_FALSE(WorldContext::Get<HudDisplay>());
    mushrooms = 30;
    LoadWorld({{0, Vec3(0, 0, 0)}, {1, Vec3(40, 0, 0)}});
    WalkInto("SavePoint 0");
    Frames(2);
    EXPECT_EQ(GameSaver::playerSPoint, 0);
    EXPECT_EQ(GameSaver::playerMushrooms, 12);
    EXPECT_EQ(panels, 1);
}

// The save point and the count land together or not at all: a save whose count the store refuses
// leaves the old point with the old count, never the new point with the old count.
TEST_F(SavePointOnDiskTest, TheSavePointAndTheCountLandTogether)
{
    LoadWorld({{0, Vec3(0, 0, 0)}, {1, Vec3(40, 0, 0)}});
    mushrooms = 1;
    WalkInto("SavePoint 1");
    Frames(2);
    ASSERT_EQ((OnDisk()), (std::map<std::string, int>{{"playerMushrooms", 1}, {"playerSPoint", 1}}));

    // A trigger behind the store's back refuses the count the way a failing disk would.
    Exec("CREATE TRIGGER refuseInsert BEFORE INSERT ON prefs WHEN NEW.key = 'playerMushrooms' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
         "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON prefs WHEN NEW.key = 'playerMushrooms' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    mushrooms = 4;
    WalkInto("SavePoint 0");
    Frames(2);
    EXPECT_EQ(OnDisk().at("playerSPoint"), 1) << "the point waits for its count";
    EXPECT_EQ(OnDisk().at("playerMushrooms"), 1);
    EXPECT_EQ(notSavedPanels, 1);
}

// A disk that fills during play, or another process holding the store's lock: the saves and the
// gallery's new kind that could not be written tell the player so, the run keeps what the player
// did, and the first save after the fault is over writes all of it.
TEST_F(SavePointOnDiskTest, WritesThatFailDuringPlayAreToldAndTheNextSaveWritesThemAll)
{
    struct Fault {
        const char* what;
        std::function<void()> begin, end;
    };
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(nullptr, sqlite3_close);
    const Fault cases[] = {
        {"a full disk", [] { DiskFaults::Full(true); }, [] { DiskFaults::Full(false); }},
        {"a lock held by another process",
         [&] {
             sqlite3* db = nullptr;
             sqlite3_open((dir + "/prefs.sqlite").c_str(), &db);
             other.reset(db);
             ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         [&] {
             sqlite3_exec(other.get(), "COMMIT", nullptr, nullptr, nullptr);
             other.reset();
         }},
    };
    for (const Fault& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::DeleteAll();
        panels = notSavedPanels = 0;
        LoadWorld({{0, Vec3(0, 0, 0)}, {1, Vec3(40, 0, 0)}, {2, Vec3(-40, 0, 0)}});
        mushrooms = 1;
        WalkInto("SavePoint 1");
        Frames(2);
        ASSERT_EQ(panels, 1);

        c.begin();
        EXPECT_FALSE(GameSaver::SetCheckMushroom(3)) << "a new kind for the gallery";
        EXPECT_TRUE(GameSaver::GetCheckMushroom(3)) << "the run still knows it was picked";
        GameSaver::CMusic = 8;  // a settings change meanwhile
        EXPECT_EQ(GameSaver::CMusic, 8);
        mushrooms = 4;
        WalkInto("SavePoint 2");
        Frames(2);
        EXPECT_EQ(panels, 1) << "no \"Saving...\" as if all went well";
        EXPECT_EQ(notSavedPanels, 1);
        EXPECT_EQ(GameSaver::playerMushrooms, 1) << "what the disk holds, so that leaving warns";
        EXPECT_EQ(GameSaver::playerSPoint, 1);
        EXPECT_FALSE(GameSaver::AllSaved());
        c.end();
        EXPECT_EQ((OnDisk()), (std::map<std::string, int>{{"playerMushrooms", 1}, {"playerSPoint", 1}}));

        WalkAway();
        Run(1);
        WalkInto("SavePoint 0");
        Frames(2);
        EXPECT_EQ(panels, 2);
        EXPECT_EQ(notSavedPanels, 1);
        EXPECT_TRUE(GameSaver::AllSaved());
        EXPECT_EQ((OnDisk()),
                  (std::map<std::string, int>{{"CMusic", 8}, {"m3", 1}, {"playerMushrooms", 4}, {"playerSPoint", 0}}));
    }
}
