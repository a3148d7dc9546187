// Hook order: creation, enable, first frame, the steps, disable and destroy.
#include "EngineFixture.h"
#include "engine/core/FieldCodecs.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
// Records the order in which the engine calls behaviour hooks and compares it with the order
// expected. Each Recorder appends its id and the hook's name to one shared list, and a test drives
// the engine with activation calls and frames of chosen length, then compares the list. Tests
// clear the list just before the part they care about. The optional callbacks let a hook act on
// the engine from inside, for example by creating, destroying or unloading something.
std::vector<std::string> trace;
std::string nextId = "?";  // hooks run inside AddComponent, so the name is handed over first

class Recorder : public Behaviour {
public:
    // Taken while the object is being constructed, which is early enough for the create entry to
    // carry the right name.
    std::string id = nextId;
    std::function<void(Recorder&)> onCreate, onStart, onUpdate, onDestroy;
    // Turning this off only keeps the three per-frame hooks out of the list. They are still
    // called, and the entries for create, enable, start, disable and destroy stay.
    bool traceSteps = true;
    // Describing id lets Instantiate carry it to a copy. A copy is constructed with whatever
    // nextId holds at the time, so its hooks show the original's name only because the field is
    // copied before they run.
    static void Describe(TypeInfo<Recorder>& t) { t.Field("id", &Recorder::id); }

protected:
    void OnCreate() override
    {
        trace.push_back(id + ":create");
        // The callback comes after the entry, so whatever it sets off is listed behind the hook
        // that caused it.
        if (onCreate) onCreate(*this);
    }
    void OnEnable() override { trace.push_back(id + ":enable"); }
    void Start() override
    {
        trace.push_back(id + ":start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override
    {
        if (traceSteps) trace.push_back(id + ":fixed");
    }
    void Update() override
    {
        if (traceSteps) trace.push_back(id + ":update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override
    {
        if (traceSteps) trace.push_back(id + ":late");
    }
    void OnDisable() override { trace.push_back(id + ":disable"); }
    void OnDestroy() override
    {
        trace.push_back(id + ":destroy");
        if (onDestroy) onDestroy(*this);
    }
};

// Overrides nothing per frame: must never be dispatched.
class Quiet : public Behaviour {};

// nextId must be set before AddComponent, because on an active object the create and enable hooks
// have already run by the time that call returns. Without an object given, a new one of the same
// name is made.
Recorder* Make(const std::string& id, GameObject* go = nullptr)
{
    if (!go) go = GameObject::Create(id);
    nextId = id;
    return go->AddComponent<Recorder>();
}

using Trace = std::vector<std::string>;
}  // namespace

class Lifecycle : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        trace.clear();
    }
};

TEST_F(Lifecycle, HooksRunInOrderAcrossTheFirstFrames)
{
    Make("a");
    EXPECT_EQ(trace, (Trace{"a:create", "a:enable"}));
    trace.clear();
    Engine::Frame(0.02);  // exactly one fixed step
    EXPECT_EQ(trace, (Trace{"a:start", "a:fixed", "a:update", "a:late"}));
    trace.clear();
    Engine::Frame(0.01);  // no fixed step this time
    EXPECT_EQ(trace, (Trace{"a:update", "a:late"}));
}

// Two switches act separately: an active object is enough for OnCreate, while OnEnable and Start
// also need the behaviour itself enabled. Start is therefore not lost by the two frames spent
// disabled, but comes in the first frame after enabling.
TEST_F(Lifecycle, DisabledBehaviourIsCreatedButNotEnabledOrStarted)
{
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = Make("a", go);
    r->SetEnabled(false);
    EXPECT_TRUE(trace.empty()) << "nothing runs on an inactive object";
    go->SetActive(true);
    EXPECT_EQ(trace, (Trace{"a:create"}));
    Frames(2);
    EXPECT_EQ(trace, (Trace{"a:create"}));
    r->SetEnabled(true);
    Engine::Frame(0.02);
    EXPECT_EQ(trace, (Trace{"a:create", "a:enable", "a:start", "a:fixed", "a:update", "a:late"}));
}

TEST_F(Lifecycle, ObjectsMadeInCreationHooksExistBeforeAnyStart)
{
    auto* spawner = Make("spawner");
    (void)spawner;
    trace.clear();
    auto* tmpl = GameObject::Create("tmpl");
    tmpl->SetActive(false);
    auto* parent = Make("parent");
    trace.clear();
    parent->onCreate = nullptr;
    auto* host = GameObject::Create("host");
    host->SetActive(false);
    auto* h = Make("host", host);
    // The child is made in the middle of the host's creation, so its create and enable both land
    // between those of the host. Being enabled first, it also starts before the host.
    h->onCreate = [](Recorder&) {
        auto* child = Make("spawned");
        child->traceSteps = false;
    };
    host->SetActive(true);
    EXPECT_EQ(trace, (Trace{"host:create", "spawned:create", "spawned:enable", "host:enable"}));
    trace.clear();
    Engine::Frame(0.01);
    // every pending first-frame hook runs before the first update of the frame
    Trace starts(trace.begin(), trace.begin() + 4);
    // No frame has run yet in this test, so the Starts of spawner and parent are still pending and
    // come first. Only the first four entries are compared, since step hooks follow them.
    EXPECT_EQ(starts, (Trace{"spawner:start", "parent:start", "spawned:start", "host:start"}));
}

TEST_F(Lifecycle, InstantiateRunsHooksOfTheWholeCopyInsideTheCall)
{
    auto* tmpl = GameObject::Create("root");
    tmpl->SetActive(false);  // a template-like original: its hooks never run
    Make("root", tmpl);
    auto* child = GameObject::Create("child");
    // The child is active in itself, so it has to be put under the inactive root before it gets
    // its behaviour. In the other order its create and enable would run at once.
    child->transform().SetParent(&tmpl->transform());
    Make("child", child);
    EXPECT_TRUE(trace.empty());
    tmpl->SetActive(true);  // make it an ordinary active object, then copy it
    trace.clear();
    GameObject* copy = Instantiate(*tmpl);
    // Each object finishes create and enable before its child begins, so a child's hooks can count
    // on an enabled parent.
    EXPECT_EQ(trace, (Trace{"root:create", "root:enable", "child:create", "child:enable"}));
    EXPECT_EQ(copy->transform().ChildCount(), 1);
}

// The first frame uses up the Start. The frame after reactivation is 0.01 long, short of a fixed
// step, which is why no fixed entry is expected.
TEST_F(Lifecycle, ReactivationRunsEnableAgainButNeverCreateOrStart)
{
    auto* r = Make("a");
    Engine::Frame(0.02);
    trace.clear();
    r->gameObject().SetActive(false);
    r->gameObject().SetActive(true);
    Engine::Frame(0.01);
    EXPECT_EQ(trace, (Trace{"a:disable", "a:enable", "a:update", "a:late"}));
}

// The object asks for its destruction in Update and still gets its LateUpdate in the same frame.
// Both frames are 0.005 long and together stay below one fixed step, so no fixed entry appears.
TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame)
{
    auto* r = Make("a");
    Ref<Recorder> ref(r);
    Engine::Frame(0.005);
    trace.clear();
    r->onUpdate = [](Recorder& self) { Destroy(&self.gameObject()); };
    Engine::Frame(0.005);
    EXPECT_EQ(trace, (Trace{"a:update", "a:late", "a:disable", "a:destroy"}));
    EXPECT_FALSE(ref) << "a handle reads as empty once its object is gone";
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(Lifecycle, BehavioursWithoutPerFrameHooksCostNothing)
{
    for (int i = 0; i < 10; ++i) GameObject::Create("q")->AddComponent<Quiet>();
    Frames(2);
    EXPECT_EQ(Engine::BehavioursInUpdate(), 0u);
    // The behaviour overrides Update, so it is counted even though it records nothing.
    Make("a")->traceSteps = false;
    Frames(2);
    EXPECT_EQ(Engine::BehavioursInUpdate(), 1u);
}

TEST_F(Lifecycle, DestroyingAParentDestroysItsChildren)
{
    auto* parent = Make("p");
    auto* child = Make("c");
    child->transform().SetParent(&parent->transform());
    Ref<Recorder> c(child);
    trace.clear();
    Destroy(&parent->gameObject());
    Engine::Frame(0.01);
    EXPECT_FALSE(c);
    EXPECT_EQ(trace.back(), "c:destroy");
}

// A scene woken root by root over several frames: each root's subtree wakes whole, and no Start
// (nor any step hook) of the scene runs until its last root is awake, as if it woke in one frame.
TEST_F(Lifecycle, AScenesRootsWakeOverFramesAndItsStartsWaitForTheLast)
{
    Scene* level = Engine::CreateScene("Level");
    for (const char* id : {"a", "b", "c"}) {
        GameObject* root = GameObject::Create(id, level);
        Make(id, root)->traceSteps = false;
        GameObject* child = GameObject::Create(std::string(id) + "1", level);
        child->transform().SetParent(&root->transform(), false);
        Make(std::string(id) + "1", child)->traceSteps = false;
    }
    EXPECT_TRUE(trace.empty()) << "nothing wakes in a scene not yet activated";
    Engine::BeginActivation(level);
    int woken = 0;
    // The budget of 1 object is less than the root and its child, yet both wake, because a subtree
    // is not split between slices. The result is false as long as roots remain.
    EXPECT_FALSE(Engine::ActivateSlice(level, 1, 1e9, &woken)) << "one whole root even over the object budget";
    EXPECT_EQ(woken, 2);
    EXPECT_EQ(trace, (Trace{"a:create", "a:enable", "a1:create", "a1:enable"}));
    Engine::Frame(0.02);
    EXPECT_EQ(trace.size(), 4u) << "a's Start waits for the rest of the scene";
    // Each of these slices has room for 2 objects, which is one root with its child: b's pair
    // wakes here, and c's pair on the next line completes the scene and turns the result true.
    EXPECT_FALSE(Engine::ActivateSlice(level, 2, 1e9));
    EXPECT_TRUE(Engine::ActivateSlice(level, 2, 1e9));
    EXPECT_FALSE(level->waking);
    trace.clear();
    Engine::Frame(0.02);
    EXPECT_EQ(trace, (Trace{"a:start", "a1:start", "b:start", "b1:start", "c:start", "c1:start"}));
}

// Only a has woken when the scene is unloaded, so b, which never ran a hook, gets neither disable
// nor destroy. The entries are there as soon as UnloadScene returns, without a frame in between.
// The later object shows that the hold on Starts ended with the scene.
TEST_F(Lifecycle, UnloadingAWakingSceneDestroysWhatWokeAndDropsItsHeldStarts)
{
    Scene* level = Engine::CreateScene("Level");
    for (const char* id : {"a", "b"}) Make(id, GameObject::Create(id, level))->traceSteps = false;
    Engine::BeginActivation(level);
    Engine::ActivateSlice(level, 1, 1e9);
    Engine::UnloadScene(level);
    EXPECT_EQ(trace, (Trace{"a:create", "a:enable", "a:disable", "a:destroy"}));
    Engine::Frame(0.02);
    EXPECT_EQ(trace.size(), 4u) << "no Start for what is gone";
    Make("later")->traceSteps = false;
    Engine::Frame(0.02);
    EXPECT_EQ(trace.back(), "later:start") << "other Starts are not held back";
}

// A menu whose destroy hook unloads the backdrop it loaded beside itself: shutting down takes each
// scene once, the one already gone included.
TEST_F(Lifecycle, ShutdownCopesWithADestroyHookUnloadingAnotherScene)
{
    Scene* menu = Engine::CreateScene("Menu");
    Scene* backdrop = Engine::CreateScene("Backdrop");
    Ref<Scene> backdropRef(backdrop);
    // The hook keeps a handle instead of the pointer, so it finds nothing and does nothing if the
    // backdrop has gone before the menu.
    Make("menu", GameObject::Create("menu", menu))->onDestroy = [backdropRef](Recorder&) {
        if (Scene* s = backdropRef.Get()) Engine::UnloadScene(s);
    };
    Make("forest", GameObject::Create("forest", backdrop));
    for (Scene* s : {menu, backdrop}) {
        Engine::BeginActivation(s);
        // ActivateSlice returns true once the last root is awake, so the loop ends with the whole
        // scene active.
        while (!Engine::ActivateSlice(s, 100, 1e9)) {}
    }
    trace.clear();
    Engine::Shutdown();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "menu:destroy"), 1);
    // Exactly one entry shows both that the scene was not skipped and that shutdown did not
    // destroy it a second time after the menu's hook had unloaded it.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "forest:destroy"), 1);
}
