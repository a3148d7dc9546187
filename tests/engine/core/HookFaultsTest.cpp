// Hooks that throw: the fault is logged with the hook, the type and the object, the behaviour is
// disabled, and the frame goes on for everything else.
#include "EngineFixture.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace {
// Makes one chosen hook of a behaviour throw and checks that the damage stays with that behaviour.
// Each hook of Faulty passes its own name to Fault, which throws when the name equals throwIn, so
// a test arms a hook by setting that string and disarms it by emptying it. Counter sits on another
// object and shows that frames keep running. The string is shared by the whole process, so each
// case sets it again before it creates its objects.
std::string throwIn;  // the hook that throws; hooks run inside AddComponent, so it is set first

class Faulty : public Behaviour {
public:
    int enables = 0, disables = 0, updates = 0;
    bool destroySelf = false;  // the throwing hook destroys its own object first

    static void Describe(TypeInfo<Faulty>& t) { t.Op("Poke", &Faulty::Poke); }
    void Poke() { Fault("Poke"); }

protected:
    void OnCreate() override { Fault("OnCreate"); }
    // The count goes up before the throw, so an OnEnable that fails halfway still counts as one
    // that ran and needs its OnDisable.
    void OnEnable() override
    {
        ++enables;
        Fault("OnEnable");
    }
    void Start() override { Fault("Start"); }
    void FixedUpdate() override { Fault("FixedUpdate"); }
    void Update() override
    {
        ++updates;
        Fault("Update");
    }
    void LateUpdate() override { Fault("LateUpdate"); }
    void OnDisable() override
    {
        ++disables;
        Fault("OnDisable");
    }
    void OnDestroy() override { Fault("OnDestroy"); }

private:
    // With destroySelf set, the object is destroyed while one of its own methods is still on the
    // stack, so no member may be touched between that call and the throw. Destroying it can run
    // further hooks, which come back here under other names and return at the first line.
    void Fault(const std::string& hook)
    {
        if (hook != throwIn) return;
        if (destroySelf) Engine::DestroyImmediate(&gameObject());
        throw std::runtime_error("boom");
    }
};

class Counter : public Behaviour {
public:
    int updates = 0;

protected:
    void Update() override { ++updates; }
};
}  // namespace

class HookFaults : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        MF_REGISTER(Faulty);  // the log names the type by its registered name
    }
};

// Cases without a drive arm the hook before AddComponent, since OnCreate and OnEnable run inside
// that call. Cases with one let the behaviour live through three quiet frames, then arm the hook
// and trigger it by hand. The bystander's 6 updates are the three frames before that point plus
// the three after it.
TEST_F(HookFaults, AThrowingHookIsLoggedAndDisablesOnlyItsBehaviour)
{
    struct Case {
        const char* hook;
        std::function<void(Faulty&)> drive;  // after the first three frames
        const char* logged;
    } cases[] = {
        {"OnCreate", nullptr, "OnCreate of Faulty on \"Crate\" threw (boom); that Faulty is disabled"},
        {"OnEnable", nullptr, "OnEnable of Faulty on \"Crate\" threw (boom)"},
        {"Start", nullptr, "Start of Faulty on \"Crate\" threw (boom)"},
        {"FixedUpdate", nullptr, "FixedUpdate of Faulty on \"Crate\" threw (boom)"},
        {"Update", nullptr, "Update of Faulty on \"Crate\" threw (boom)"},
        {"LateUpdate", nullptr, "LateUpdate of Faulty on \"Crate\" threw (boom)"},
        {"OnDisable", [](Faulty& f) { f.SetEnabled(false); }, "OnDisable of Faulty on \"Crate\" threw (boom)"},
        {"Poke", [](Faulty& f) { f.Invoke("Poke", 0.01f); }, "Poke of Faulty on \"Crate\" threw (boom)"},
        {"Poke", [](Faulty& f) { f.InvokeRepeating("Poke", 0, 0.01f); }, "Poke of Faulty on \"Crate\" threw"},
        {"Poke", [](Faulty& f) { f.gameObject().SendMessage("Poke"); }, "Poke of Faulty on \"Crate\" threw"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.hook);
        // Starting the engine afresh for each case keeps the objects and pending calls of the
        // previous one out of the counts.
        Engine::Init();
        LogCapture log;
        auto* bystander = GameObject::Create("Bystander")->AddComponent<Counter>();
        throwIn = c.drive ? "" : c.hook;
        auto* faulty = GameObject::Create("Crate")->AddComponent<Faulty>();
        Frames(3);
        throwIn = c.hook;
        if (c.drive) c.drive(*faulty);
        Frames(3);
        // A repeating call of Poke every 0.01 s, or an Update in each frame, would log again if
        // the behaviour were not disabled by its first fault.
        EXPECT_EQ(log.Count(c.logged), 1) << "logged once, even where the hook would run again";
        EXPECT_FALSE(faulty->Enabled());
        EXPECT_FALSE(faulty->IsInvoking("Poke")) << "its delayed calls end with it";
        // When OnEnable itself throws, enables is already 1, so the disabling that follows must
        // still run OnDisable to bring the difference back to 0.
        EXPECT_EQ(faulty->enables - faulty->disables, 0) << "every OnEnable that ran is paired";
        EXPECT_EQ(bystander->updates, 6) << "the frames went on";
        faulty->updates = 0;
        Frames(1);
        EXPECT_EQ(faulty->updates, 0);
    }
}

// In the first two cases the fault comes from a hook that runs as part of the destruction, which
// must finish all the same. In the third the teardown step does nothing: Update destroys its own
// object and then throws, so the engine has to log the fault without a behaviour left to disable.
TEST_F(HookFaults, TeardownHooksThatThrowStillTearDown)
{
    struct Case {
        const char* hook;
        bool destroySelf;
        void (*teardown)(GameObject&);
        const char* logged;
    } cases[] = {
        {"OnDestroy", false, [](GameObject& go) { Destroy(&go); }, "OnDestroy of Faulty on \"Crate\" threw (boom)"},
        {"OnDisable", false, [](GameObject& go) { Engine::DestroyImmediate(&go); },
         "OnDisable of Faulty on \"Crate\" threw"},
        {"Update", true, [](GameObject&) {}, "Update threw (boom) after destroying its own behaviour"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.hook);
        Engine::Init();
        LogCapture log;
        throwIn = "";
        GameObject* go = GameObject::Create("Crate");
        go->AddComponent<Faulty>()->destroySelf = c.destroySelf;
        // The raw pointer is good only until the teardown, so the check afterwards goes through a
        // handle, which reads as empty once the object is gone.
        Ref<GameObject> crate = go;
        Frames(1);
        throwIn = c.hook;
        c.teardown(*go);
        // Destroy waits for the end of a frame, so at least one frame has to pass before the
        // object can be gone.
        Frames(2);
        EXPECT_FALSE(crate) << "the object is gone";
        EXPECT_EQ(log.Count(c.logged), 1);
    }
}
