// Streaming world pieces: the markers' distance band, the streamer's sets through loads, failed
// loads, unloads, the current-scene sequence and leaving the world, and its log lines.
#include "AssetDir.h"
#include "GameFixture.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/WorldContext.h"
#include "game/flow/SceneStreamer.h"
#include "game/flow/SceneStreamerObject.h"
#include "game/player/FpsController.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// Takes the names an event sends it.
class NameSink : public Behaviour {
public:
    // Names in the order they arrived, so a test can check the order of events as well as their
    // content.
    std::vector<std::string> got;
    void Got(const std::string& name) { got.push_back(name); }
    // Makes Got callable by name from scene data, where an event entry says "op": "Got".
    static void Describe(TypeInfo<NameSink>& t) { t.Op("Got", &NameSink::Got); }
};

// A piece: its root named as its scene, with a child.
std::string Piece(const std::string& name)
{
    // The root carries the scene's name because the tests count a piece by looking up objects of
    // that name. The child shows whether what hangs below the root comes and goes with it.
    return R"({"objects": [{"id": "r", "name": ")" + name + R"("}, {"name": "Tree", "parent": "@r"}]})";
}

// A world with one marker at the origin for piece_a and, when placed, piece_a's root in it already.
std::string World(bool placed)
{
    // The object list is left open here and closed at the return, so that the placed root can be
    // appended in between. The marker has no position and so stands at the origin.
    std::string s = R"({"objects": [
        {"name": "Marker", "components": [{"type": "SceneStreamerObject", "fields": {"cScene": "piece_a"}}]})";
    if (placed) s += R"(, {"name": "piece_a"})";
    return s + "]}";
}

std::vector<std::string> StreamerLines(const LogCapture& log)
{
    // Keeps the order of logging and drops the lines of other parts of the engine, so a whole
    // sequence can be compared at once.
    std::vector<std::string> out;
    for (auto& [level, line] : log.Lines())
        if (line.starts_with("Scene Streamer: ")) out.push_back(line);
    return out;
}

// The pieces and worlds are small scene files written afresh for each test. Some tests call the
// streamer directly; others move the player along x and let the marker at the origin make the
// requests.
class SceneStreamerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The type must be registered before a scene that names NameSink is loaded.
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
        // The player is kept across loads because loading a world replaces the scenes before it;
        // the tests go on using this pointer afterwards.
        player = GameObject::Create("Player");
        DontDestroyOnLoad(*player);
        player->AddComponent<FpsController>()->SetEnabled(false);
    }
    // With the marker at the origin, x is also the distance the marker measures: 99 here means 99
    // units away.
    void PlayerAt(float x) { player->transform().SetPosition(Vec3(x, 0, 0)); }
    // Turns seconds into frames of 0.02 s. Adding 0.5 rounds to the nearest frame, so 0.2 s gives
    // 10 frames even if the division comes out just below 10.
    void Seconds(double s) { Frames(int(s / 0.02 + 0.5)); }
    // Asks for the instance on each use rather than keeping it, since a streamer placed in a scene
    // can become the singleton during a test.
    static SceneStreamer& Streamer() { return *SceneStreamer::instance(); }
    // Counts objects by name at any depth, so it serves for the child Tree as well as for roots.
    static size_t Roots(const std::string& name) { return GameObject::FindAll(name).size(); }
    // Needs a loaded world with a marker in it: the result of the search is used without a null
    // check.
    static SceneStreamerObject* Marker() { return GameObject::Find("Marker")->GetComponent<SceneStreamerObject>(); }
    // Loads the world now; the marker's first frame comes with the next one and its first check 1 s later.
    static void LoadWorld(const char* name = "World") { ASSERT_TRUE(SceneManager::LoadScene(name)); }

    AssetDir assets;
    GameObject* player = nullptr;
};
}  // namespace

TEST_F(SceneStreamerTest, AMarkerLoadsNearerThan100AndUnloadsFartherThan150WithTheBandBetweenLeftAlone)
{
    // The player starts at 200, outside both limits, so the first check leaves the piece out and
    // the steps begin from a known state.
    AddPlayer();
    PlayerAt(200);
    LoadWorld();
    Seconds(1.5);  // the first check, with the player far
    struct Step {
        float at;
        bool driving;  // the player's object inactive, riding in the car
        bool in;
    };
    // Each step starts from the state the one before it left. At 120 the piece stays in after 99
    // but stays out after 151, which is the band at work. The limits themselves change nothing:
    // 100 does not load and 150 does not unload.
    const Step steps[] = {{100, false, false}, {99, false, true},   {120, false, true},
                          {150, false, true},  {151, false, false}, {120, false, false},
                          {99, false, true},   {151, true, false},  {99, true, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "player at " << s.at << (s.driving ? " driving" : ""));
        // An inactive player object still has a position, and the markers must go on measuring to
        // it while the player drives.
        player->SetActive(!s.driving);
        PlayerAt(s.at);
        // A marker checks once a second, so one second gives it a check at the new position.
        Seconds(1);
        // Three views have to agree: the objects in the world, the streamer's set and the marker's
        // own flag.
        EXPECT_EQ(Roots("piece_a"), s.in ? 1u : 0u);
        EXPECT_EQ(Streamer().IsLoaded("piece_a"), s.in);
        EXPECT_EQ(Marker()->SceneLoaded(), s.in);
    }
}

// Markers made in one frame do not all check in one frame: their first checks, and so every later
// one, spread over the frames of a second, each marker still checking once a second.
TEST_F(SceneStreamerTest, MarkersMadeTogetherCheckInFramesOfTheirOwn)
{
    AddPlayer();
    PlayerAt(0);
    std::string world = R"({"objects": [)";
    // Each marker asks for a piece of its own, piece_0 to piece_99, so no request joins another.
    // There are no scene files for these names; the test counts only the lines logged for the
    // requests.
    for (int i = 0; i < 100; ++i)
        world += (i ? ", " : "") +
                 std::string(R"({"name": "Marker", "components": [{"type": "SceneStreamerObject", )") +
                 R"("fields": {"cScene": "piece_)" + std::to_string(i) + R"("}}]})";
    assets.Write("scenes/Crowd.json", world + "]}");
    LogCapture log;
    LoadWorld("Crowd");
    size_t seen = 0, most = 0;
    for (int frame = 0; frame < 60; ++frame) {  // 1.2 s: every first check
        Frames(1);
        size_t asked = 0;
        // The whole log is counted again after each frame, so asked is a running total. The
        // requests of this frame are the difference: 6 now after 4 before makes 2.
        for (const std::string& line : StreamerLines(log)) asked += line.starts_with("Scene Streamer: Loading ");
        most = std::max(most, asked - seen);
        seen = asked;
    }
    EXPECT_EQ(seen, 100u) << "each marker asked once";
    // A second has 50 frames, so 100 markers spread evenly would make 2 requests a frame. The
    // limit of 4 leaves room for some unevenness but not for a crowd.
    EXPECT_LE(most, 4u) << "at most a few in any one frame";
}

TEST_F(SceneStreamerTest, WithoutAPlayerTheMarkersCheckNothing)
{
    LoadWorld();
    // Three seconds cover the first check and later ones, so a marker that needs a player only at
    // the start would show up too.
    Seconds(3);
    EXPECT_EQ(Roots("piece_a"), 0u);
    EXPECT_TRUE(Streamer().Loaded().empty());
    EXPECT_TRUE(Streamer().Loading().empty());
}

TEST_F(SceneStreamerTest, LoadingALoadedPieceOnlyCallsTheHandlerAndLoadingOneUnderWayJoinsThatLoad)
{
    LogCapture log;
    int raised = 0;
    // Raised once for each load that really starts, not for each request, so the counter tells
    // joined requests from new loads.
    Streamer().onLoading.AddListener([&](const std::string& name, const std::shared_ptr<AsyncOperation>& op) {
        EXPECT_EQ(op->sceneName, name);
        ++raised;
    });
    std::vector<std::pair<std::string, int>> handled;
    auto handler = [&](const std::string& name, int distance) { handled.emplace_back(name, distance); };
    // The number is handed back to the handler unchanged, so 1 and 2 show which request was
    // answered. The third request has no handler and must still join the load.
    Streamer().Load("piece_a", handler, 1);
    Streamer().Load("piece_a", handler, 2);  // still under way: it joins the load
    Streamer().Load("piece_a");
    EXPECT_EQ(Streamer().Loading(), std::set<std::string>{"piece_a"});
    // A piece that is not in yet is never reported from inside the call to Load; the handlers wait
    // for the frames that finish it.
    EXPECT_TRUE(handled.empty());
    Seconds(0.2);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Roots("piece_a"), 1u) << "one load, one root";
    EXPECT_EQ(Streamer().Loaded(), std::set<std::string>{"piece_a"});
    EXPECT_TRUE(Streamer().Loading().empty());
    EXPECT_EQ(handled, (std::vector<std::pair<std::string, int>>{{"piece_a", 1}, {"piece_a", 2}})) << "both told";

    handled.clear();
    // For a piece already in, the handler runs inside Load, before any frame passes. A caller has
    // to be ready for that before Load returns.
    Streamer().Load("piece_a", handler, 7);
    EXPECT_EQ(handled, (std::vector<std::pair<std::string, int>>{{"piece_a", 7}})) << "at once";
    Seconds(0.2);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Roots("piece_a"), 1u);
    EXPECT_EQ(log.Count("Scene Streamer: Loading piece_a"), 1);
    Streamer().Unload("piece_a");
    // One frame is run because the effect of an unload is checked only after the engine has had a
    // frame to carry it out.
    Frames(1);
    EXPECT_EQ(Roots("piece_a"), 0u) << "one unload takes the one piece";
    EXPECT_EQ(Engine::FindScene("piece_a"), nullptr);
}

// Unloaded while it still loads, at once or with its objects made and asleep: the load is called
// off quietly, and nothing of the piece is ever in, listed or told of.
TEST_F(SceneStreamerTest, UnloadingAPieceStillLoadingLeavesNothingOfIt)
{
    // Counted over both passes, so a piece reported late from the first pass would still fail the
    // check in the second.
    int loaded = 0;
    Streamer().onLoaded.AddListener([&](const std::string&) { ++loaded; });
    // With 0 frames the load is called off in the frame that asked for it; with 1 it has already
    // been through a frame.
    for (int frames : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "unloaded after " << frames << " frames");
        LogCapture log;
        bool handled = false;
        std::shared_ptr<AsyncOperation> op;
        // The event is the way to get hold of the operation, whose state is checked directly
        // below.
        auto listen = Streamer().onLoading.AddListener(
            [&](const std::string&, const std::shared_ptr<AsyncOperation>& o) { op = o; });
        Streamer().Load(
            "piece_a", [&](const std::string&, int) { handled = true; }, 0);
        Frames(frames);
        // Makes sure the load is still under way. If it were done, the unload would be an ordinary
        // one and the test would prove nothing about calling off.
        ASSERT_TRUE(op && !op->isDone);
        Streamer().Unload("piece_a");
        EXPECT_TRUE(op->isDone) << "cancelled now";
        EXPECT_TRUE(Streamer().Loading().empty());
        // A full second gives a load that was not really called off time to finish and show
        // itself.
        Seconds(1);
        EXPECT_EQ(Engine::FindScene("piece_a"), nullptr);
        EXPECT_EQ(Roots("piece_a"), 0u);
        EXPECT_EQ(Roots("Tree"), 0u);
        EXPECT_TRUE(Streamer().Loaded().empty());
        EXPECT_TRUE(Streamer().Loading().empty());
        EXPECT_FALSE(handled);
        EXPECT_EQ(loaded, 0);
        EXPECT_EQ(log.Count("Failed"), 0) << "called off, not failed";
        // The listener refers to op, which ends with this pass, so it has to be removed before the
        // next pass raises the event again.
        Streamer().onLoading.RemoveListener(listen);
    }
}

// Requests as the markers make them, interleaved over frames in real time (the parses run on the
// worker while frames go by): at no frame is a piece in twice, and once the loads settle exactly the
// pieces last asked for are in, listed and stay so.
TEST_F(SceneStreamerTest, LoadsAndUnloadsInterleavedOverFramesEndWithThePiecesLastAskedFor)
{
    // Frames no longer wait for the parse, so the steps below meet the loads at varying stages.
    SceneManager::waitForParse = false;
    // The last request for each piece decides the outcome. In "La Lb W Ua F Ua Lb Ub La" the last
    // word on b is Ub and on a is La, so only piece_a is in.
    struct Case {
        const char* steps;  // La / Ua: load / unload piece_a (b: piece_b); F: a frame; W: until nothing loads
        std::set<std::string> in;
    } cases[] = {
        {"La La Ua La", {"piece_a"}},
        {"La Lb F La Ua F F Lb", {"piece_b"}},
        {"La F Ua F La F Ua", {}},
        {"La W Ua La F La", {"piece_a"}},
        {"La Lb W Ua F Ua Lb Ub La", {"piece_a"}},
        {"La F F F Ua Lb F Ub Lb W La Ua", {"piece_b"}},
        {"La F Lb F Ua F La F Ub F Lb", {"piece_a", "piece_b"}},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        auto scenesOf = [](const std::string& name) {
            // Scenes are counted as well as roots, because a scene can be listed while it holds no
            // root.
            return std::ranges::count_if(Engine::Scenes(), [&](Scene* s) { return s->name == name; });
        };
        // The checks run after each frame and not just at the end, so a piece that is in twice for
        // a moment is caught.
        auto frame = [&] {
            Engine::Frame(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the worker parses meanwhile
            for (const char* name : {"piece_a", "piece_b"}) {
                EXPECT_LE(Roots(name), 1u) << name;
                EXPECT_LE(scenesOf(name), 1) << name;
            }
        };
        // The limit of 2000 frames makes a load that never ends a failure instead of a hang. The
        // ASSERT leaves only this lambda, so the case goes on after it fails.
        auto settle = [&] {
            for (int i = 0; i < 2000 && !Streamer().Loading().empty(); ++i) frame();
            ASSERT_TRUE(Streamer().Loading().empty());
        };
        std::istringstream steps(c.steps);
        for (std::string step; steps >> step;) {
            // A step of two letters carries the piece in its second: "Lb" gives piece_b. F and W
            // have one letter and no name.
            const std::string name = step.size() == 2 ? std::string("piece_") + step[1] : "";
            if (step[0] == 'L') Streamer().Load(name);
            else if (step[0] == 'U') Streamer().Unload(name);
            else if (step == "F") frame();
            else settle();
        }
        // The steps may end with a load still under way, so the sets are compared only once
        // nothing is loading.
        settle();
        for (int i = 0; i < 20; ++i) frame();  // nothing called off wakes later
        EXPECT_EQ(Streamer().Loaded(), c.in);
        for (const char* name : {"piece_a", "piece_b"}) {
            const bool in = c.in.contains(name);
            EXPECT_EQ(Roots(name), in ? 1u : 0u) << name;
            EXPECT_EQ(scenesOf(name), in ? 1 : 0) << name;
            EXPECT_EQ(SceneManager::IsLoaded(name), in) << name;
        }
        // Clears both pieces for the next case; asking for the unload of a piece that is not in is
        // harmless.
        for (const char* name : {"piece_a", "piece_b"}) Streamer().Unload(name);
        Frames(1);
    }
    EXPECT_EQ(log.Count("Failed"), 0);
}

TEST_F(SceneStreamerTest, TheEventsTellListenersAndDataCallsThePiecesName)
{
    // The onLoaded entry has no argument, so the sink gets the piece's name. The onLoading entry
    // has a fixed one, which takes the place of the name, so the sink hears "loading" first and
    // then "piece_b".
    assets.Write("scenes/Streaming.json", R"({"objects": [
        {"id": "sink", "name": "Sink", "components": [{"type": "NameSink"}]},
        {"name": "Streamer", "components": [{"type": "SceneStreamer", "fields": {"maxLoadWaitTime": 3,
            "onLoaded": [{"target": "@sink", "op": "Got"}], "onLoading": [{"target": "@sink", "op": "Got", "arg": "loading"}]}}]}]})");
    ASSERT_TRUE(SceneManager::LoadScene("Streaming", LoadSceneMode::Additive));
    SceneStreamer* placed = GameObject::Find("Streamer")->GetComponent<SceneStreamer>();
    EXPECT_EQ(SceneStreamer::instance(), placed) << "a streamer placed in a scene is the singleton";
    EXPECT_EQ(placed->maxLoadWaitTime, 3);
    std::vector<std::string> heard;
    placed->onLoaded.AddListener([&](const std::string& name) { heard.push_back(name); });
    // The static call must reach the streamer placed in the scene, since the listeners above hang
    // on that one.
    SceneStreamer::LoadScene("piece_b");
    Seconds(0.2);
    EXPECT_EQ(heard, std::vector<std::string>{"piece_b"});
    EXPECT_EQ(GameObject::Find("Sink")->GetComponent<NameSink>()->got,
              (std::vector<std::string>{"loading", "piece_b"}));
}

TEST_F(SceneStreamerTest, SettingTheCurrentSceneLoadsItThenUnloadsEveryLoadedPieceAndOnlyOncePerName)
{
    // A piece already in before the change of scene, to show that the sequence clears older pieces
    // too and not just the new current one.
    Streamer().Load("piece_b");
    Seconds(0.2);
    LogCapture log;
    Streamer().SetCurrent("piece_a");
    EXPECT_EQ(Streamer().CurrentSceneName(), "piece_a");
    Seconds(0.5);
    // The current piece itself goes as well: the sequence loads it, waits, and then unloads all
    // that is loaded.
    EXPECT_TRUE(Streamer().Loaded().empty());
    EXPECT_TRUE(Streamer().Loading().empty());
    EXPECT_EQ(Roots("piece_a"), 0u);
    EXPECT_EQ(Roots("piece_b"), 0u);
    EXPECT_EQ(log.Count("Scene Streamer: Setting current scene to piece_a."), 1);
    EXPECT_EQ(log.Count("Timed out"), 0);

    // The log runs on from the first call, so counts that stay at 1 mean neither call started the
    // sequence again. The current name stays piece_a even after the empty name.
    for (const char* again : {"piece_a", ""}) {  // the same name (its piece unloaded since), or none
        SCOPED_TRACE(again);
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
    Streamer().maxLoadWaitTime = 0.01f;  // less than the frame the load needs
    Streamer().SetCurrent("piece_a");
    Seconds(0.5);
    // Each of the two waits, for the piece and for its neighbors, warns once in a debug build and
    // not at all otherwise, so the total is 2 or 0.
    const int expected = SceneStreamer::kDebugBuild ? 1 : 0;
    EXPECT_EQ(log.Count("Scene Streamer: Timed out waiting to load piece_a."), expected);
    EXPECT_EQ(log.Count("Scene Streamer: Timed out waiting to load neighbors of piece_a."), expected);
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
    EXPECT_EQ(WorldContext::Get<SceneStreamer>(), first) << "the world's streamer";
    ASSERT_EQ(Roots("Scene Loader"), 1u);
    // Living in the persistent scene is what lets the streamer survive the world load below.
    EXPECT_EQ(GameObject::Find("Scene Loader")->GetScene(), Engine::PersistentScene());
    LoadWorld();
    EXPECT_EQ(SceneStreamer::instance(), first);
    EXPECT_EQ(Roots("Scene Loader"), 1u);
}

// What is left of the piece goes (its scene, emptied); nothing else is touched.
TEST_F(SceneStreamerTest, UnloadingAPieceWhoseRootOrSceneIsGoneOnlyForgetsIt)
{
    struct Case {
        const char* what;
        bool sceneToo;  // the piece's scene unloaded by someone else, not only its root destroyed
    } cases[] = {{"root destroyed", false}, {"scene unloaded", true}};
    // A bystander that has to stay loaded through both cases.
    Streamer().Load("piece_b");
    Seconds(0.2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Streamer().Load("piece_a");
        Seconds(0.2);
        if (c.sceneToo) SceneManager::UnloadScene("piece_a");
        else Engine::Destroy(GameObject::Find("piece_a"));
        Frames(1);
        // The other scenes are noted just before the unload, and afterwards the engine's whole
        // list must equal them. So the emptied scene of piece_a has to go, and no other scene may
        // go with it or change places.
        std::vector<Scene*> others;
        for (Scene* s : Engine::Scenes())
            if (s->name != "piece_a") others.push_back(s);
        Streamer().Unload("piece_a");
        // A name the streamer has never seen must be ignored in the same way.
        Streamer().Unload("never_loaded");
        Frames(1);
        EXPECT_EQ(Streamer().Loaded(), std::set<std::string>{"piece_b"});
        EXPECT_EQ(Engine::Scenes(), others);
        EXPECT_EQ(Roots("piece_b"), 1u);
    }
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
    // The child has to go too, so the piece is gone as a whole and not just its root.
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
    // The menu is asked for before piece_b, so it replaces the world while piece_b is still
    // loading.
    auto menu = SceneManager::LoadSceneAsync("Menu");
    Streamer().Load("piece_b");  // under way when the menu replaces the world
    Seconds(0.2);
    ASSERT_TRUE(menu->isDone);
    EXPECT_EQ(SceneManager::LoadedSceneNames(), std::vector<std::string>{"Menu"});
    EXPECT_EQ(Roots("piece_a"), 0u);
    EXPECT_EQ(Roots("piece_b"), 0u);
    EXPECT_TRUE(Streamer().Loaded().empty());
    EXPECT_TRUE(Streamer().Loading().empty());
    // A load cut off by leaving the world is logged as failed, unlike one called off through the
    // streamer's own Unload, which is quiet.
    EXPECT_EQ(log.Count("Scene Streamer: Failed to load piece_b"), 1);

    LoadWorld();
    // The player was kept through both changes of scene and still stands at 50, within the loading
    // distance, so the new marker's first check asks for the piece again.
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
        LogCapture log;
        Streamer().Load(c.name);
        // Unloading through the scene manager goes past the streamer, which therefore sees a
        // failed load and logs it. Its own Unload would have called the load off without a word.
        if (c.unloadAtOnce) SceneManager::UnloadScene(c.name);
        Seconds(0.2);
        EXPECT_TRUE(Streamer().Loaded().empty());
        EXPECT_TRUE(Streamer().Loading().empty());
        EXPECT_EQ(Roots(c.name), 0u);
        // The log is new for each case, so this means one line per failure. The reason after the
        // colon is not compared.
        EXPECT_EQ(log.Count("Scene Streamer: Failed to load " + std::string(c.name) + ": "), 1);
        EXPECT_EQ(loaded, 0);
    }
}

TEST_F(SceneStreamerTest, ALoadJoinedByARepeatRequestFailsForBothAndTheNextRequestLoadsAgain)
{
    LogCapture log;
    std::vector<std::shared_ptr<AsyncOperation>> ops;
    Streamer().onLoading.AddListener(
        [&](const std::string&, const std::shared_ptr<AsyncOperation>& op) { ops.push_back(op); });
    int handled = 0;
    for (int i = 0; i < 2; ++i)
        Streamer().Load(
            "piece_a", [&](const std::string&, int) { ++handled; }, 0);
    // One operation for two requests shows that the second joined the first, so the failure below
    // concerns both.
    ASSERT_EQ(ops.size(), 1u);
    SceneManager::UnloadScene(ops[0]->scene);
    Frames(1);
    EXPECT_TRUE(Streamer().Loading().empty());
    EXPECT_TRUE(Streamer().Loaded().empty());
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(log.Count("Scene Streamer: Failed to load piece_a: "), 1);
    // This works only if the failure took the name off the loading set; otherwise the request
    // would join a load that is already dead. A second operation shows that a new one began.
    Streamer().Load("piece_a");
    Seconds(0.2);
    EXPECT_EQ(ops.size(), 2u);
    EXPECT_EQ(Streamer().Loaded(), std::set<std::string>{"piece_a"});
    EXPECT_EQ(Roots("piece_a"), 1u);
}

TEST_F(SceneStreamerTest, APiecePlacedWithTheWorldCountsAsLoadedAndUnloadsPast150)
{
    AddPlayer();
    // At 120 a marker neither loads nor unloads, so the piece can be listed as loaded only because
    // its root was found in the world.
    PlayerAt(120);
    LoadWorld("PlacedWorld");
    LogCapture log;
    Seconds(1.5);
    EXPECT_TRUE(Streamer().IsLoaded("piece_a"));
    EXPECT_TRUE(Marker()->SceneLoaded());
    PlayerAt(99);
    Seconds(1);
    EXPECT_EQ(Roots("piece_a"), 1u) << "not loaded a second time";
    // The placed root lies in the world's own scene, so unloading it must remove the object
    // without taking that scene along.
    PlayerAt(151);
    Seconds(1);
    EXPECT_EQ(Roots("piece_a"), 0u);
    EXPECT_FALSE(Streamer().IsLoaded("piece_a"));
    EXPECT_TRUE(SceneManager::IsLoaded("PlacedWorld")) << "the world stays";
    PlayerAt(99);
    Seconds(1);
    EXPECT_EQ(Roots("piece_a"), 1u);
    // One loading line for the whole test: the first approach to 99 found the piece in place, and
    // only the second, after the unload, had to load it.
    EXPECT_EQ(log.Count("Scene Streamer: Loading piece_a"), 1);
}

TEST_F(SceneStreamerTest, TheLogLinesReadAsTheStreamerWritesThem)
{
    LogCapture log;
    Streamer().Load("piece_a");
    Seconds(0.2);
    Streamer().Unload("piece_a");
    Streamer().SetCurrent("piece_b");
    Seconds(0.5);
    // The list is compared whole, so an extra line, a missing one or a changed order fails the
    // test. No line marks a finished load, and the current scene is announced before its load
    // starts.
    EXPECT_EQ(StreamerLines(log), (std::vector<std::string>{
                                      "Scene Streamer: Loading piece_a",
                                      "Scene Streamer: Unloading scene piece_a",
                                      "Scene Streamer: Setting current scene to piece_b.",
                                      "Scene Streamer: Loading piece_b",
                                      "Scene Streamer: Unloading scene piece_b",
                                  }));
}
