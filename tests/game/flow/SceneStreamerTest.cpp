// Streaming world pieces: the markers' distance band, the streamer's sets through loads, failed
// loads, unloads, the current-scene sequence and leaving the world, and its log lines.
#include "AssetDir.h"
#include "GameFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/flow/SceneStreamer.h"
#include "game/flow/SceneStreamerObject.h"
#include "game/player/FpsController.h"

#include <string>
#include <vector>

namespace {
// Takes the names an event sends it.
class NameSink : public Behaviour {
public:
    // Calls are kept in order and never merged, so a test can compare the whole list and notice a
    // repeated or misplaced call.
    std::vector<std::string> got;
    void Got(const std::string& name) { got.push_back(name); }
    // Scene data reaches Got through this registered name: an event entry with "op": "Got" finds
    // it here, so the two strings must stay equal.
    static void Describe(TypeInfo<NameSink>& t) { t.Op("Got", &NameSink::Got); }
};

// A piece: its root named as its scene, with a child.
std::string Piece(const std::string& name)
{
    // The id "r" exists only so that the child's "@r" can point at its parent. The root carries
    // the scene's own name, which lets the tests count copies of a piece by counting objects of
    // that name.
    return R"({"objects": [{"id": "r", "name": ")" + name + R"("}, {"name": "Tree", "parent": "@r"}]})";
}

// A world with one marker at the origin for piece_a and, when placed, piece_a's root in it already.
std::string World(bool placed)
{
    // The objects array is left open here and closed by the return, so the placed root can be
    // appended as a second element with its leading comma.
    std::string s = R"({"objects": [
        {"name": "Marker", "components": [{"type": "SceneStreamerObject", "fields": {"cScene": "piece_a"}}]})";
    if (placed) s += R"(, {"name": "piece_a"})";
    return s + "]}";
}

// Keeps the lines in the order they were logged and drops everything without the streamer's
// prefix, so other engine output can't upset an exact comparison of the list.
std::vector<std::string> StreamerLines(const LogCapture& log)
{
    std::vector<std::string> out;
    for (auto& [level, line] : log.Lines())
        if (line.starts_with("Scene Streamer: ")) out.push_back(line);
    return out;
}

class SceneStreamerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        MF_REGISTER(NameSink);
        for (const char* name : {"piece_a", "piece_b"})
            assets.Write(std::string("scenes/") + name + ".json", Piece(name));
        assets.Write("scenes/World.json", World(false));
        assets.Write("scenes/PlacedWorld.json", World(true));
        assets.Write("scenes/Menu.json", R"({"objects": [{"name": "Menu"}]})");
    }

    // The player rides from scene to scene, its controller idle: only its position matters here.
    void AddPlayer()
    {
        // Loading a world replaces the scenes before it, so without DontDestroyOnLoad a player
        // made before LoadWorld would go with the old scene.
        player = GameObject::Create("Player");
        DontDestroyOnLoad(*player);
        player->AddComponent<FpsController>()->SetEnabled(false);
    }
    void PlayerAt(float x) { player->transform().SetPosition(Vec3(x, 0, 0)); }
    // Turns seconds into 0.02 s frames. The added 0.5 rounds to the nearest count, since a
    // quotient such as 0.2 / 0.02 may land just under 10 and would be cut to 9; 1.5 s gives 75
    // frames.
    void Seconds(double s) { Frames(int(s / 0.02 + 0.5)); }
    // Calling this is enough to make the streamer when no scene has placed one, so a test that
    // wants a placed streamer must load its scene before the first call.
    static SceneStreamer& Streamer() { return *SceneStreamer::instance(); }
    // Counts every object of the name, not only top-level ones, which is why it also works for the
    // child "Tree". A result of 2 means the piece was loaded twice.
    static size_t Roots(const std::string& name) { return GameObject::FindAll(name).size(); }
    static SceneStreamerObject* Marker() { return GameObject::Find("Marker")->GetComponent<SceneStreamerObject>(); }
    // Loads the world now; the marker's first frame comes with the next one and its first check 1 s later.
    static void LoadWorld(const char* name = "World") { ASSERT_TRUE(SceneManager::LoadScene(name)); }

    AssetDir assets;
    GameObject* player = nullptr;
};
}  // namespace

// The steps run in order on one marker and each starts from the state the last one left. That is
// how the band is tested: at 120 the piece is in when the player came from 99, and out when the
// player came from 151.
TEST_F(SceneStreamerTest, AMarkerLoadsNearerThan100AndUnloadsFartherThan150WithTheBandBetweenLeftAlone)
{
    AddPlayer();
    // The player is put far away before the world loads, so the first check already finds it out
    // of range and the piece starts out unloaded.
    PlayerAt(200);
    LoadWorld();
    Seconds(1.5);  // the first check, with the player far
    struct Step {
        float at;
        bool driving;  // the player's object inactive, riding in the car
        bool in;
    };
    // The exact limits are listed beside their neighbours because both comparisons are strict: 100
    // does not load and 99 does, 150 does not unload and 151 does. The last two steps repeat both
    // changes with the player's object inactive, so its position must count even then.
    const Step steps[] = {{100, false, false}, {99, false, true},   {120, false, true},
                          {150, false, true},  {151, false, false}, {120, false, false},
                          {99, false, true},   {151, true, false},  {99, true, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "player at " << s.at << (s.driving ? " driving" : ""));
        player->SetActive(!s.driving);
        PlayerAt(s.at);
        // One second takes in a marker check and leaves the load or unload it starts enough frames
        // to finish.
        Seconds(1);
        // The world, the streamer's set and the marker's own answer are compared separately,
        // because each could be wrong while the others agree.
        EXPECT_EQ(Roots("piece_a"), s.in ? 1u : 0u);
        EXPECT_EQ(Streamer().IsLoaded("piece_a"), s.in);
        EXPECT_EQ(Marker()->SceneLoaded(), s.in);
    }
}

TEST_F(SceneStreamerTest, WithoutAPlayerTheMarkersCheckNothing)
{
    LoadWorld();
    Seconds(3);
    EXPECT_EQ(Roots("piece_a"), 0u);
    // Both sets are checked, since a load that had been started but not finished would show only
    // in Loading.
    EXPECT_TRUE(Streamer().Loaded().empty());
    EXPECT_TRUE(Streamer().Loading().empty());
}

TEST_F(SceneStreamerTest, LoadingALoadedPieceOnlyCallsTheHandlerAndLoadingOneUnderWayLoadsItAgain)
{
    LogCapture log;
    int raised = 0;
    Streamer().onLoading.AddListener([&](const std::string& name, const std::shared_ptr<AsyncOperation>& op) {
        EXPECT_EQ(op->sceneName, name);
        ++raised;
    });
    Streamer().Load("piece_a");
    Streamer().Load("piece_a");  // still under way: a second load
    // Two loads are under way but the set holds names, so the piece appears once. The two copies
    // show up only in the object count below.
    EXPECT_EQ(Streamer().Loading(), std::set<std::string>{"piece_a"});
    Seconds(0.2);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(Roots("piece_a"), 2u);
    EXPECT_EQ(Streamer().Loaded(), std::set<std::string>{"piece_a"});
    EXPECT_TRUE(Streamer().Loading().empty());

    std::vector<std::pair<std::string, int>> handled;
    // The piece is in by now, so the handler runs inside this call with the distance passed
    // through unchanged. The next line therefore checks it without running a frame, and the counts
    // after it show that no third load began.
    Streamer().Load(
        "piece_a", [&](const std::string& name, int distance) { handled.emplace_back(name, distance); }, 7);
    EXPECT_EQ(handled, (std::vector<std::pair<std::string, int>>{{"piece_a", 7}})) << "at once";
    Seconds(0.2);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(Roots("piece_a"), 2u);
    EXPECT_EQ(log.Count("Scene Streamer: Loading piece_a"), 2);
}

TEST_F(SceneStreamerTest, TheEventsTellListenersAndDataCallsThePiecesName)
{
    // The onLoading entry gives a fixed "arg", so the sink receives "loading". The onLoaded entry
    // gives none, so it receives the name the event was raised with, here piece_b.
    assets.Write("scenes/Streaming.json", R"({"objects": [
        {"id": "sink", "name": "Sink", "components": [{"type": "NameSink"}]},
        {"name": "Streamer", "components": [{"type": "SceneStreamer", "fields": {"maxLoadWaitTime": 3,
            "onLoaded": [{"target": "@sink", "op": "Got"}], "onLoading": [{"target": "@sink", "op": "Got", "arg": "loading"}]}}]}]})");
    // This must come before anything asks for the instance, or a streamer made on demand would
    // already hold that place.
    ASSERT_TRUE(SceneManager::LoadScene("Streaming", LoadSceneMode::Additive));
    SceneStreamer* placed = GameObject::Find("Streamer")->GetComponent<SceneStreamer>();
    EXPECT_EQ(SceneStreamer::instance(), placed) << "a streamer placed in a scene is the singleton";
    EXPECT_EQ(placed->maxLoadWaitTime, 3);
    std::vector<std::string> heard;
    placed->onLoaded.AddListener([&](const std::string& name) { heard.push_back(name); });
    SceneStreamer::LoadScene("piece_b");
    Seconds(0.2);
    EXPECT_EQ(heard, std::vector<std::string>{"piece_b"});
    EXPECT_EQ(GameObject::Find("Sink")->GetComponent<NameSink>()->got,
              (std::vector<std::string>{"loading", "piece_b"}));
}

TEST_F(SceneStreamerTest, SettingTheCurrentSceneLoadsItThenUnloadsEveryLoadedPieceAndOnlyOncePerName)
{
    // A second piece is loaded first so the sequence has more to unload than the scene it loads
    // itself. The log capture starts after it, which keeps this load out of the counts.
    Streamer().Load("piece_b");
    Seconds(0.2);
    LogCapture log;
    // The name changes inside the call, while loading and unloading take the following frames.
    // Even the new current piece is unloaded at the end, so both sets finish empty.
    Streamer().SetCurrent("piece_a");
    EXPECT_EQ(Streamer().CurrentSceneName(), "piece_a");
    Seconds(0.5);
    EXPECT_TRUE(Streamer().Loaded().empty());
    EXPECT_TRUE(Streamer().Loading().empty());
    EXPECT_EQ(Roots("piece_a"), 0u);
    EXPECT_EQ(Roots("piece_b"), 0u);
    EXPECT_EQ(log.Count("Scene Streamer: Setting current scene to piece_a."), 1);
    EXPECT_EQ(log.Count("Timed out"), 0);

    for (const char* again : {"piece_a", ""}) {  // the same name (its piece unloaded since), or none
        SCOPED_TRACE(again);
        // The capture still runs, so the counts staying at 1 show that neither call started a
        // sequence. The empty name also leaves the current name as it was.
        Streamer().SetCurrent(again);
        Seconds(0.5);
        EXPECT_EQ(log.Count("Scene Streamer: Setting current scene"), 1);
        EXPECT_EQ(log.Count("Scene Streamer: Loading piece_a"), 1);
        EXPECT_TRUE(Streamer().Loaded().empty());
        EXPECT_EQ(Streamer().CurrentSceneName(), "piece_a");
    }
}

TEST_F(SceneStreamerTest, TheTimedOutWarningsComeOncePerWaitAndOnlyInDebugBuilds)
{
    LogCapture log;
    // At 0.02 s a frame, a wait of 0.01 s is over after a single frame, before the piece can be
    // in.
    Streamer().maxLoadWaitTime = 0.01f;  // less than the frame the load needs
    Streamer().SetCurrent("piece_a");
    Seconds(0.5);
    const int expected = SceneStreamer::kDebugBuild ? 1 : 0;
    EXPECT_EQ(log.Count("Scene Streamer: Timed out waiting to load piece_a."), expected);
    EXPECT_EQ(log.Count("Scene Streamer: Timed out waiting to load neighbors of piece_a."), expected);
    // The total rules out repeated or additional warnings: two in a debug build, one for each
    // wait, and none otherwise.
    EXPECT_EQ(log.Count("Timed out"), 2 * expected);
    // The sequence went on before the piece was in: nothing was unloaded, and the piece stays.
    EXPECT_EQ(Streamer().Loaded(), std::set<std::string>{"piece_a"});
    EXPECT_EQ(Roots("piece_a"), 1u);
}

TEST_F(SceneStreamerTest, TwoUsesOfTheInstanceMakeOnePersistentSceneLoader)
{
    SceneStreamer* first = SceneStreamer::instance();
    SceneStreamer* second = SceneStreamer::instance();
    EXPECT_EQ(first, second);
    ASSERT_EQ(Roots("Scene Loader"), 1u);
    // Living in the persistent scene is what lets the streamer outlast the world load below, where
    // the same pointer must come back.
    EXPECT_EQ(GameObject::Find("Scene Loader")->GetScene(), Engine::PersistentScene());
    LoadWorld();
    EXPECT_EQ(SceneStreamer::instance(), first);
    EXPECT_EQ(Roots("Scene Loader"), 1u);
}

TEST_F(SceneStreamerTest, UnloadingAPieceWhoseRootIsGoneOnlyForgetsIt)
{
    Streamer().Load("piece_a");
    Seconds(0.2);
    Engine::Destroy(GameObject::Find("piece_a"));
    Frames(1);
    // Counted after the root is destroyed but before the unload, so the piece's rootless scene is
    // included. An equal count afterwards shows that Unload dropped the name and left the scenes
    // alone.
    const size_t scenes = Engine::Scenes().size();
    Streamer().Unload("piece_a");
    Streamer().Unload("never_loaded");
    Frames(1);
    EXPECT_TRUE(Streamer().Loaded().empty());
    EXPECT_EQ(Engine::Scenes().size(), scenes);
}

TEST_F(SceneStreamerTest, UnloadingAPieceRemovesItsSceneWithItsRoot)
{
    Streamer().Load("piece_a");
    Seconds(0.2);
    ASSERT_TRUE(SceneManager::IsLoaded("piece_a"));
    Streamer().Unload("piece_a");
    Frames(1);
    EXPECT_FALSE(SceneManager::IsLoaded("piece_a"));
    EXPECT_EQ(Roots("piece_a"), 0u);
    EXPECT_EQ(Roots("Tree"), 0u);
}

TEST_F(SceneStreamerTest, LeavingTheWorldForgetsItsPiecesCancelsTheirLoadsAndComingBackLoadsThemAgain)
{
    AddPlayer();
    PlayerAt(50);
    LoadWorld();
    Seconds(1.5);
    ASSERT_EQ(Roots("piece_a"), 1u);
    LogCapture log;
    auto menu = SceneManager::LoadSceneAsync("Menu");
    // The menu's load was started first, so this one is still unfinished when the menu takes over.
    // It ends as a failed load with one log line, and its name leaves the Loading set.
    Streamer().Load("piece_b");  // under way when the menu replaces the world
    Seconds(0.2);
    ASSERT_TRUE(menu->isDone);
    EXPECT_EQ(SceneManager::LoadedSceneNames(), std::vector<std::string>{"Menu"});
    EXPECT_EQ(Roots("piece_a"), 0u);
    EXPECT_EQ(Roots("piece_b"), 0u);
    EXPECT_TRUE(Streamer().Loaded().empty());
    EXPECT_TRUE(Streamer().Loading().empty());
    EXPECT_EQ(log.Count("Scene Streamer: Failed to load piece_b"), 1);

    // The player survived the change and still stands at 50, so the new marker asks for piece_a
    // again. This works only if the streamer forgot the piece, because Load on a name still in the
    // loaded set brings nothing in.
    LoadWorld();
    Seconds(1.5);
    EXPECT_EQ(Roots("piece_a"), 1u);
    EXPECT_EQ(Streamer().Loaded(), std::set<std::string>{"piece_a"});
}

TEST_F(SceneStreamerTest, AFailedLoadLeavesTheSetsEmptyWithOneErrorAndRaisesNothing)
{
    int loaded = 0;
    Streamer().onLoaded.AddListener([&](const std::string&) { ++loaded; });
    struct Case {
        const char* what;
        const char* name;
        bool unloadAtOnce;
    } cases[] = {{"no such scene", "piece_nowhere", false}, {"unloaded while loading", "piece_a", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case keeps the error count at exactly one. The loaded counter
        // is shared instead, since it must stay 0 through both cases.
        LogCapture log;
        Streamer().Load(c.name);
        if (c.unloadAtOnce) SceneManager::UnloadScene(c.name);
        Seconds(0.2);
        EXPECT_TRUE(Streamer().Loaded().empty());
        EXPECT_TRUE(Streamer().Loading().empty());
        EXPECT_EQ(Roots(c.name), 0u);
        EXPECT_EQ(log.Count("Scene Streamer: Failed to load " + std::string(c.name) + ": "), 1);
        EXPECT_EQ(loaded, 0);
    }
}

TEST_F(SceneStreamerTest, OneOfTwoLoadsOfAPieceFailingLeavesItLoadingUntilTheOtherIsIn)
{
    std::vector<std::shared_ptr<AsyncOperation>> ops;
    Streamer().onLoading.AddListener(
        [&](const std::string&, const std::shared_ptr<AsyncOperation>& op) { ops.push_back(op); });
    Streamer().Load("piece_a");
    Streamer().Load("piece_a");
    ASSERT_EQ(ops.size(), 2u);
    // Unloads through the operation's scene, not by name, because both loads share the name and
    // only the first may fail.
    SceneManager::UnloadScene(ops[0]->scene);
    Frames(1);
    EXPECT_TRUE(ops[0]->isDone);
    EXPECT_FALSE(ops[1]->isDone);
    // The name must stay while any load of it is unfinished. Removing it on the first failure
    // would make the piece look idle although its second copy is still on the way.
    EXPECT_EQ(Streamer().Loading(), std::set<std::string>{"piece_a"});
    Seconds(0.2);
    EXPECT_TRUE(Streamer().Loading().empty());
    EXPECT_EQ(Streamer().Loaded(), std::set<std::string>{"piece_a"});
    EXPECT_EQ(Roots("piece_a"), 1u);
}

TEST_F(SceneStreamerTest, APiecePlacedWithTheWorldCountsAsLoadedAndUnloadsPast150)
{
    AddPlayer();
    // 120 lies inside the band, where the marker neither loads nor unloads, so the piece can count
    // as loaded only because its root is already there.
    PlayerAt(120);
    LoadWorld("PlacedWorld");
    LogCapture log;
    Seconds(1.5);
    EXPECT_TRUE(Streamer().IsLoaded("piece_a"));
    EXPECT_TRUE(Marker()->SceneLoaded());
    PlayerAt(99);
    Seconds(1);
    EXPECT_EQ(Roots("piece_a"), 1u) << "not loaded a second time";
    PlayerAt(151);
    Seconds(1);
    EXPECT_EQ(Roots("piece_a"), 0u);
    EXPECT_FALSE(Streamer().IsLoaded("piece_a"));
    EXPECT_TRUE(SceneManager::IsLoaded("PlacedWorld")) << "the world stays";
    PlayerAt(99);
    Seconds(1);
    EXPECT_EQ(Roots("piece_a"), 1u);
    // Only the last return to 99 logs a load. A second line would mean the placed root had been
    // missed on an earlier check.
    EXPECT_EQ(log.Count("Scene Streamer: Loading piece_a"), 1);
}

TEST_F(SceneStreamerTest, TheLogLinesReadAsTheStreamerWritesThem)
{
    LogCapture log;
    Streamer().Load("piece_a");
    Seconds(0.2);
    // Unloaded before the current scene is set, so the sequence finds only piece_b to unload and
    // the list below has one unloading line for each piece.
    Streamer().Unload("piece_a");
    Streamer().SetCurrent("piece_b");
    Seconds(0.5);
    // The whole list is compared, so an additional warning or error from the streamer fails the
    // test too, as does a changed full stop.
    EXPECT_EQ(StreamerLines(log), (std::vector<std::string>{
                                      "Scene Streamer: Loading piece_a",
                                      "Scene Streamer: Unloading scene piece_a",
                                      "Scene Streamer: Setting current scene to piece_b.",
                                      "Scene Streamer: Loading piece_b",
                                      "Scene Streamer: Unloading scene piece_b",
                                  }));
}
