// The world map: switching the map camera, the map and the markers' sprites, the markers' pictures
// over the map, and the real world's map.
#include "AssetDir.h"
#include "GameFixture.h"

#include "engine/render/CameraComponent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "game/flow/SavePoint.h"
#include "game/menus/MapMarker.h"
#include "game/menus/WorldMap.h"

#include <algorithm>
#include <cmath>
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

// Writes the small scene above into a test asset folder and loads it, so the tests know each
// object by name and start with the map closed.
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
        // Goes through all objects because the map camera, the map and the sprites start inactive.
        // Templates are skipped, since they are not part of the scene.
        for (GameObject* go : Engine::ObjectsInCreationOrder())
            if (go && !go->IsTemplate() && go->name == name) return *go;
        // A misspelt name ends the test with its text, and callers can use the reference without a
        // null check.
        throw std::runtime_error(std::string("no object ") + name);
    }
    static bool Active(const char* name) { return Object(name).ActiveSelf(); }
    // camera, map, the sprites of the active markers, the sprite of the inactive one
    static std::vector<bool> State()
    {
        // The order matters: the expected lists below are written in it, with the sprite of the
        // inactive marker last.
        return {Active("MapCamera"), Active("Map"), Active("FixedSprite"), Active("FreeSprite"), Active("OffSprite")};
    }

    AssetDir assets;
};
}  // namespace

// The steps run one after another on the same map, so "open again" starts from an open one.
// Openings are not counted: after two of them a single HideMap closes everything. The last value
// stays false throughout, as the marker on the inactive object is not reached.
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

// Opening and closing each look for the active markers at that moment. "Off" is woken too late for
// the opening, and "Free" is gone by the closing, so its sprite keeps its own flag on although its
// parent is inactive.
TEST_F(WorldMapTest, MarkersSwitchedOnOrOffWhileOpenAreNotFoundUntilTheNextOpening)
{
    WorldContext::Get<WorldMap>()->ShowMap();
    Object("Off").SetActive(true);
    EXPECT_FALSE(Active("OffSprite")) << "a marker woken while open keeps the state it had";
    Object("Free").SetActive(false);
    WorldContext::Get<WorldMap>()->HideMap();
    EXPECT_TRUE(Active("FreeSprite")) << "a marker switched off while open is not found when closing";
    EXPECT_FALSE(Active("OffSprite"));

    // "Free" comes back with its sprite still switched on; it takes a full opening and closing to
    // put it right.
    Object("Free").SetActive(true);
    WorldContext::Get<WorldMap>()->ShowMap();
    EXPECT_TRUE(Active("OffSprite"));
    WorldContext::Get<WorldMap>()->HideMap();
    EXPECT_FALSE(Active("FreeSprite")) << "the next opening and closing hides it";
    EXPECT_FALSE(Active("OffSprite"));
}

TEST_F(WorldMapTest, FixRotationSquaresItsObjectWithTheWorldAndOthersAreNeverTurned)
{
    // Both markers start turned by 70 degrees, so this serves as the unturned-with value for
    // "Free" and later as the disturbance for "Fixed".
    const Quat turned = Object("Free").transform().Rotation();
    WorldContext::Get<WorldMap>()->ShowMap();
    // The w part comes first: this is no rotation at all.
    const Quat identity(1, 0, 0, 0);
    // The dot product of two unit quaternions is the cosine of half the angle between them, and a
    // quaternion and its negative are the same rotation, hence the absolute value. Left at 70
    // degrees it would be cos 35, about 0.82, and fail.
    EXPECT_NEAR(std::abs(glm::dot(Object("Fixed").transform().Rotation(), identity)), 1.f, 1e-5f);
    Object("Fixed").transform().SetRotation(turned);  // something turns it while the map is open
    WorldContext::Get<WorldMap>()->HideMap();
    EXPECT_NEAR(std::abs(glm::dot(Object("Fixed").transform().Rotation(), identity)), 1.f, 1e-5f)
        << "squared again on closing, and stays so";
    // Checks that nothing brings the old rotation back in the frames after closing.
    Frames(3);
    EXPECT_NEAR(std::abs(glm::dot(Object("Fixed").transform().Rotation(), identity)), 1.f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(Object("Free").transform().Rotation(), turned)), 1.f, 1e-5f);
}

// The same message name reaches two components: on the WorldMap it takes no value and opens the
// whole map, on a marker it takes a bool and switches that marker's sprite alone. The first call
// has turned FreeSprite on, so the false sent to "Free" makes a visible change.
TEST_F(WorldMapTest, OperationsAreReachedByName)
{
    Object("WorldMap").SendMessage("ShowMap");
    EXPECT_TRUE(Active("MapCamera"));
    Object("Free").SendMessage("ShowMap", false);
    EXPECT_FALSE(Active("FreeSprite"));
    Object("WorldMap").SendMessage("HideMap");
    EXPECT_FALSE(Active("MapCamera"));
}

// The new scene has objects of the same names, so the addresses are compared: the registered map
// must belong to the object now in the world. If the old world's end cleared the entry after the
// new map had taken it, the check for null would fail.
TEST_F(WorldMapTest, TheWorldEndingClearsTheMap)
{
    SceneManager::LoadScene("Map");  // a new world in place of the old
    Frames(1);
    ASSERT_TRUE(WorldContext::Get<WorldMap>());
    EXPECT_EQ(&WorldContext::Get<WorldMap>()->gameObject(), &Object("WorldMap"));
}

namespace {
// A map camera looking down on 100 m round the origin, a HUD layer for the pictures, and markers
// made in a jumbled order: the car where the player stands, two save points, the house, and a
// house on an inactive object.
const char* kPictureWorld = R"({"objects": [
  {"id": "cam", "name": "MapCamera", "active": false, "position": [0, 100, 0], "rotation": [90, 0, 0], "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 50, "nearClipPlane": 1, "farClipPlane": 500}}]},
  {"id": "hud", "name": "HUD", "components": [{"type": "Canvas"}]},
  {"id": "layer", "name": "Markers", "parent": "@hud", "active": false, "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}}]},
  {"name": "WorldMap", "components": [{"type": "WorldMap", "fields": {"mapCamera": "@cam", "markerLayer": "@layer"}}]},
  {"name": "Player", "position": [10, 0, 20], "rotation": [0, 30, 0], "components": [{"type": "MapMarker", "fields": {"kind": "Player"}}]},
  {"name": "Save A", "position": [-20, 0, 0], "rotation": [0, 50, 0], "components": [{"type": "MapMarker", "fields": {"kind": "SavePoint", "fixRotation": true}}]},
  {"name": "Car", "position": [10, 0, 20], "rotation": [0, 80, 0], "components": [{"type": "MapMarker", "fields": {"kind": "Car"}}]},
  {"name": "Save B", "position": [30, 0, -10], "components": [{"type": "MapMarker", "fields": {"kind": "SavePoint", "fixRotation": true}}]},
  {"name": "House", "position": [-5, 0, -30], "components": [{"type": "MapMarker", "fields": {"kind": "House", "fixRotation": true}}]},
  {"name": "Old house", "active": false, "components": [{"type": "MapMarker", "fields": {"kind": "House"}}]}
]})";

class WorldMapPictures : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Fixes the screen, because the picture positions are later divided by 1920 and 1080.
        UiSystem::SetScreenSize(1920, 1080);
        assets.Write("scenes/Pictures.json", kPictureWorld);
        ASSERT_TRUE(SceneManager::LoadScene("Pictures"));
        Frames(1);
        map = WorldContext::Get<WorldMap>();
        ASSERT_TRUE(map);
    }
    // the pictures shown, in drawing order: their sprites
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> out;
        // An entry may be empty or switched off, for example once a marker is no longer shown, so
        // both are passed over. The list's own order is the drawing order: later pictures lie on
        // top.
        for (const Ref<GameObject>& p : map->Pictures())
            if (p && p->ActiveInHierarchy()) out.push_back(p->GetComponent<UiImage>()->sprite);
        return out;
    }

    AssetDir assets;
    WorldMap* map = nullptr;
};
}  // namespace

TEST_F(WorldMapPictures, EachMarkerIsATappablePictureWhereTheMapShowsItDrawnInTheKindsOrder)
{
    using S = std::vector<std::string>;
    map->ShowMap();
    // The rectangles are read in this same frame, so the layout is worked out by hand first.
    UiSystem::Layout();
    EXPECT_EQ(Shown(), S({"marker_save", "marker_save", "marker_house", "marker_car", "marker_player"}))
        << "save points under the house under the car under the player, whatever the order they were made in";

    auto* camera = map->mapCamera->GetComponent<CameraComponent>();
    std::vector<MapMarker*> markers = FindObjectsOfType<MapMarker>();
    // Sorting by kind puts the markers in the order of their pictures, so index i means the same
    // marker in both lists. It has to be stable: the two save points have the same kind and must
    // keep the order in which they were found.
    std::stable_sort(markers.begin(), markers.end(), [](auto* a, auto* b) { return a->kind < b->kind; });
    ASSERT_EQ(markers.size(), map->Pictures().size());
    for (size_t i = 0; i < markers.size(); ++i) {
        SCOPED_TRACE(markers[i]->gameObject().name);
        GameObject* picture = map->Pictures()[i].Get();
        const UiRect r = picture->GetComponent<RectTransform>()->ScreenRect();
        // The map camera may draw at another size than the screen, so both positions are compared
        // as fractions. Screen points count upwards and UI rectangles downwards, hence the 1
        // minus. The player at z 20, in a view 100 m high around 0, is at 0.7 from the bottom, so
        // its picture is centred at 0.3 from the top, 324 of 1080.
        const Vec3 p = camera->WorldToScreenPoint(markers[i]->transform().Position());
        EXPECT_NEAR((r.x + r.w / 2) / 1920, p.x / float(camera->pixelWidth()), 1e-3f);
        EXPECT_NEAR((r.y + r.h / 2) / 1080, 1 - p.y / float(camera->pixelHeight()), 1e-3f) << "north up";
        EXPECT_GE(std::min(r.w, r.h), 80) << "a finger's size";
        const float turned = picture->transform().LocalEulerAngles().z;
        // The picture's turn about z must equal the object's turn about y: 30 degrees for the
        // player, 80 for the car, and 0 for "Save A", which has fixRotation, whatever its 50. The
        // remainder folds the difference into -180 to 180, so 359.95 and 0 count as close.
        EXPECT_NEAR(
            std::remainder(turned - (markers[i]->fixRotation ? 0 : markers[i]->transform().EulerAngles().y), 360.f), 0,
            0.1f)
            << "the player and the car turn as they face";
    }
    const Vec3 player = camera->WorldToScreenPoint({10, 0, 20}), save = camera->WorldToScreenPoint({-20, 0, 0});
    EXPECT_GT(player.x, save.x);
    EXPECT_GT(player.y, save.y) << "the camera looks down with north up";

    map->HideMap();
    EXPECT_FALSE(map->markerLayer->ActiveSelf());
    // The car is switched off while the map is closed, so the next opening has to leave its
    // picture out rather than show the one from before.
    for (MapMarker* m : FindObjectsOfType<MapMarker>())
        if (m->kind == MapMarkerKind::Car) m->gameObject().SetActive(false);
    map->ShowMap();
    EXPECT_EQ(Shown(), S({"marker_save", "marker_save", "marker_house", "marker_player"}))
        << "opened again without the car";
}

// Runs on the game's own world instead of a scene written for the test, so it checks the data as
// much as the code.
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
        // A marker sits on a child of the thing it marks, so it is counted under the parent's
        // name; one without a parent counts under its own.
        ++marked[owner ? owner->gameObject().name : m->gameObject().name];
    }
    int savePoints = 0;
    // Adds one for a save point whose object's name was met above, so a save point without a
    // marker leaves the sum short of 4.
    for (SavePoint* s : FindObjectsOfType<SavePoint>()) savePoints += marked.count(s->gameObject().name) ? 1 : 0;
    EXPECT_EQ(savePoints, 4);
    // A name that was never met is created here with 0, so a missing marker shows up as 0 against
    // 1, and a doubled one as 2.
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
    // The two masks must share no layer, or the map's sprites would also turn up in the normal
    // view.
    EXPECT_EQ(CameraComponent::main()->cullingMask & camera->cullingMask, 0) << "the main camera sees no map layer";
    // The four corners of the 2000 by 2000 m world at height 30, and its middle at 110, where the
    // ground is nearer to the camera.
    for (Vec3 corner :
         {Vec3(0, 30, 0), Vec3(2000, 30, 0), Vec3(0, 30, 2000), Vec3(2000, 30, 2000), Vec3(1000, 110, 1000)}) {
        const Vec3 p = camera->WorldToScreenPoint(corner);
        // The z of a screen point is its distance in front of the camera, so it must lie between
        // the clip planes to be drawn.
        EXPECT_GT(p.z, camera->nearClipPlane) << corner.x << ", " << corner.z;
        EXPECT_LT(p.z, camera->farClipPlane) << corner.x << ", " << corner.z;
        EXPECT_GE(p.x, 0) << corner.x << ", " << corner.z;
        EXPECT_LE(p.x, camera->pixelWidth()) << corner.x << ", " << corner.z;
        // Half a pixel of overlap is allowed at the bottom and the top; to the sides there is
        // none.
        EXPECT_GE(p.y, -0.5f) << corner.x << ", " << corner.z;
        EXPECT_LE(p.y, camera->pixelHeight() + 0.5f) << corner.x << ", " << corner.z;
    }
    int pictures = 0;
    for (const Ref<GameObject>& p : WorldContext::Get<WorldMap>()->Pictures()) pictures += p && p->ActiveInHierarchy();
    EXPECT_EQ(pictures, 7) << "a picture for each marker: the player, the car, the house, four save points";
    ASSERT_FALSE(WorldContext::Get<WorldMap>()->Pictures().empty());
    // The last of the seven, so the player is drawn over the others.
    EXPECT_EQ(WorldContext::Get<WorldMap>()->Pictures()[6]->GetComponent<UiImage>()->sprite, "marker_player");
    for (MapMarker* m : FindObjectsOfType<MapMarker>()) {
        EXPECT_TRUE(m->mapSprite->ActiveInHierarchy());
        // A layer is a bit number in the mask: a sprite on layer 3, for instance, is drawn only if
        // the bit worth 8 is set.
        EXPECT_TRUE(camera->cullingMask & (1 << m->mapSprite->layer)) << "the map camera draws the sprites";
    }
}
