// Delayed calls, repeating invocations, routines and the time scale.
#include "EngineFixture.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/MainThread.h"

#include <limits>
#include <memory>
#include <string>
#include <thread>

namespace {
// A wait on a predicate that owns what it captures must not compile: GCC 12 destroys the lambda of
// a co_await expression twice and would release the capture once too often.
template <class P>
constexpr bool kWaitable = requires(P p)
{
    // A call that does not compile makes the requires expression false instead of stopping the
    // build, which lets the asserts below test refusals too.
    WaitUntil(p);
};
// Accepted are predicates without captures, those holding a raw pointer or a Ref, and plain
// function pointers.
static_assert(kWaitable<decltype([] { return true; })>);
static_assert(kWaitable<decltype([p = (int*)nullptr] { return p == nullptr; })>);
static_assert(kWaitable<decltype([r = Ref<GameObject>()] { return !r; })>);
static_assert(kWaitable<bool (*)()>);
// The type alone decides: these captures are refused although they are empty, and std::function is
// refused whatever it holds. The last assert fails on the result type, as that lambda captures
// nothing.
static_assert(!kWaitable<decltype([s = std::shared_ptr<int>()] { return !s; })>);
static_assert(!kWaitable<decltype([s = std::string()] { return s.empty(); })>);
static_assert(!kWaitable<std::function<bool()>>);
static_assert(!kWaitable<decltype([] { return std::string(); })>, "it answers bool");

// The tests drive this behaviour by operation name or by calling its routines directly, then read
// the counters and the step list to see what ran and when.
class Ticker : public Behaviour {
public:
    int ticks = 0;
    int pings = 0;
    std::vector<std::string> steps;

    static void Describe(TypeInfo<Ticker>& t)
    {
        // These strings are what Invoke, InvokeRepeating and StartRoutine look up. A name not
        // registered here, such as "Nope", is logged as an error.
        t.Op("Tick", &Ticker::Tick).Op("Ping", &Ticker::Ping).Op("Sequence", &Ticker::Sequence);
    }
    void Tick() { ++ticks; }
    void Ping() { ++pings; }

    Routine Sequence()
    {
        steps.push_back("begin");
        co_await WaitSeconds(1);
        steps.push_back("after 1 s");
        co_await WaitRealSeconds(1);
        steps.push_back("after 1 real s");
    }

    // Both moments are taken from the real clock, even the one after the scaled wait, so the two
    // waits can be compared. The pointers are written after a resume, so their targets must
    // outlive the routine.
    Routine Waits(double game, double real, double* gameAt, double* realAt)
    {
        co_await WaitSeconds(game);
        *gameAt = Time::realtimeSinceStartup;
        co_await WaitRealSeconds(real);
        *realAt = Time::realtimeSinceStartup;
    }

    Routine Until(const bool* ready)
    {
        steps.push_back("waiting");
        // The lambda captures the pointer and not the flag's value, so a change made between
        // frames is seen, and it owns nothing, as WaitUntil requires.
        co_await WaitUntil([ready] { return *ready; });
        steps.push_back("ready");
    }

    // The coroutine keeps just a reference to the log, so the caller's vector must live until both
    // Child and Parent have ended.
    Routine Child(std::vector<std::string>& log)
    {
        log.push_back("child begin");
        co_await NextFrame();
        log.push_back("child end");
    }
    Routine Parent(std::vector<std::string>& log)
    {
        log.push_back("parent begin");
        // The parent stays suspended until the child has run to its end, then goes on in that same
        // frame.
        co_await Child(log);
        log.push_back("parent end");
    }
};
}  // namespace

using Timing = EngineTest;

TEST_F(Timing, ScaledAndRealWaitsAtATinyTimeScale)
{
    auto* t = GameObject::Create("t")->AddComponent<Ticker>();
    double gameAt = -1, realAt = -1;
    Time::timeScale = 0.0001f;  // the game's pause
    t->StartRoutine(t->Waits(0.001, 0.5, &gameAt, &realAt));
    Run(5);
    // 0.001 s of game time takes 10 s of real time at this scale
    EXPECT_LT(gameAt, 0);
    // That makes 11 s in all: 0.001 / 0.0001 = 10 s for the scaled wait, then 0.5 s for the real
    // one, so both are over.
    Run(6);
    // Comparing with a plain 10 relies on the real clock standing near 0 when the test begins.
    EXPECT_NEAR(gameAt, 10.0, 0.05);
    EXPECT_NEAR(realAt, gameAt + 0.5, 0.05) << "a real-time wait ignores the time scale";
}

TEST_F(Timing, RoutineRunsSynchronouslyToItsFirstWait)
{
    auto* t = GameObject::Create("t")->AddComponent<Ticker>();
    t->StartRoutine("Sequence");
    EXPECT_EQ(t->steps, (std::vector<std::string>{"begin"}));
    // Slightly more than the wait, so that rounding to whole frames cannot leave the routine one
    // frame short.
    Run(1.02);
    EXPECT_EQ(t->steps.size(), 2u);
    Run(1.02);
    EXPECT_EQ(t->steps.size(), 3u);
    EXPECT_EQ(Engine::PendingRoutines(), 0u);
}

TEST_F(Timing, WaitUntilResumesInTheFrameAfterItsPredicateHolds)
{
    auto* t = GameObject::Create("t")->AddComponent<Ticker>();
    bool ready = false;
    t->StartRoutine(t->Until(&ready));
    Frames(3);
    // The frames run so far found the flag false. Once it is set, a single frame is enough to
    // resume and finish the routine.
    EXPECT_EQ(t->steps, (std::vector<std::string>{"waiting"}));
    ready = true;
    Frames(1);
    EXPECT_EQ(t->steps, (std::vector<std::string>{"waiting", "ready"}));
    EXPECT_EQ(Engine::PendingRoutines(), 0u);
}

TEST_F(Timing, DeactivatingTheHostEndsRoutinesButDisablingDoesNot)
{
    struct Case {
        const char* what;
        bool deactivate;
        // After 1.1 s a living routine has logged "begin" and "after 1 s", which is 2 steps; one
        // ended by deactivation has only "begin".
        size_t stepsAfter;
    } cases[] = {{"disabled behaviour", false, 2}, {"inactive object", true, 1}};
    for (auto& c : cases) {
        auto* t = GameObject::Create("t")->AddComponent<Ticker>();
        t->StartRoutine("Sequence");
        if (c.deactivate) t->gameObject().SetActive(false);
        else t->SetEnabled(false);
        Run(1.1);
        EXPECT_EQ(t->steps.size(), c.stepsAfter) << c.what;
        if (c.deactivate) {
            t->gameObject().SetActive(true);
            // Long enough for both one-second waits of the sequence, had the routine survived.
            Run(3);
            EXPECT_EQ(t->steps.size(), 1u) << "an ended routine does not come back";
        }
    }
}

TEST_F(Timing, RoutineAwaitingAnotherResumesWhenTheChildEnds)
{
    auto* t = GameObject::Create("t")->AddComponent<Ticker>();
    std::vector<std::string> log;
    t->StartRoutine(t->Parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent begin", "child begin"}));
    Engine::Frame(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"parent begin", "child begin", "child end", "parent end"}));
}

TEST_F(Timing, DelayedCallsKeepRunningOnAnInactiveObject)
{
    auto* t = GameObject::Create("t")->AddComponent<Ticker>();
    t->Invoke("Tick", 0.5f);
    t->InvokeRepeating("Ping", 0.1f, 0.1f);
    t->gameObject().SetActive(false);
    t->SetEnabled(false);
    // Pings fall due at 0.1, 0.2 and so on up to 1.0, which makes ten. The extra 0.01 s keeps
    // rounding from losing the last.
    Run(1.01);
    EXPECT_EQ(t->ticks, 1);
    EXPECT_EQ(t->pings, 10);
}

TEST_F(Timing, RepeatingInvocationsCancelledByName)
{
    auto* t = GameObject::Create("t")->AddComponent<Ticker>();
    t->InvokeRepeating("Ping", 0, 0.2f);
    t->InvokeRepeating("Ping", 0, 0.2f);  // added twice runs twice
    t->InvokeRepeating("Tick", 0, 0.2f);
    // One repeat fires at 0, 0.2 and 0.4, so 3 times; the doubled Ping gives 6.
    Run(0.5);
    EXPECT_EQ(t->pings, 6);
    EXPECT_EQ(t->ticks, 3);
    EXPECT_TRUE(t->IsInvoking("Ping"));
    t->CancelInvoke("Ping");
    EXPECT_FALSE(t->IsInvoking("Ping"));
    // By 1.5 s Tick has fired at 0, 0.2 and so on up to 1.4, 8 times in all, while Ping stays at
    // 6.
    Run(1.0);
    EXPECT_EQ(t->pings, 6);
    EXPECT_EQ(t->ticks, 8);
    // Without a name the call cancels the repeats that remain, here Tick.
    t->CancelInvoke();
    Run(1.0);
    EXPECT_EQ(t->ticks, 8);
}

TEST_F(Timing, DelayedCallsEndWithTheirBehaviour)
{
    auto* t = GameObject::Create("t")->AddComponent<Ticker>();
    t->InvokeRepeating("Ping", 0.1f, 0.1f);
    // This destroys the component and not its object, which is why Find("t") can still be
    // dereferenced below. The pointer t must not be used from here on.
    Destroy(t);
    Run(1.0);
    EXPECT_EQ(GameObject::Find("t")->GetComponent<Ticker>(), nullptr);
}

TEST_F(Timing, InvokeOfAnUnknownOperationIsAnError)
{
    LogCapture log;
    auto* t = GameObject::Create("t")->AddComponent<Ticker>();
    // No frame runs before the check, so the error has to come from the Invoke call itself, even
    // with a delay of 0.
    t->Invoke("Nope", 0);
    EXPECT_TRUE(log.Contains("no operation \"Nope\""));
}

TEST_F(Timing, FixedStepsFollowScaledTimeAndTheFrameCap)
{
    struct Counter : Behaviour {
        int n = 0;
        float dtSeen = 0;
        void FixedUpdate() override
        {
            ++n;
            // Inside FixedUpdate deltaTime is the fixed step, 0.02, and not the frame's 1/60.
            dtSeen = Time::deltaTime;
        }
    };
    auto* c = GameObject::Create("c")->AddComponent<Counter>();
    Run(1.0, 1.0 / 60);
    // 1 s / 0.02 s = 50 steps over 60 frames, so some frames run none. Half the time scale leaves
    // 0.5 s of game time and 25 steps.
    EXPECT_EQ(c->n, 50);
    EXPECT_FLOAT_EQ(c->dtSeen, 0.02f);
    Time::timeScale = 0.5f;
    c->n = 0;
    Run(1.0, 1.0 / 60);
    EXPECT_EQ(c->n, 25);
    Time::timeScale = 1;
    c->n = 0;
    Engine::Frame(2.0);  // a stalled frame counts as the cap, 1/3 s
    // 0.3333 / 0.02 = 16.7, so 16 whole steps fit. Outside the fixed steps deltaTime shows the
    // capped frame.
    EXPECT_EQ(c->n, 16);
    EXPECT_NEAR(Time::deltaTime, 0.3333, 1e-3);
}

TEST_F(Timing, UnusableTimeSettingsAreReplacedAndOneFrameRunsBoundedFixedSteps)
{
    struct FixedCounter : public Behaviour {
        int n = 0;
        void FixedUpdate() override { ++n; }
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float fixedDeltaTime, maximumDeltaTime, timeScale;
        // The settings expected after the run: zero, negative, infinite or NaN values give way to
        // 0.02 or 0.3333333, while a step that is merely too short is raised to 0.0001, hence
        // 10000 steps a second.
        float fixedAfter, maximumAfter;
        int stepsPerSecond;  // over frames of 1/60 s
        const char* logged;  // "" when the settings are fine
    } cases[] = {
        {"no step", 0, 0.3333333f, 1, 0.02f, 0.3333333f, 50, "fixedDeltaTime must be"},
        {"negative step", -0.02f, 0.3333333f, 1, 0.02f, 0.3333333f, 50, "fixedDeltaTime must be"},
        {"step not a number", nan, 0.3333333f, 1, 0.02f, 0.3333333f, 50, "fixedDeltaTime must be"},
        {"endless step", inf, 0.3333333f, 1, 0.02f, 0.3333333f, 50, "fixedDeltaTime must be"},
        {"too short a step", 1e-7f, 0.3333333f, 1, 0.0001f, 0.3333333f, 10000, "using 0.000100"},
        {"no frame cap", 0.02f, 0, 1, 0.02f, 0.3333333f, 50, "maximumDeltaTime must be"},
        {"frame cap not a number", 0.02f, nan, 1, 0.02f, 0.3333333f, 50, "maximumDeltaTime must be"},
        {"fast forward", 0.02f, 0.3333333f, 4, 0.02f, 0.3333333f, 200, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh engine for each case keeps the previous case's objects and leftover time out of
        // this step count.
        Engine::Init();
        LogCapture log;
        auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
        Time::fixedDeltaTime = c.fixedDeltaTime;
        Time::maximumDeltaTime = c.maximumDeltaTime;
        Time::timeScale = c.timeScale;
        Run(1.0, 1.0 / 60);
        // The tolerance is one percent in whole numbers plus one step: 1 for 50, 3 for 200 and 101
        // for 10000.
        EXPECT_NEAR(counter->n, c.stepsPerSecond, c.stepsPerSecond / 100 + 1);
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime, c.fixedAfter);
        EXPECT_FLOAT_EQ(Time::maximumDeltaTime, c.maximumAfter);
        // The bad value is replaced when first met, so the other frames of the run have nothing
        // left to report.
        EXPECT_EQ(log.Count("Time::"), *c.logged ? 1 : 0) << "one error, not one a frame";
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }

    // A stalled frame at a huge time scale runs at most the cap's worth of fixed steps.
    Engine::Init();
    auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
    Time::timeScale = 1e9f;
    Engine::Frame(2.0);
    EXPECT_EQ(counter->n, 16);
    Time::timeScale = 1;
    Engine::Frame(1.0 / 60);
    // A 1/60 s frame is shorter than the 0.02 s step, so this one extra step also needs a
    // remainder of less than two steps from the stalled frame.
    EXPECT_EQ(counter->n, 17) << "the dropped backlog is not carried into the next frame";
}

TEST_F(Timing, MainThreadQueueRunsPostsFromOtherThreads)
{
    std::atomic<int> posted{0};
    int ran = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 100; ++k) {
                // The counter can be a plain int because the posted calls run in the frame loop
                // and not on these threads. They hold a reference to it, so the queue must be
                // drained before the test returns.
                MainThread::Post([&ran] { ++ran; });
                ++posted;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(ran, 0) << "nothing runs off the frame loop";
    // One frame empties the whole queue: 4 threads with 100 posts each make 400.
    Engine::Frame(0.02);
    EXPECT_EQ(ran, 400);
}
