// mushroom-forest: the game's executable and its frame loop.

#include "app/CarDriving.h"
#include "app/Options.h"
#include "app/Platform.h"
#include "app/PlayScript.h"
#include "app/PlayerSteering.h"
#include "engine/controls/ControlButton.h"
#include "engine/controls/Controls.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/PlatformFiles.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneManager.h"
#include "engine/device/Device.h"
#include "engine/prefs/Prefs.h"
#include "game/environment/WeatherManager.h"
#include "game/input/InputManager.h"
#include "game/menus/GameLocalization.h"
#include "game/mushrooms/Mushroom.h"
#include "game/mushrooms/MushroomSpawner.h"
#include "game/mushrooms/SpawnManager.h"
#include "game/player/FpsController.h"
#include "game/player/FpsHealth.h"
#include "game/saved/GameSaver.h"

#include <SDL_main.h>  // on Android the game's main is SDL's entry point
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <thread>

namespace {
int Fail(const std::string& message)
{
    std::cerr << "mushroom-forest: " << message << "\n";
    return kExitBadInput;
}

// Why an --assets folder cannot be searched; "" when it can.
std::string AssetFolderProblem(const std::string& dir)
{
    // The error_code overloads do not throw; a path that cannot be examined ends up reported as
    // missing.
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return "";
    if (std::filesystem::exists(dir, ec)) return "--assets takes a folder, and " + dir + " is not one";
    return "--assets names a folder that does not exist: " + dir;
}

// The first scene of the build, from the asset folders' build.json.
bool StartScene(std::string& name, std::string& error)
{
    std::string text;
    if (!Resources::ReadText("build.json", text, error)) return false;
    Json doc;
    std::string why;
    std::vector<std::string> scenes;
    // Each step runs only if the one before it succeeded, and the outcome is read from why alone.
    // The check for an empty list is what makes scenes.front() below valid.
    if (ParseData(text, doc, why) && DataReader(doc, why).Need("scenes", scenes) && scenes.empty())
        why = "scenes: expected at least one scene name";
    if (!why.empty()) {
        error = DataError(Resources::Find("build.json"), "", why);
        return false;
    }
    name = scenes.front();
    return true;
}
}  // namespace

// Options, folders, script, scene name and language are all checked before the window opens, so
// bad input ends the run without one. After that come prefs, the engine, the start scene and the
// frame loop, and the closing steps at the end run whichever way the loop was left.
int main(int argc, char** argv)
{
    // Taken before anything else, so the times printed for --scene-times include the whole
    // startup.
    const auto started = std::chrono::steady_clock::now();
    Options opt;
    std::string error;
    if (!ParseOptions(argc, argv, opt, error)) return Fail(error);
    if (opt.help) {
        std::cout << HelpText();
        return 0;
    }
    if (!opt.logPath.empty() && !Log::OpenFile(opt.logPath)) return Fail("cannot write the log file " + opt.logPath);
    LogCapture logLines;  // what expect-log looks at

    for (const std::string& dir : opt.assetDirs)
        if (std::string problem = AssetFolderProblem(dir); !problem.empty()) return Fail(problem);
    // Folders from the command line go ahead of the build's generated and source assets in the
    // list.
    std::vector<std::string> roots = opt.assetDirs;
    for (const char* d : {MF_GENERATED_ASSETS, MF_SOURCE_ASSETS}) roots.push_back(d);
    PlatformLayout layout = PlatformFiles::ForThisDevice(roots);
    if (!opt.packagePath.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(opt.packagePath, ec))
            return Fail("--package names no file: " + opt.packagePath);
        // The package replaces the whole list of asset roots, --assets folders included; only the
        // device's store folder is carried over.
        layout = PlatformFiles::Packed(opt.packagePath, "assets", layout.storeFolder);
        if (!PlatformFiles::IsFile(PlatformFiles::Join(layout.assetRoots.front(), "build.json")))
            return Fail("--package " + opt.packagePath + " is no archive with the game's assets/build.json in it");
    }
    // The roots must be set before StartScene and HasScene below, which look in them.
    PlatformFiles::Use(layout);
    Resources::SetRoots(layout.assetRoots);

    PlayScript script;
    bool hasScript = !opt.scriptPath.empty();
    if (hasScript) {
        std::string text;
        std::error_code ec;
        if (std::filesystem::is_directory(opt.scriptPath, ec))
            return Fail("--script takes a file, and " + opt.scriptPath + " is a folder");
        if (std::string why; !Resources::ReadFile(opt.scriptPath, text, why))
            return Fail("cannot read the play script " + why);
        if (!PlayScript::Parse(opt.scriptPath, text, script, error)) return Fail(error);
    }

    std::string scene = opt.scene;
    // A scene given on the command line wins, and StartScene is then not called.
    if (scene.empty() && !StartScene(scene, error)) return Fail(error);
    if (!Resources::HasScene(scene)) return Fail("no scene named \"" + scene + "\" in the asset folders");

    if (!opt.lang.empty() && !Device::SetLanguageOverride(opt.lang))
        return Fail("--lang takes a language code such as en, ru, uk or zh, not \"" + opt.lang + "\"");
    // Only a warning: the run goes on. FirstStartLanguage gives 0 for English, so en itself is
    // left out, as 0 is the right answer for it.
    if (std::string language = Device::LanguageOf(opt.lang);
        !opt.lang.empty() && language != "en" && GameLocalization::FirstStartLanguage(language) == 0)
        std::cerr << "mushroom-forest: --lang " << opt.lang
                  << ": the game does not start in this language; a first start picks English\n";

    Platform platform;
    if (!platform.Open(opt.headless, error))
        return Fail("cannot open a window (" + error + "); run with --headless, or under xvfb-run -a");

    Prefs::Open(opt.prefsPath.empty() ? Prefs::DefaultPath() : opt.prefsPath);
    // The same --seed starts the same random sequence; without one the clock's tick count is the
    // seed, so runs differ.
    Random::InitState(opt.seed ? *opt.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    if (opt.weather) WeatherManager::forcedWeather = *opt.weather;
    Engine::Init();
    // Tied to --dt because with a fixed step the frames no longer follow the clock, while work
    // done beside them still takes real time.
    SceneManager::waitForParse = opt.dt.has_value();
    platform.InstallServices(opt.ads);
    if (!SceneManager::LoadScene(scene)) {
        Engine::Shutdown();
        platform.Close();
        return Fail("the start scene \"" + scene + "\" could not be loaded (see the log)");
    }

    // The script reaches the game through these callbacks. Several hold references to locals of
    // main, which is sound because script.Advance is called only in the loop below, while they are
    // alive.
    ScriptActions actions;
    actions.sceneLoaded = [](const std::string& n) { return SceneManager::IsLoaded(n); };
    actions.logContains = [&logLines](const std::string& t) { return logLines.Contains(t); };
    actions.click = [](const std::string& n, std::string& err) { return Platform::ClickByName(n, err); };
    actions.down = [](const std::string& n, std::string& err) { return Platform::PressByName(n, true, err); };
    actions.up = [](const std::string& n, std::string& err) { return Platform::PressByName(n, false, err); };
    actions.screenshot = [&platform](const std::string& path, std::string& err) {
        return platform.Screenshot(path, err);
    };
    actions.accel = [](float x, float y, float z) { Device::SetAccelerometer(Vec3(x, y, z)); };
    // HasKey is asked first because GetInt falls back to 0: without it, expecting 0 would pass for
    // a key that was never stored.
    actions.prefHolds = [](const std::string& k, int v) { return Prefs::HasKey(k) && Prefs::GetInt(k, 0) == v; };
    PlayerSteering steering;
    // A mushroom is reached when the take button comes live for it, as it would for a player.
    steering.reachedRules.push_back([](GameObject& target) -> std::optional<bool> {
        // No say about other objects, which leaves them to later rules or to reachDistance.
        if (!target.GetComponent<Mushroom>()) return std::nullopt;
        const InputManager* input = WorldContext::Get<InputManager>();
        // A live button is not enough: the current mushroom must be the very one sought, or
        // another one passed on the way would count as reached.
        return input && input->btnTake && input->btnTake->live && WorldContext::Get<Mushroom>() &&
               &WorldContext::Get<Mushroom>()->gameObject() == &target;
    });
    CarDriving::TeachSeekCar(steering);
    CarDriving driving;
    // An axis names a stick or pad axis, or an on-screen steering wheel, turned there by a finger.
    actions.axis = [&driving](const std::string& n, float v) {
        // The on-screen wheel gets the first try at the name; false tells the script that neither
        // a wheel nor an axis took it.
        if (driving.HoldWheel(n, v)) return true;
        if (!Controls::IsAxisName(n)) return false;
        Controls::SetAxisOverride(n, v);
        return true;
    };
    actions.seek = [&steering](const std::string& name) { return steering.Seek(name); };
    // goto drives while the player drives the car, and walks otherwise.
    actions.goTo = [&steering, &driving](float x, float z) {
        // Chosen anew on each call, so getting into or out of the car during a goto switches
        // between driving and walking.
        return CarDriving::Driven() ? driving.GoTo(x, z) : steering.GoTo(x, z);
    };
    actions.look = [&steering](float x, float z) { return steering.Look(x, z); };
    actions.face = [&steering](const std::string& name) { return steering.Face(name); };
    actions.place = [](const std::string& name, float ahead, float right, std::string& err) {
        FpsController* fc = FpsController::fpsController();
        if (!WorldContext::Get<SpawnManager>() || !fc) return (err = "no player in a loaded world"), false;
        const Transform& t = fc->transform();
        // Flattened and made unit length again, so the offsets are true ground distances however
        // far the view is tilted. From x 10, z 5, facing +z with right along +x, ahead 3 and right
        // 1 give x 11, z 8.
        const Vec3 forward = glm::normalize(Vec3(t.Forward().x, 0, t.Forward().z));
        const Vec3 side = glm::normalize(Vec3(t.Right().x, 0, t.Right().z));
        const Vec3 at = t.Position() + forward * ahead + side * right;
        // Only x and z are passed in; the place logged below is read back from the object, height
        // included.
        if (PoolHandle h = MushroomSpawner::SpawnAt(name.c_str(), at.x, at.z); h.object) {
            const Vec3 p = h.object->transform().Position();
            char where[96];
            std::snprintf(where, sizeof where, " placed at %.2f %.2f %.2f", double(p.x), double(p.y), double(p.z));
            Log::Info("Play script: " + name + where);
            return true;
        }
        // An empty handle does not say why spawning failed, so the templates are searched by name
        // to tell an unknown mushroom from a spot without ground.
        bool known = false;
        for (const Ref<GameObject>& t : WorldContext::Get<SpawnManager>()->spawnTemplates)
            known |= t && t->name == name;
        err = known ? "no forest ground near there (past the loaded ground)" : "no mushroom of that name";
        return false;
    };
    // Both are released, since a goto may have used either one.
    actions.stopSteering = [&steering, &driving] {
        steering.Release();
        driving.Release();
    };
    actions.gameTime = [] { return Time::time; };
    actions.health = []() -> std::optional<float> {
        if (const FpsHealth* h = WorldContext::Get<FpsHealth>()) return h->currentHealth;
        return std::nullopt;
    };
    actions.timeScale = [] { return Time::timeScale; };
    actions.objectActive = [](const std::string& n) { return Platform::Shown(n); };
    actions.trace = [](const std::string& line) { Log::Info("Play script: " + line); };

    using Clock = std::chrono::steady_clock;
    // Started after the scene has loaded, so the first frame's step does not contain the loading
    // time.
    auto last = Clock::now();
    int exitCode = kExitClean;
    std::set<std::string> drawnScenes;  // for --scene-times
    // A negative opt.frames sets no limit.
    for (long frame = 0; opt.frames < 0 || frame < opt.frames; ++frame) {
        double dt;
        if (opt.dt) {
            dt = *opt.dt;
        } else {
            // The next frame is due one period after the last wake, 16.7 ms at 60 a second; a
            // target of 0 or less counts as 60. If a frame took 40 ms, the sleep returns at once
            // and dt is about 0.04. Lost time is not made up with shorter frames, because last
            // moves to now.
            int fps = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
            auto due = last + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(due);
            auto now = Clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        if (hasScript) {
            // Runs before the events and the frame, so axes and presses set by the script already
            // act in this frame.
            auto status = script.Advance(actions, dt);
            if (status == PlayScript::Status::Failed) {
                // Leaves the loop rather than main, so that the closing steps below still run and
                // the script's own exit code is returned.
                std::cerr << "mushroom-forest: " << script.Message() << "\n";
                exitCode = script.ExitCode();
                break;
            }
            if (status == PlayScript::Status::Quit) break;
            if (status == PlayScript::Status::Finished) {
                // Not advanced again once finished. With a --frames limit the game plays on up to
                // it; without one the run ends here.
                hasScript = false;
                if (opt.frames < 0) break;  // nothing drives the game any more
            }
        }
        if (!platform.PumpEvents()) break;
        Engine::Frame(dt);
        platform.Present();
        // Checked after Present, so a scene counts once it has been in a presented frame. The set
        // keeps names for the whole run, so a scene loaded a second time is not reported again.
        if (opt.sceneTimes)
            for (const std::string& name : SceneManager::LoadedSceneNames())
                if (drawnScenes.insert(name).second) {
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
                    char line[160];
                    std::snprintf(line, sizeof line, "Scene \"%s\" first drawn %.0f ms after start (frame %ld)",
                                  name.c_str(), ms, frame);
                    Log::Info(line);
                }
        // Asked at the end of the pass, so the frame in which quitting was requested is still
        // presented.
        if (Application::quitRequested || Device::QuitRequested()) break;
    }
    // Taken while the engine and the window are still up. It is skipped after a failed script,
    // whose exit code stands.
    if (!opt.screenshotPath.empty() && exitCode == kExitClean && !platform.Screenshot(opt.screenshotPath, error)) {
        std::cerr << "mushroom-forest: " << error << "\n";
        exitCode = kExitWriteFailed;
    }
    // The engine goes first, while the window, the prefs and any archive are still open for
    // whatever its shutdown does.
    Engine::Shutdown();
    platform.Close();
    Prefs::Close();
    PlatformFiles::CloseArchives();
    // This and the save check come after everything is closed, so failures during shutdown count
    // too. Each replaces only a clean exit code, so the first failure is the one returned.
    if (exitCode == kExitClean && Log::FileWriteFailed()) exitCode = kExitWriteFailed;  // reported when it failed
    if (exitCode == kExitClean && !GameSaver::AllSaved()) {
        std::cerr << "mushroom-forest: progress or settings of this run could not be saved (see the log)\n";
        exitCode = kExitWriteFailed;
    }
    return exitCode;
}
