#include "engine/data/SceneManager.h"

#include "engine/core/Background.h"
#include "engine/core/Engine.h"
#include "engine/core/Listeners.h"
#include "engine/core/Log.h"
#include "engine/data/Document.h"
#include "engine/data/Resources.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <future>
#include <limits>
#include <set>

namespace {
using Clock = std::chrono::steady_clock;

// What the worker hands back: the scene's document and those of the templates it needs that were
// not loaded when it was asked for, each after the templates it names in turn.
struct Parsed {
    Document doc;
    std::string error;
    std::vector<std::pair<std::string, Document>> templates;
    std::vector<std::pair<std::string, std::string>> refused;  // template, error
};

enum class Stage { Parsing, Templates, Building, Built, Waking };

struct Pending {
    std::shared_ptr<AsyncOperation> op;
    LoadSceneMode mode = LoadSceneMode::Single;
    Ref<Scene> scene;
    Stage stage = Stage::Parsing;
    std::future<Parsed> parsing;
    Document doc;
    std::vector<std::pair<std::string, Document>> templates;
    size_t nextTemplate = 0;
    std::unique_ptr<DocumentBuilder> templateBuilder;
    std::unique_ptr<DocumentBuilder> builder;
};

// The main-thread work one frame may still do.
struct Budget {
    int objects;
    Clock::time_point start = Clock::now();
    double ms;
    int given = objects;
    double Left() const { return ms - std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }
    bool Any() const { return objects > 0 && Left() > 0; }
};

std::vector<std::unique_ptr<Pending>> pending;
int systemId = 0;
std::set<std::string> templatesBeingBuilt;   // by some load, so that no other load builds them twice
std::vector<std::future<Parsed>> abandoned;  // parses of cancelled loads, dropped once finished
Listeners sceneChange;

void ParseTemplates(const std::vector<std::string>& names, std::set<std::string>& seen, std::vector<std::string>& chain,
                    Parsed& p)
{
    for (const std::string& name : names) {
        if (std::find(chain.begin(), chain.end(), name) != chain.end()) {
            p.refused.emplace_back(name, "template \"" + name + "\" refers to itself");
            continue;
        }
        if (!seen.insert(name).second) continue;
        Document doc;
        std::string error;
        if (!Resources::ParseTemplate(name, doc, error)) {
            p.refused.emplace_back(name, error);
            continue;
        }
        chain.push_back(name);
        ParseTemplates(doc.templates, seen, chain, p);
        chain.pop_back();
        p.templates.emplace_back(name, std::move(doc));
    }
}

// Runs on the worker: touches files, the registry (which locks) and nothing else of the world.
Parsed ParseFile(const std::string& name, const std::string& path, std::set<std::string> knownTemplates)
{
    Parsed p;
    if (path.empty()) {
        p.error = "no scene named \"" + name + "\" in the asset folders";
        return p;
    }
    std::string text;
    if (!Resources::ReadFile(path, text, p.error)) return p;
    if (!ParseDocument(path, text, p.doc, p.error, [](const std::string& n) { return Resources::HasTemplate(n); }))
        return p;
    std::vector<std::string> chain;
    ParseTemplates(p.doc.templates, knownTemplates, chain, p);
    return p;
}

std::set<std::string> KnownTemplates()
{
    auto known = Resources::KnownTemplates();
    return {known.begin(), known.end()};
}

std::unique_ptr<Pending> Request(const std::string& name, LoadSceneMode mode)
{
    auto p = std::make_unique<Pending>();
    p->op = std::make_shared<AsyncOperation>();
    p->op->sceneName = name;
    p->mode = mode;
    p->scene = Engine::CreateScene(name);
    p->scene->takingIn = true;
    p->op->scene = p->scene;
    return p;
}

// Drops whatever the load made (the builders roll back) and the scene itself.
void Cancel(Pending& p, std::string why)  // a copy: it may be the error of a builder this drops
{
    if (p.parsing.valid()) abandoned.push_back(std::move(p.parsing));
    if (p.templateBuilder) templatesBeingBuilt.erase(p.templates[p.nextTemplate].first);
    p.templateBuilder.reset();
    p.builder.reset();
    if (Scene* s = p.scene.Get()) Engine::UnloadScene(s);
    p.op->error = std::move(why);
    p.op->isDone = true;
}

void Fail(Pending& p, std::string error)
{
    Log::Error("Scene \"" + p.op->sceneName + "\" was not loaded: " + error);
    Cancel(p, std::move(error));
}

void TakeParse(Pending& p, Parsed parsed)
{
    if (!parsed.error.empty()) {
        Fail(p, parsed.error);
        return;
    }
    for (auto& [name, error] : parsed.refused)
        if (!Resources::TemplateKnown(name)) Resources::RefuseTemplate(name, error);
    p.doc = std::move(parsed.doc);
    p.templates = std::move(parsed.templates);
    p.stage = Stage::Templates;
}

// An object at a time, the clock read after each: one object of a world piece (a forest of a
// thousand trees, a group of colliders) can take a good part of a millisecond to make.
bool StepBuilder(DocumentBuilder& b, Budget& budget)
{
    while (budget.Any()) {
        bool done = b.Step(1);
        --budget.objects;
        if (done) return true;
    }
    return false;
}

// Keeps the template p's builder finished and moves p on to its next one.
void AdoptTemplate(Pending& p)
{
    const std::string& name = p.templates[p.nextTemplate].first;
    Resources::AdoptTemplate(name, *p.templateBuilder);
    templatesBeingBuilt.erase(name);
    p.templateBuilder.reset();
    ++p.nextTemplate;
}

// The load whose template builder is making `name`, if any is.
Pending* BuilderOf(const std::string& name)
{
    for (auto& other : pending)
        if (other->templateBuilder && other->templates[other->nextTemplate].first == name) return other.get();
    return nullptr;
}

// Every other loaded or waking scene goes before a single load wakes.
void UnloadOthers(Pending& p)
{
    std::vector<Ref<Scene>> others;
    for (Scene* s : Engine::Scenes())
        if (s != p.scene.Get() && !s->persistent && s->activated) others.emplace_back(s);
    for (auto& s : others) SceneManager::UnloadScene(s);
}

// One frame of one load's work. Hooks run only while waking (and in destroy hooks of the scenes a
// single load replaces), and may unload this very scene: after them the load may be over.
void Advance(Pending& p, Budget& budget)
{
    if (p.stage == Stage::Parsing) {
        if (SceneManager::waitForParse) p.parsing.wait();
        if (p.parsing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        TakeParse(p, p.parsing.get());
        if (p.op->isDone) return;
    }
    if (p.stage == Stage::Templates) {
        while (budget.Any()) {
            if (!p.templateBuilder) {
                while (p.nextTemplate < p.templates.size() &&
                       Resources::TemplateKnown(p.templates[p.nextTemplate].first))
                    ++p.nextTemplate;
                if (p.nextTemplate >= p.templates.size()) {
                    p.templates.clear();
                    p.stage = Stage::Building;
                    break;
                }
                auto& [name, doc] = p.templates[p.nextTemplate];
                if (!templatesBeingBuilt.insert(name).second) return;  // another load builds it: wait
                p.templateBuilder = std::make_unique<DocumentBuilder>(std::move(doc), nullptr, true);
            }
            if (StepBuilder(*p.templateBuilder, budget)) AdoptTemplate(p);
        }
        if (p.stage == Stage::Templates) return;
    }
    if (p.stage == Stage::Building) {
        if (!p.builder) p.builder = std::make_unique<DocumentBuilder>(std::move(p.doc), p.scene.Get(), false);
        StepBuilder(*p.builder, budget);
        if (p.builder->Failed()) {
            Fail(p, p.builder->Error());
            return;
        }
        p.op->progress = 0.9f * p.builder->Progress();
        if (p.builder->Progress() >= 1.f) {
            p.op->progress = 0.9f;
            p.builder.reset();
            p.stage = Stage::Built;
        }
        return;  // waking starts in the next frame
    }
    if (p.stage == Stage::Built) {
        if (p.mode == LoadSceneMode::Single) {
            sceneChange.Run();
            if (p.op->isDone || !p.scene) return;
            UnloadOthers(p);
        }
        if (p.op->isDone) return;
        if (p.mode == LoadSceneMode::Single || !Engine::ActiveScene()) Engine::SetActiveScene(p.scene.Get());
        Engine::BeginActivation(p.scene.Get());
        p.stage = Stage::Waking;
    }
    if (p.stage == Stage::Waking) {
        // One root at a time, and each taken in by the systems (its colliders into the physics
        // world, its navigation tiles, its terrain meshes) before the next wakes, so that a frame
        // never takes in more than one root's worth of woken objects.
        for (;;) {
            if (!Engine::TakeIn(budget.Left())) return;
            if (!p.scene->waking) break;
            if (!budget.Any()) return;
            int woken = 0;
            // maxMs 0: one root per call; a root that does not fit waits unless it is the slice's first work
            Engine::ActivateSlice(p.scene.Get(), budget.objects, 0, &woken, budget.objects == budget.given);
            if (woken == 0 && p.scene && p.scene->waking) return;
            budget.objects -= woken;
            if (p.op->isDone) return;
            if (!p.scene) {
                Cancel(p, "the scene was unloaded while it was waking");
                return;
            }
        }
        p.scene->isLoaded = true;
        p.scene->takingIn = false;
        p.scene->loadedFrame = Time::frameCount;
        p.op->progress = 1;
        p.op->isDone = true;
    }
}

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void DropFinishedParses()
{
    abandoned.erase(std::remove_if(abandoned.begin(), abandoned.end(),
                                   [](std::future<Parsed>& f) {
                                       return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
                                   }),
                    abandoned.end());
}
}  // namespace

void SceneManager::Install()
{
    if (Installed()) return;
    pending.clear();
    templatesBeingBuilt.clear();
    systemId = Engine::AddSystem(
        EnginePhase::FrameStart, [] { Step(); }, SystemOrder::SceneLoading);
    Engine::AddSystem(EnginePhase::Shutdown, [] {
        for (auto& p : pending)
            if (p->parsing.valid()) p->parsing.wait();
        pending.clear();
        templatesBeingBuilt.clear();
        for (auto& f : abandoned) f.wait();  // a parse reads the registry, which goes with the world
        abandoned.clear();
        sceneChange.Clear();
        Resources::UnloadAll();
        systemId = 0;
    });
}

bool SceneManager::Installed() { return systemId != 0; }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode)
{
    if (!Installed()) {
        Log::BeforeInstall("SceneManager", "LoadSceneAsync(\"" + name + "\")", "the scene is not loaded");
        auto op = std::make_shared<AsyncOperation>();
        op->sceneName = name;
        op->error = "SceneManager is not installed";
        op->isDone = true;
        return op;
    }
    auto p = Request(name, mode);
    p->parsing = Background::Run(
        [name, path = Resources::ScenePath(name), known = KnownTemplates()] { return ParseFile(name, path, known); });
    auto op = p->op;
    pending.push_back(std::move(p));
    return op;
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode)
{
    if (!Installed()) {
        Log::BeforeInstall("SceneManager", "LoadScene(\"" + name + "\")", "the scene is not loaded");
        return false;
    }
    auto p = Request(name, mode);
    TakeParse(*p, ParseFile(name, Resources::ScenePath(name), KnownTemplates()));
    while (!p->op->isDone) {
        Budget unlimited{std::numeric_limits<int>::max(), Clock::now(), std::numeric_limits<double>::infinity()};
        Advance(*p, unlimited);
        // With no limit, a load stays on its templates only to wait for one another load is
        // building: that build is finished here for both, as the other load would in its frames.
        if (p->op->isDone || p->stage != Stage::Templates) continue;
        const std::string& name = p->templates[p->nextTemplate].first;
        Pending* owner = BuilderOf(name);
        if (!owner) {
            Fail(*p, "template \"" + name + "\" is being built by a load that cannot go on from here");
            break;
        }
        Budget all{std::numeric_limits<int>::max(), Clock::now(), std::numeric_limits<double>::infinity()};
        if (StepBuilder(*owner->templateBuilder, all)) AdoptTemplate(*owner);
    }
    return p->op->error.empty();
}

void SceneManager::Step()
{
    double ms = waitForParse ? std::numeric_limits<double>::infinity() : sliceBudgetMs;
    Budget budget{objectsPerSlice, Clock::now(), ms};
    const double cpuStart = ThreadCpuMs();
    DropFinishedParses();
    for (size_t i = 0; i < pending.size(); ++i) {
        Pending& p = *pending[i];  // loads requested by hooks meanwhile join the end of the list
        if (p.op->isDone) continue;
        if (!p.scene) {
            Cancel(p, "the scene was unloaded before it finished loading");
            continue;
        }
        Advance(p, budget);
    }
    lastSliceMs = std::chrono::duration<double, std::milli>(Clock::now() - budget.start).count();
    lastSliceCpuMs = ThreadCpuMs() - cpuStart;
    pending.erase(
        std::remove_if(pending.begin(), pending.end(), [](const std::unique_ptr<Pending>& p) { return p->op->isDone; }),
        pending.end());
}

int SceneManager::AddSceneChangeListener(std::function<void()> fn) { return sceneChange.Add(std::move(fn)); }

void SceneManager::RemoveSceneChangeListener(int id) { sceneChange.Remove(id); }

bool SceneManager::UnloadScene(Ref<Scene> scene)
{
    Scene* s = scene.Get();
    if (!s || s->persistent) return false;
    Engine::UnloadScene(s);
    for (auto& p : pending)
        if (!p->op->isDone && p->scene.Handle() == scene.Handle())
            Cancel(*p, "the scene was unloaded before it finished loading");
    return true;
}

bool SceneManager::UnloadScene(const std::string& name)
{
    std::vector<Ref<Scene>> named;
    for (Scene* s : Engine::Scenes())
        if (s->name == name && !s->persistent) named.emplace_back(s);
    bool any = false;
    for (auto& s : named) any = UnloadScene(s) || any;
    return any;
}

std::vector<std::string> SceneManager::LoadedSceneNames()
{
    std::vector<std::string> out;
    for (Scene* s : Engine::Scenes())
        if (!s->persistent && s->isLoaded) out.push_back(s->name);
    return out;
}

bool SceneManager::IsLoaded(const std::string& name)
{
    for (auto& n : LoadedSceneNames())
        if (n == name) return true;
    return false;
}
