// Asynchronous loads: progress, slices, single versus additive, unload and the persistent scene.
#include "AssetDir.h"
#include "EngineFixture.h"

#include "engine/core/FieldCodecs.h"
#include "engine/data/SceneManager.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <utility>

namespace {
// Counts its lifecycle hooks in static members, shared by every instance, so a test can tell from
// plain totals how many objects woke, started or were destroyed. The totals outlive a test, which
// is why SetUp sets them back.
class Waker : public Behaviour {
public:
    static inline int woken = 0, destroyed = 0, started = 0;
    // Stays -1 until some Waker has started, so "no Start yet" cannot be mistaken for a Start that
    // saw no object awake.
    static inline int wokenAtFirstStart = -1;
    void OnCreate() override { ++woken; }
    void Start() override
    {
        // The post-increment lets only the first Start since the last reset take the snapshot. If
        // a Start ran after 60 of 100 objects woke, this would keep 60, and the later Starts could
        // not hide it.
        if (started++ == 0) wokenAtFirstStart = woken;
    }
    void OnDestroy() override { ++destroyed; }
};

// roots x perRoot objects named prefix<root>.<i>, each with a Waker; a template copy first when asked.
std::string TreesOf(int roots, int perRoot, const std::string& prefix, const std::string& templateName = "")
{
    // Object 0 of each tree is its root and the others hang directly under it by an "@id"
    // reference. TreesOf(2, 2, "g") gives g0.0 with child g0.1, and g1.0 with child g1.1; a
    // template adds one more object named gcopy.
    std::ostringstream s;
    s << R"({"objects": [)";
    // This entry brings its own trailing comma, so with a template name there must be at least one
    // tree after it or the JSON is invalid.
    if (!templateName.empty()) s << R"({"name": ")" << prefix << R"(copy", "template": ")" << templateName << R"("},)";
    for (int r = 0; r < roots; ++r)
        for (int i = 0; i < perRoot; ++i) {
            // The separator is left out only for the very first object, where r and i are both 0.
            s << (r || i ? "," : "") << R"({"id": ")" << prefix << r << "." << i << R"(", "name": ")" << prefix << r
              << "." << i << R"(", )";
            if (i) s << R"("parent": "@)" << prefix << r << R"(.0", )";
            s << R"("components": [{"type": "Waker"}]})";
        }
    s << "]}";
    return s.str();
}

// Carries a reference field so that a test can make one template point at another through its
// data.
class Holder : public Behaviour {
public:
    Ref<GameObject> lid;
    static void Describe(TypeInfo<Holder>& t) { t.Field("lid", &Holder::lid); }
};

// Counts either the parts of templates or the ordinary objects, never both, since the engine's
// list holds the two together.
size_t LiveObjects(bool templateParts)
{
    size_t n = 0;
    for (GameObject* go : Engine::ObjectsInCreationOrder())
        if (go && go->IsTemplate() == templateParts) ++n;
    return n;
}
size_t LiveSceneObjects() { return LiveObjects(false); }

std::string SceneOf(int objects, const std::string& prefix)
{
    std::ostringstream s;
    s << R"({"objects": [)";
    for (int i = 0; i < objects; ++i)
        s << (i ? "," : "") << R"({"name": ")" << prefix << i << R"(", "components": [{"type": "Waker"}]})";
    s << "]}";
    return s.str();
}

// Runs frames until the operation is done; returns the progress seen each frame.
std::vector<float> RunUntilDone(const std::shared_ptr<AsyncOperation>& op, int maxFrames = 2000)
{
    std::vector<float> seen;
    // The frame limit turns a load that never ends into a failed isDone check in the caller
    // instead of a hang. An operation that is already done gives an empty result.
    for (int i = 0; i < maxFrames && !op->isDone; ++i) {
        Engine::Frame(0.02);
        // Taken after the frame, so the last entry is the progress on the frame that finished the
        // load.
        seen.push_back(op->progress);
    }
    return seen;
}
}  // namespace

class Scenes : public EngineTest {
protected:
    void TearDown() override
    {
        // The budget is a static shared by all tests. Restoring it here also covers a test that an
        // ASSERT left early, before its own reset.
        SceneManager::objectsPerSlice = 4000;
        EngineTest::TearDown();
    }
    void SetUp() override
    {
        EngineTest::SetUp();
        MF_REGISTER(Waker);
        MF_REGISTER(Holder);
        SceneManager::Install();
        // Makes the frames wait for the parse, so the amount of work done in each frame does not
        // depend on how fast the worker thread is.
        SceneManager::waitForParse = true;
        Waker::woken = Waker::destroyed = Waker::started = 0;
        Waker::wokenAtFirstStart = -1;
        SceneManager::objectsPerSlice = 4000;
        // The object names are the prefix and a running number: menu0 to menu2, tree0 to tree999,
        // piece0 to piece9. The tests look scenes up by these names.
        assets.Write("scenes/Menu.json", SceneOf(3, "menu"));
        assets.Write("scenes/World.json", SceneOf(1000, "tree"));
        assets.Write("scenes/Piece.json", SceneOf(10, "piece"));
    }
    AssetDir assets;
};

TEST_F(Scenes, ProgressReachesNinetyPercentBeforeActivationAndOneWhenDone)
{
    // 1000 objects at 250 a slice need at least four building frames, which is what the check for
    // more than 3 progress values rests on.
    SceneManager::objectsPerSlice = 250;
    auto op = SceneManager::LoadSceneAsync("World");
    EXPECT_FALSE(op->isDone) << "nothing is loaded synchronously";
    auto seen = RunUntilDone(op);
    SceneManager::objectsPerSlice = 4000;
    ASSERT_TRUE(op->isDone);
    ASSERT_EQ(op->error, "");
    EXPECT_GT(seen.size(), 3u) << "1000 objects take several slices";
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    ASSERT_GE(seen.size(), 2u);
    // The last value belongs to the finishing frame and is 1, so the one before it shows the level
    // held while activation is still to come.
    EXPECT_FLOAT_EQ(seen[seen.size() - 2], 0.9f) << "data ready, activation pending";
    EXPECT_FLOAT_EQ(op->progress, 1.f);
    EXPECT_EQ(Waker::woken, 1000) << "every object wakes at activation";
    EXPECT_TRUE(SceneManager::IsLoaded("World"));
}

TEST_F(Scenes, NoObjectWakesBeforeActivation)
{
    auto op = SceneManager::LoadSceneAsync("World");
    for (int i = 0; i < 100 && op->progress < 0.9f; ++i) {
        Engine::Frame(0.02);
        // Progress is read again after the frame, because the frame that reaches 0.9 is no longer
        // part of the stage in which nothing may wake.
        if (op->progress < 0.9f) {
            ASSERT_EQ(Waker::woken, 0);
        }
    }
    EXPECT_EQ(GameObject::Find("tree5"), nullptr) << "objects of a loading scene are not active";
    RunUntilDone(op);
    EXPECT_NE(GameObject::Find("tree5"), nullptr);
}

TEST_F(Scenes, SingleReplacesAndAdditiveJoinsButThePersistentSceneStays)
{
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    GameObject* keeper = GameObject::Create("keeper");
    // Must come before the single load below, which would otherwise take the keeper along with the
    // scenes it replaces.
    DontDestroyOnLoad(*keeper);
    RunUntilDone(SceneManager::LoadSceneAsync("Piece", LoadSceneMode::Additive));
    EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"Menu", "Piece"}));
    RunUntilDone(SceneManager::LoadSceneAsync("World", LoadSceneMode::Single));
    // The persistent scene is not in this list, although the keeper living in it is still found
    // below.
    EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"World"}));
    EXPECT_EQ(GameObject::Find("menu0"), nullptr);
    EXPECT_EQ(GameObject::Find("keeper"), keeper);
    EXPECT_TRUE(SceneManager::UnloadScene("World"));
    EXPECT_EQ(GameObject::Find("tree0"), nullptr);
    // The second call finds no scene of that name, which it reports by returning false.
    EXPECT_FALSE(SceneManager::UnloadScene("World"));
}

TEST_F(Scenes, SceneChangeListenersHearEachSingleLoadBeforeTheOthersGo)
{
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    std::vector<std::vector<std::string>> heard;  // the loaded scenes at each call
    // Added after Menu is loaded, so that first load is not heard. The list is read inside the
    // call because the point is which scenes are still there at that moment.
    const int id = SceneManager::AddSceneChangeListener([&] { heard.push_back(SceneManager::LoadedSceneNames()); });
    RunUntilDone(SceneManager::LoadSceneAsync("Piece", LoadSceneMode::Additive));
    EXPECT_TRUE(heard.empty()) << "an additive load changes no scene";
    RunUntilDone(SceneManager::LoadSceneAsync("World"));
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    // The first entry comes from loading World over Menu and Piece, the second from loading Menu
    // over World. In both the outgoing scenes are still listed and the incoming one is not.
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"Menu", "Piece"}, {"World"}}));
    SceneManager::RemoveSceneChangeListener(id);
    RunUntilDone(SceneManager::LoadSceneAsync("World"));
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(Scenes, ASceneChangeListenerMayCancelALoadUnderWay)
{
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    std::shared_ptr<AsyncOperation> piece;
    SceneManager::AddSceneChangeListener([&] {
        // Captured by reference, since piece is assigned only after the listener is added. The
        // scene handle is tested too, because it is empty once a load has been cancelled.
        if (piece && piece->scene) SceneManager::UnloadScene(piece->scene);
    });
    auto world = SceneManager::LoadSceneAsync("World");
    piece = SceneManager::LoadSceneAsync("Piece", LoadSceneMode::Additive);
    RunUntilDone(world);
    RunUntilDone(piece);
    // The cancelled operation still ends, with an error text, so code that waits for isDone is not
    // left waiting.
    EXPECT_FALSE(piece->error.empty());
    EXPECT_EQ(SceneManager::LoadedSceneNames(), std::vector<std::string>{"World"});
}

TEST_F(Scenes, TwoQuickSingleLoadsLeaveOneCopy)
{
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    auto first = SceneManager::LoadSceneAsync("Piece");
    // One frame in between puts the first load under way, so the second request meets a load in
    // progress and not just a queued one.
    Engine::Frame(0.02);
    auto second = SceneManager::LoadSceneAsync("Piece");
    RunUntilDone(first);
    RunUntilDone(second);
    EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"Piece"}));
    // The list of names alone could hide a doubled scene, so the objects are counted as well.
    EXPECT_EQ(GameObject::FindAll("piece0").size(), 1u);
}

TEST_F(Scenes, AMissingOrBrokenSceneLeavesTheLoadedOnesAlone)
{
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    // Valid JSON that names an unregistered component type, while Nowhere has no file at all. The
    // two fail at different steps but must end alike: one log line, an error text and Menu still
    // loaded, even though a single load would have replaced it.
    assets.Write("scenes/Broken.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
    for (const char* name : {"Broken", "Nowhere"}) {
        LogCapture log;
        auto op = SceneManager::LoadSceneAsync(name);
        RunUntilDone(op);
        EXPECT_TRUE(op->isDone);
        EXPECT_FALSE(op->error.empty());
        EXPECT_EQ(log.Count("was not loaded"), 1) << name;
        EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"Menu"}));
    }
}

TEST_F(Scenes, SlicesStayWithinTheirBudget)
{
    SceneManager::objectsPerSlice = 100;
    auto op = SceneManager::LoadSceneAsync("World");
    int frames = 0;
    while (!op->isDone && frames < 1000) {
        size_t before = 0;
        // Null entries are left out of both counts, so the difference is of live objects only.
        for (GameObject* go : Engine::ObjectsInCreationOrder()) before += go ? 1 : 0;
        Engine::Frame(0.02);
        size_t after = 0;
        for (GameObject* go : Engine::ObjectsInCreationOrder()) after += go ? 1 : 0;
        // The subtraction is unsigned: a frame that ended with fewer objects than it began with
        // would wrap to a huge number and fail here as well.
        EXPECT_LE(after - before, 100u);
        ++frames;
    }
    // 1000 objects at no more than 100 a frame cannot be done in fewer than 10 frames.
    EXPECT_GE(frames, 10);
    SceneManager::objectsPerSlice = 4000;
}

// A load cancelled at each of its stages leaves nothing of itself, and the loaded scene is untouched.
TEST_F(Scenes, UnloadingAPendingSceneCancelsItAtEveryStage)
{
    assets.Write("templates/Rock.json", TreesOf(1, 40, "rock"));
    assets.Write("scenes/Grove.json", TreesOf(10, 10, "g", "Rock"));
    // The stage lambda below captures this by reference, so it compares with the value taken for
    // the current round and not with this 0.
    size_t partsBefore = 0;
    // One point at which to cancel the load. The first stage's condition holds at once, so that
    // unload comes before any frame has run; the others are polled between frames. byName chooses
    // which overload of UnloadScene is used, so both are exercised.
    struct Stage {
        const char* name;
        std::function<bool(const AsyncOperation&)> reached;  // run frames until this holds
        bool byName;
    } stages[] = {
        {"parsing", [](const AsyncOperation&) { return true; }, false},
        {"building templates",
         [&](const AsyncOperation&) { return LiveObjects(true) > partsBefore && !Resources::TemplateKnown("Rock"); },
         true},
        {"building", [](const AsyncOperation& op) { return op.progress > 0.2f && op.progress < 0.8f; }, false},
        {"built, asleep", [](const AsyncOperation& op) { return op.progress == 0.9f && Waker::woken == 0; }, true},
        {"waking", [](const AsyncOperation&) { return Waker::woken > 0; }, false},
    };
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    for (auto& stage : stages) {
        // Drops the cached Rock, so each round has to build it again; with Rock still known, the
        // stage that waits for a half-built template could not be reached.
        Resources::UnloadAll();
        // Smaller than the 40 parts of Rock and the 100 plain objects of Grove, so both are spread
        // over several frames and can be caught half done.
        SceneManager::objectsPerSlice = 30;
        Waker::woken = Waker::destroyed = 0;
        size_t before = LiveSceneObjects();
        // Taken after the unload above, so that template parts still alive at this point are not
        // put down to the new load.
        partsBefore = LiveObjects(true);
        auto op = SceneManager::LoadSceneAsync("Grove", LoadSceneMode::Additive);
        // A second handle to the same scene. The operation may simply clear its own, so only this
        // one shows that the scene itself is gone.
        Ref<Scene> grove = op->scene;
        ASSERT_TRUE(grove) << stage.name << ": the scene has a handle from the request on";
        for (int i = 0; i < 200 && !stage.reached(*op) && !op->isDone; ++i) Engine::Frame(0.02);
        // Separates "stopped at the stage" from "ran out of frames" and "finished too early"; in
        // the last two cases the checks below would prove nothing.
        ASSERT_TRUE(stage.reached(*op) && !op->isDone) << stage.name;
        LogCapture log;
        EXPECT_TRUE(stage.byName ? SceneManager::UnloadScene("Grove") : SceneManager::UnloadScene(op->scene))
            << stage.name;
        EXPECT_TRUE(op->isDone) << stage.name;
        EXPECT_FALSE(op->error.empty()) << stage.name;
        EXPECT_FALSE(op->scene) << stage.name;
        EXPECT_FALSE(grove) << stage.name;
        Frames(3);
        EXPECT_EQ(LiveSceneObjects(), before) << stage.name << ": nothing half-made is left";
        // Either outcome is right: a cancel before Rock is complete leaves no parts, a later one
        // leaves all 40 in the cache. Any number in between means a half-built template was left
        // behind.
        EXPECT_EQ(LiveObjects(true), partsBefore + (Resources::TemplateKnown("Rock") ? 40 : 0))
            << stage.name << ": a template is whole in the cache or not there at all";
        // In the stages before waking both counts are 0, so this also shows that objects which
        // never woke get no destroy hook.
        EXPECT_EQ(Waker::destroyed, Waker::woken) << stage.name << ": what woke got its destroy hook";
        EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"Menu"})) << stage.name;
        EXPECT_NE(GameObject::Find("menu2"), nullptr) << stage.name;
        EXPECT_FALSE(SceneManager::UnloadScene(op->scene)) << stage.name << ": gone already";
        EXPECT_FALSE(log.Contains("Grove")) << stage.name << ": called off, which is no error";
    }
    SceneManager::objectsPerSlice = 4000;
    auto op = SceneManager::LoadSceneAsync("Grove", LoadSceneMode::Additive);
    RunUntilDone(op);
    EXPECT_EQ(op->error, "") << "the same scene loads afterwards";
    // g9.9 is the last object in the file, so finding it shows the load ran to the end.
    EXPECT_NE(GameObject::Find("g9.9"), nullptr);
}

// Two loads that need the same template, interleaved with an unload of one of them: the template
// is built once, the cancelled load leaves nothing, the other and a later one load whole.
TEST_F(Scenes, TwoLoadsAndAnUnloadInterleaved)
{
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    assets.Write("templates/Rock.json", TreesOf(1, 40, "rock"));
    assets.Write("scenes/Grove.json", TreesOf(10, 10, "g", "Rock"));
    assets.Write("scenes/Glade.json", TreesOf(2, 10, "d", "Rock"));
    SceneManager::objectsPerSlice = 50;
    auto grove = SceneManager::LoadSceneAsync("Grove", LoadSceneMode::Additive);
    auto glade = SceneManager::LoadSceneAsync("Glade", LoadSceneMode::Additive);
    // Two slices of 50 make at most 100 objects, fewer than the 140 that Grove needs (100 of its
    // own and a 40-part copy of Rock), so its load is still open when it is unloaded.
    Frames(2);
    ASSERT_FALSE(grove->isDone);
    EXPECT_TRUE(SceneManager::UnloadScene(grove->scene));
    auto again = SceneManager::LoadSceneAsync("Grove", LoadSceneMode::Additive);
    RunUntilDone(glade);
    RunUntilDone(again);
    EXPECT_EQ(glade->error, "");
    EXPECT_EQ(again->error, "");
    EXPECT_FALSE(grove->error.empty());
    // Glade stands before Grove because the second request for Grove was made after the one for
    // Glade.
    EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"Menu", "Glade", "Grove"}));
    EXPECT_EQ(GameObject::FindAll("g3.3").size(), 1u) << "one copy: the cancelled load left nothing";
    EXPECT_EQ(LiveObjects(true), 40u) << "the template was built once";
    EXPECT_EQ(GameObject::FindAll("gcopy").size(), 1u);
    EXPECT_EQ(GameObject::FindAll("dcopy").size(), 1u);
    // Menu's 3, Glade's 20 and its copy of 40, Grove's 100 and its copy of 40: 203 in all. The
    // cancelled load and the template's own parts add nothing, so neither has woken.
    EXPECT_EQ(Waker::woken, 3 + (20 + 40) + (100 + 40));
}

// A 40k-object world: unloading an 8k-object piece takes exactly the piece's objects.
TEST_F(Scenes, UnloadingAPieceOfABigWorldTakesOnlyThePiece)
{
    assets.Write("scenes/Forest.json", TreesOf(320, 100, "f"));
    // Replaces the ten-object Piece that SetUp wrote. 80 trees of 100 make 8000 objects, beside
    // the 32000 of Forest.
    assets.Write("scenes/Piece.json", TreesOf(80, 100, "p"));
    ASSERT_TRUE(SceneManager::LoadScene("Forest"));
    ASSERT_TRUE(SceneManager::LoadScene("Piece", LoadSceneMode::Additive));
    ASSERT_EQ(LiveSceneObjects(), 40000u);
    // A root from the middle of the piece and the last leaf of its last tree. With the first and
    // last objects of the forest, they catch an unload that takes a wrong range at either end.
    Ref<GameObject> pieceRoot(GameObject::Find("p40.0")), pieceLeaf(GameObject::Find("p79.99"));
    Ref<GameObject> forestRoot(GameObject::Find("f0.0")), forestLeaf(GameObject::Find("f319.99"));
    ASSERT_TRUE(pieceRoot && pieceLeaf && forestRoot && forestLeaf);
    Ref<Scene> forest(Engine::FindScene("Forest"));
    ASSERT_TRUE(SceneManager::UnloadScene(Ref<Scene>(Engine::FindScene("Piece"))));
    EXPECT_FALSE(pieceRoot);
    EXPECT_FALSE(pieceLeaf);
    EXPECT_TRUE(forestRoot && forestLeaf);
    EXPECT_EQ(LiveSceneObjects(), 32000u);
    EXPECT_EQ(forest->RootCount(), 320);
    // Read before any further frame, so the destroy hooks must have run inside UnloadScene itself.
    EXPECT_EQ(Waker::destroyed, 8000);
    Frames(1);
    ASSERT_TRUE(SceneManager::UnloadScene("Forest"));
    Frames(1);  // the object list is compacted
    EXPECT_EQ(LiveSceneObjects(), 0u);
    EXPECT_EQ(SceneManager::LoadedSceneNames(), std::vector<std::string>{});
}

// The worker reads and parses the templates a scene names, and the templates those name; the main
// thread only builds them.
TEST_F(Scenes, TheWorkerParsesTheTemplatesASceneNames)
{
    assets.Write("templates/Lid.json", TreesOf(1, 3, "lid"));
    // Rock names Lid only through a component field, so the worker has to look inside the
    // template's own data to find the second template.
    assets.Write("templates/Rock.json", R"({"objects": [{"name": "Rock", "components": [{"type": "Waker"}]},
        {"name": "Holder", "components": [{"type": "Holder", "fields": {"lid": "template:Lid"}}]}]})");
    assets.Write("scenes/Grove.json", TreesOf(2, 2, "g", "Rock"));
    // The counter runs on across tests, so only the difference over this load means anything.
    int reads = Resources::templatesReadByLoadTemplate;
    auto op = SceneManager::LoadSceneAsync("Grove");
    RunUntilDone(op);
    ASSERT_EQ(op->error, "");
    EXPECT_EQ(Resources::templatesReadByLoadTemplate, reads) << "no template file was read on the main thread";
    EXPECT_TRUE(Resources::TemplateKnown("Rock"));
    EXPECT_TRUE(Resources::TemplateKnown("Lid"));
    EXPECT_NE(GameObject::Find("gcopy"), nullptr);
    // Comes after the counter check, since this call goes through the very function whose reads
    // are counted. A template answers with its first object, here lid0.0.
    EXPECT_EQ(Resources::LoadTemplate("Lid")->name, "lid0.0");
}

// A load that must finish now, needing a template a load under way is still building in slices,
// finishes that build for both instead of waiting for frames that cannot come.
TEST_F(Scenes, LoadingNowFinishesATemplateAnotherLoadIsBuilding)
{
    assets.Write("templates/Rock.json", TreesOf(1, 400, "rock"));
    assets.Write("scenes/Grove.json", TreesOf(1, 2, "g", "Rock"));
    assets.Write("scenes/Glade.json", TreesOf(1, 2, "h", "Rock"));
    // At 10 a slice the 400 parts of Rock need 40 frames, so after the five frames below at most
    // 50 exist.
    SceneManager::objectsPerSlice = 10;
    auto op = SceneManager::LoadSceneAsync("Grove", LoadSceneMode::Additive);
    for (int i = 0; i < 5; ++i) Engine::Frame(0.02);
    ASSERT_FALSE(op->isDone);
    ASSERT_FALSE(Resources::TemplateKnown("Rock")) << "the first load is still building the template";
    LogCapture log;
    // Returns only when Glade is complete, with no frame run in between, so the slices that Rock
    // still lacks have to be built inside this call.
    ASSERT_TRUE(SceneManager::LoadScene("Glade", LoadSceneMode::Additive));
    EXPECT_TRUE(Resources::TemplateKnown("Rock"));
    EXPECT_NE(GameObject::Find("hcopy"), nullptr);
    // The first load must notice that its template has been finished by someone else and go on
    // from there, without building it twice or failing.
    RunUntilDone(op);
    EXPECT_EQ(op->error, "");
    EXPECT_NE(GameObject::Find("gcopy"), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Resources::LoadTemplate("Rock")->name, "rock0.0");
}

// Waking spread over frames: whole roots at a time within the object budget, progress held at 0.9
// until the last root is awake, no Start before that, and the same frames each run.
TEST_F(Scenes, AScenesWakingIsSpreadOverFramesRootByRoot)
{
    assets.Write("scenes/Grove.json", TreesOf(10, 10, "g"));
    // Room for two whole roots of 10; a third would make 30. The 100 objects therefore wake as 20,
    // 40, 60, 80 and 100, which gives the limit of 20 a frame and the four partly awake frames
    // checked below.
    SceneManager::objectsPerSlice = 25;
    std::vector<std::vector<int>> runs;
    for (int run = 0; run < 2; ++run) {
        // Only the counters are reset. The second run loads Grove over the first run's copy and
        // must still take the same frames.
        Waker::woken = Waker::started = 0;
        Waker::wokenAtFirstStart = -1;
        auto op = SceneManager::LoadSceneAsync("Grove");
        std::vector<int> wokenPerFrame;
        for (int i = 0; i < 500 && !op->isDone; ++i) {
            Engine::Frame(0.02);
            wokenPerFrame.push_back(Waker::woken);
            EXPECT_EQ(Waker::woken % 10, 0) << "a root wakes with its whole subtree";
            if (Waker::woken > 0 && !op->isDone) {
                EXPECT_FLOAT_EQ(op->progress, 0.9f);
                EXPECT_EQ(Waker::started, 0) << "no Start while the scene is still waking";
            }
        }
        ASSERT_TRUE(op->isDone);
        EXPECT_EQ(Waker::woken, 100);
        EXPECT_FLOAT_EQ(op->progress, 1.f);
        for (size_t i = 1; i < wokenPerFrame.size(); ++i) EXPECT_LE(wokenPerFrame[i] - wokenPerFrame[i - 1], 20);
        EXPECT_GE(std::count_if(wokenPerFrame.begin(), wokenPerFrame.end(), [](int w) { return w > 0 && w < 100; }), 4);
        // One more frame, so that the Start calls have had their turn before the snapshot is read.
        Engine::Frame(0.02);
        EXPECT_EQ(Waker::wokenAtFirstStart, 100) << "the first Start sees every object awake";
        runs.push_back(wokenPerFrame);
    }
    EXPECT_EQ(runs[0], runs[1]) << "with waitForParse the same frames do the same work";
}

namespace {
// Each N is a class of its own, which gives the test many distinct types to register without
// writing them out.
template <int N>
class Late : public Behaviour {
};

// The fold registers them one after another, from Late0 up to the last number in the sequence.
template <int... N>
void RegisterLate(std::integer_sequence<int, N...>)
{
    (Registry::Register<Late<N>>("Late" + std::to_string(N)), ...);
}
}  // namespace

// The worker looks types up while the main thread registers new ones (ThreadSanitizer watches).
TEST_F(Scenes, TypesRegisterWhileAParseRuns)
{
    // Lets the parse run alongside the main thread, which is the overlap under test. Frames may
    // now pass with nothing ready, hence the much larger frame limit below. SetUp turns waiting on
    // again for the next test.
    SceneManager::waitForParse = false;
    auto op = SceneManager::LoadSceneAsync("World");
    RegisterLate(std::make_integer_sequence<int, 64>{});
    RunUntilDone(op, 100000);
    EXPECT_EQ(op->error, "");
    EXPECT_NE(Registry::Find("Late63"), nullptr);
    EXPECT_EQ(Waker::woken, 1000);
}
