// The start-up table: installing twice adds nothing, using a service before its Install is an error
// that names it, and the world's end runs its calls once the world is gone.
#include "EngineFixture.h"

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioServer.h"
#include "engine/controls/ControlButton.h"
#include "engine/controls/Controls.h"
#include "engine/data/SceneManager.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Graphics.h"
#include "engine/render/NullRenderer.h"
#include "engine/services/Services.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiOverlay.h"
#include "engine/ui/UiSystem.h"

#include <functional>

namespace {
// Makes the component types known without installing the services behind them, so that a test can
// add a BoxCollider or a Canvas while Physics or UiSystem is still missing.
void RegisterEngineTypes()
{
    // A row may have no registerTypes, hence the check before the call.
    for (const ServiceRow& row : Services::EngineRows())
        if (row.registerTypes) row.registerTypes();
}
}  // namespace

using StartUp = EngineTest;

TEST_F(StartUp, InstallingTwiceAddsNothingTwiceAndKeepsTheFirstBackend)
{
    ServiceOptions first;
    auto renderer = std::make_unique<NullRenderer>();
    // The address is taken before ownership moves into the options. Later it tells whether the
    // first renderer is still the one in use.
    Renderer* kept = renderer.get();
    first.renderer = std::move(renderer);
    Services::Install(first);
    // The baseline for the repeated installs: a system added a second time would raise the count.
    const size_t systems = Engine::SystemCount();
    EXPECT_GT(systems, Services::EngineRows().size()) << "every service with a step added its systems";

    ServiceOptions second;
    second.renderer = std::make_unique<NullRenderer>();
    LogCapture log;
    // The repeat goes through the whole table first and then through the services' own Install
    // calls, since neither way may add anything.
    Services::Install(second);
    SceneManager::Install();
    Graphics::Install(std::make_unique<NullRenderer>());
    UiSystem::Install();
    Controls::Install();
    Tweens::Install();
    UiOverlay::Install();
    // No backend is offered here, so there is nothing to turn down and the log stays quiet, unlike
    // with the second renderer above.
    Audio::Install(nullptr);
    Animator::Install();
    Navigation::Install();
    Physics::Install();
    EXPECT_EQ(Engine::SystemCount(), systems);
    EXPECT_EQ(&Graphics::renderer(), kept);
    EXPECT_TRUE(log.Contains("Graphics: already installed; keeping the null renderer")) << "a second renderer is named";
    EXPECT_FALSE(log.Contains("Audio: already installed")) << "installing again without a backend is quiet";

    // A new world installs from scratch.
    Engine::Init();
    // Init forgets what was installed, so the install that follows adds the full number of systems
    // again.
    EXPECT_FALSE(Services::Installed("Physics"));
    ServiceOptions again;
    Services::Install(again);
    EXPECT_EQ(Engine::SystemCount(), systems);
}

TEST_F(StartUp, SystemsRunInSystemOrderWithinAPhaseWhateverOrderTheyWereAdded)
{
    // The three are added in the reverse of the order they should run in, so running them as added
    // would fail the check.
    std::vector<std::string> order;
    Engine::AddSystem(
        EnginePhase::Render, [&] { order.push_back("drawing"); }, SystemOrder::Drawing);
    Engine::AddSystem(
        EnginePhase::Render, [&] { order.push_back("overlay"); }, SystemOrder::UiOverlay);
    Engine::AddSystem(
        EnginePhase::Render, [&] { order.push_back("draw list"); }, SystemOrder::UiDrawList);
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"draw list", "overlay", "drawing"}));
}

TEST_F(StartUp, UsingAServiceBeforeItsInstallIsAnErrorThatNamesIt)
{
    // Each use touches a service that has not been installed. The Controls case installs UiSystem
    // itself, so that the canvas works and Controls is the one missing. For UiOverlay its own
    // Install is the use: it logs the error and stays uninstalled.
    struct Case {
        const char* service;
        std::function<void()> use;
    } cases[] = {
        {"Physics",
         [] {
             RaycastHit hit;
             EXPECT_FALSE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
         }},
        {"Physics", [] { GameObject::Create("Crate")->AddComponent<BoxCollider>(); }},
        {"Navigation", [] { GameObject::Create("Walker")->AddComponent<NavAgent>(); }},
        {"Audio", [] { EXPECT_EQ(Audio::Server().OneShotsPlaying(1), 0); }},
        {"Graphics", [] { EXPECT_GT(Graphics::ScreenWidth(), 0); }},
        {"Tweens", [] { Tweens::Value(0, 1, 1, [](float) {}); }},
        {"UiSystem", [] { GameObject::Create("Canvas")->AddComponent<Canvas>(); }},
        {"Controls",
         [] {
             UiSystem::Install();
             GameObject* canvas = GameObject::Create("Canvas");
             canvas->AddComponent<Canvas>();
             GameObject* b = GameObject::Create("Kit");
             b->transform().SetParent(&canvas->transform(), false);
             b->AddComponent<ControlButton>();
         }},
        {"Animator", [] { GameObject::Create("Creature")->AddComponent<Animator>(); }},
        {"UiOverlay", [] { UiOverlay::Install(); }},
        {"SceneManager", [] { EXPECT_FALSE(SceneManager::LoadSceneAsync("Demo")->error.empty()); }},
        {"SceneManager", [] { EXPECT_FALSE(SceneManager::LoadScene("Demo")); }},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that nothing installed by one, such as the UiSystem of the
        // Controls case, helps the next.
        Engine::Init();
        RegisterEngineTypes();
        LogCapture log;
        c.use();
        // A component may reach its service only once it runs, so two frames pass before the log
        // is read.
        Frames(2);
        bool named = false;
        // rfind with position 0 matches only at the start of the line, so the message has to begin
        // with the service's name and a colon. A name further in doesn't count, and the word
        // "before" has to appear too.
        for (const auto& [level, line] : log.Lines())
            if (level == LogLevel::Error && line.rfind(std::string(c.service) + ": ", 0) == 0 &&
                line.find("before") != std::string::npos)
                named = true;
        EXPECT_TRUE(named) << c.service << " used before its Install logs no error naming it";
        EXPECT_FALSE(Services::Installed(c.service)) << "nothing installs on first use";
    }
    EXPECT_FALSE(Physics::Installed());
    EXPECT_FALSE(Graphics::Installed());
    EXPECT_FALSE(Audio::Installed());
    EXPECT_FALSE(Navigation::Installed());
}

namespace {
class Watcher : public Behaviour {
public:
    // Borrowed from the test, which sets it right after AddComponent. OnDestroy uses it unchecked,
    // so it must be set by then and the list must outlive the object.
    std::vector<std::string>* events = nullptr;

protected:
    void OnDestroy() override { events->push_back("object destroyed"); }
};
}  // namespace

TEST_F(StartUp, WorldEndCallsRunOnceTheWorldIsGoneAndNotInTheNextWorld)
{
    std::vector<std::string> events;
    GameObject::Create("Watched")->AddComponent<Watcher>()->events = &events;
    Engine::AddSystem(EnginePhase::Shutdown, [&] { events.push_back("shutdown system"); });
    Engine::OnWorldEnd([&] { events.push_back("world end"); });
    // Shutdown destroys the objects first, then runs the systems of the Shutdown phase and last
    // the world-end calls.
    Engine::Shutdown();
    EXPECT_EQ(events, (std::vector<std::string>{"object destroyed", "shutdown system", "world end"}));
    // A second, empty world is ended as well; a call or system kept from the first would add to
    // the three events.
    Engine::Init();
    Engine::Shutdown();
    EXPECT_EQ(events.size(), 3u) << "a new world starts with no world-end calls";
    // Leaves the engine running, as the test found it.
    Engine::Init();
}
