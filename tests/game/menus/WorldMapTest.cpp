// The world map: switching the map camera, the map and the markers' sprites, and the real world's map.
#include "AssetDir.h"
#include "GameFixture.h"

#include "engine/render/CameraComponent.h"
#include "game/flow/SavePoint.h"
#include "game/menus/MapMarker.h"
#include "game/menus/WorldMap.h"

#include <map>
#include <stdexcept>

namespace {
// A map camera, a map object and three markers: a turned one with fixRotation, a turned one
// without, and one on an object that starts inactive.
const char* kMapWorld = R"({"objects": [
  {"id": "cam", "name": "MapCamera", "active": false, "components": [{"type": "Camera"}]},
  {"id": "map", "name": "Map", "active": false},
  {"name": "WorldMap", "components": [{"type": "WorldMap", "fields": {"mapCamera": "@cam", "mapGo": "@map"}}]},
  {"id": "fixed", "name": "Fixed", "rotation": [0, 70, 0], "components": [{"type": "MapMarker", "fields": {"fixRotation": true, "mapSprite": "@fixedSprite"}}]},
  {"id": "fixedSprite", "name": "FixedSprite", "parent": "@fixed", "active": false},
  {"id": "free", "name": "Free", "rotation": [0, 70, 0], "components": [{"type": "MapMarker", "fields": {"mapSprite": "@freeSprite"}}]},
  {"id": "freeSprite", "name": "FreeSprite", "parent": "@free", "active": false},
  {"id": "off", "name": "Off", "active": false, "components": [{"type": "MapMarker", "fields": {"mapSprite": "@offSprite"}}]},
  {"id": "offSprite", "name": "OffSprite", "parent": "@off", "active": false}
]})";

class WorldMapTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        assets.Write("scenes/Map.json", kMapWorld);
        ASSERT_TRUE(SceneManager::LoadScene("Map"));
        Frames(1);
        ASSERT_TRUE(WorldContext::Get<WorldMap>());
    }
    // by name, active or not
    static GameObject& Object(const char* name)
    {
        for (GameObject* go : Engine::ObjectsInCreationOrder())
            if (go && !go->IsTemplate() && go->name == name) return *go;
        throw std::runtime_error(std::string("no object ") + name);
    }
    static bool Active(const char* name) { return Object(name).ActiveSelf(); }
    // camera, map, the sprites of the active markers, the sprite of the inactive one
    static std::vector<bool> State()
    {
        return {Active("MapCamera"), Active("Map"), Active("FixedSprite"), Active("FreeSprite"), Active("OffSprite")};
    }

    AssetDir assets;
};
}  // namespace

TEST_F(WorldMapTest, OpeningAndClosingSwitchCameraMapAndTheMarkersOnActiveObjects)
{
    using S = std::vector<bool>;
    EXPECT_EQ(State(), S({false, false, false, false, false})) << "all closed at start";
    struct Step {
        const char* what;
        bool show;
        S expected;
    };
    const Step steps[] = {
        {"open", true, {true, true, true, true, false}},
        {"open again", true, {true, true, true, true, false}},
        {"close once", false, {false, false, false, false, false}},
        {"close again", false, {false, false, false, false, false}},
    };
    for (const Step& s : steps) {
        if (s.show) WorldContext::Get<WorldMap>()->ShowMap();
        else WorldContext::Get<WorldMap>()->HideMap();
        EXPECT_EQ(State(), s.expected) << s.what;
    }
}

TEST_F(WorldMapTest, MarkersSwitchedOnOrOffWhileOpenAreNotFoundUntilTheNextOpening)
{
    WorldContext::Get<WorldMap>()->ShowMap();
    Object("Off").SetActive(true);
    EXPECT_FALSE(Active("OffSprite")) << "a marker woken while open keeps the state it had";
    Object("Free").SetActive(false);
    WorldContext::Get<WorldMap>()->HideMap();
    EXPECT_TRUE(Active("FreeSprite")) << "a marker switched off while open is not found when closing";
    EXPECT_FALSE(Active("OffSprite"));

    Object("Free").SetActive(true);
    WorldContext::Get<WorldMap>()->ShowMap();
    EXPECT_TRUE(Active("OffSprite"));
    WorldContext::Get<WorldMap>()->HideMap();
    EXPECT_FALSE(Active("FreeSprite")) << "the next opening and closing hides it";
    EXPECT_FALSE(Active("OffSprite"));
}

TEST_F(WorldMapTest, FixRotationSquaresItsObjectWithTheWorldAndOthersAreNeverTurned)
{
    const Quat turned = Object("Free").transform().Rotation();
    WorldContext::Get<WorldMap>()->ShowMap();
    const Quat identity(1, 0, 0, 0);
    EXPECT_NEAR(std::abs(glm::dot(Object("Fixed").transform().Rotation(), identity)), 1.f, 1e-5f);
    Object("Fixed").transform().SetRotation(turned);  // something turns it while the map is open
    WorldContext::Get<WorldMap>()->HideMap();
    EXPECT_NEAR(std::abs(glm::dot(Object("Fixed").transform().Rotation(), identity)), 1.f, 1e-5f)
        << "squared again on closing, and stays so";
    Frames(3);
    EXPECT_NEAR(std::abs(glm::dot(Object("Fixed").transform().Rotation(), identity)), 1.f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(Object("Free").transform().Rotation(), turned)), 1.f, 1e-5f);
}

TEST_F(WorldMapTest, OperationsAreReachedByName)
{
    Object("WorldMap").SendMessage("ShowMap");
    EXPECT_TRUE(Active("MapCamera"));
    Object("Free").SendMessage("ShowMap", false);
    EXPECT_FALSE(Active("FreeSprite"));
    Object("WorldMap").SendMessage("HideMap");
    EXPECT_FALSE(Active("MapCamera"));
}

TEST_F(WorldMapTest, TheWorldEndingClearsTheMap)
{
    SceneManager::LoadScene("Map");  // a new world in place of the old
    Frames(1);
    ASSERT_TRUE(WorldContext::Get<WorldMap>());
    EXPECT_EQ(&WorldContext::Get<WorldMap>()->gameObject(), &Object("WorldMap"));
}

class WorldFullMap : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        UseGameAssets();
    }
};

TEST_F(WorldFullMap, TheMapCameraSeesTheWholeWorldAndMarksPlayerSavePointsHouseAndCar)
{
    ASSERT_TRUE(SceneManager::LoadScene("WorldFull"));
    Frames(2);
    ASSERT_TRUE(WorldContext::Get<WorldMap>());
    GameObject* camObject = WorldContext::Get<WorldMap>()->mapCamera.Get();
    ASSERT_TRUE(camObject && WorldContext::Get<WorldMap>()->mapGo);
    EXPECT_FALSE(camObject->ActiveSelf());
    EXPECT_FALSE(WorldContext::Get<WorldMap>()->mapGo->ActiveSelf());

    // Every marker's sprite, by the object carrying the marker's parent: the player, the car, the
    // house and each save point.
    std::map<std::string, int> marked;
    for (MapMarker* m : FindObjectsOfType<MapMarker>()) {
        ASSERT_TRUE(m->mapSprite);
        EXPECT_FALSE(m->mapSprite->ActiveSelf()) << "hidden while the map is closed";
        const Transform* owner = m->transform().Parent();
        ++marked[owner ? owner->gameObject().name : m->gameObject().name];
    }
    int savePoints = 0;
    for (SavePoint* s : FindObjectsOfType<SavePoint>()) savePoints += marked.count(s->gameObject().name) ? 1 : 0;
    EXPECT_EQ(savePoints, 4);
    EXPECT_EQ(marked["Player"], 1);
    EXPECT_EQ(marked["House"], 1);
    EXPECT_EQ(marked["Car"], 1);

    WorldContext::Get<WorldMap>()->ShowMap();
    Frames(1);
    auto* camera = camObject->GetComponent<CameraComponent>();
    ASSERT_TRUE(camera);
    EXPECT_TRUE(camera->orthographic);
    EXPECT_FALSE(camera->fog);
    EXPECT_FALSE(camera->shadows);
    EXPECT_GT(camera->depth, CameraComponent::main()->depth) << "drawn over the main camera";
    EXPECT_EQ(CameraComponent::main()->cullingMask & camera->cullingMask, 0) << "the main camera sees no map layer";
    for (Vec3 corner :
         {Vec3(0, 30, 0), Vec3(2000, 30, 0), Vec3(0, 30, 2000), Vec3(2000, 30, 2000), Vec3(1000, 110, 1000)}) {
        const Vec3 p = camera->WorldToScreenPoint(corner);
        EXPECT_GT(p.z, camera->nearClipPlane) << corner.x << ", " << corner.z;
        EXPECT_LT(p.z, camera->farClipPlane) << corner.x << ", " << corner.z;
        EXPECT_GE(p.x, 0) << corner.x << ", " << corner.z;
        EXPECT_LE(p.x, camera->pixelWidth()) << corner.x << ", " << corner.z;
        EXPECT_GE(p.y, -0.5f) << corner.x << ", " << corner.z;
        EXPECT_LE(p.y, camera->pixelHeight() + 0.5f) << corner.x << ", " << corner.z;
    }
    for (MapMarker* m : FindObjectsOfType<MapMarker>()) {
        EXPECT_TRUE(m->mapSprite->ActiveInHierarchy());
        EXPECT_TRUE(camera->cullingMask & (1 << m->mapSprite->layer)) << "the map camera draws the sprites";
    }
}
