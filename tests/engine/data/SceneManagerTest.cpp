// Asynchronous loads: progress, slices, single versus additive, unload and the persistent scene.
#include "AssetDir.h"
#include "EngineFixture.h"

#include "engine/data/SceneManager.h"

#include <sstream>

namespace {
class Waker : public Behaviour {
public:
    static inline int woken = 0;
    void OnCreate() override { ++woken; }
};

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
    for (int i = 0; i < maxFrames && !op->isDone; ++i) {
        Engine::Frame(0.02);
        seen.push_back(op->progress);
    }
    return seen;
}
} // namespace

class Scenes : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        MF_REGISTER(Waker);
        SceneManager::Install();
        SceneManager::waitForParse = true;
        Waker::woken = 0;
        assets.Write("scenes/Menu.json", SceneOf(3, "menu"));
        assets.Write("scenes/World.json", SceneOf(1000, "tree"));
        assets.Write("scenes/Piece.json", SceneOf(10, "piece"));
    }
    AssetDir assets;
};

TEST_F(Scenes, ProgressReachesNinetyPercentBeforeActivationAndOneWhenDone)
{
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
    DontDestroyOnLoad(*keeper);
    RunUntilDone(SceneManager::LoadSceneAsync("Piece", LoadSceneMode::Additive));
    EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"Menu", "Piece"}));
    RunUntilDone(SceneManager::LoadSceneAsync("World", LoadSceneMode::Single));
    EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"World"}));
    EXPECT_EQ(GameObject::Find("menu0"), nullptr);
    EXPECT_EQ(GameObject::Find("keeper"), keeper);
    EXPECT_TRUE(SceneManager::UnloadScene("World"));
    EXPECT_EQ(GameObject::Find("tree0"), nullptr);
    EXPECT_FALSE(SceneManager::UnloadScene("World"));
}

TEST_F(Scenes, TwoQuickSingleLoadsLeaveOneCopy)
{
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
    auto first = SceneManager::LoadSceneAsync("Piece");
    Engine::Frame(0.02);
    auto second = SceneManager::LoadSceneAsync("Piece");
    RunUntilDone(first);
    RunUntilDone(second);
    EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"Piece"}));
    EXPECT_EQ(GameObject::FindAll("piece0").size(), 1u);
}

TEST_F(Scenes, AMissingOrBrokenSceneLeavesTheLoadedOnesAlone)
{
    ASSERT_TRUE(SceneManager::LoadScene("Menu"));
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
        for (GameObject* go : Engine::ObjectsInCreationOrder()) before += go ? 1 : 0;
        Engine::Frame(0.02);
        size_t after = 0;
        for (GameObject* go : Engine::ObjectsInCreationOrder()) after += go ? 1 : 0;
        EXPECT_LE(after - before, 100u);
        ++frames;
    }
    EXPECT_GE(frames, 10);
    SceneManager::objectsPerSlice = 4000;
}
