#include "engine/data/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Document.h"
#include "engine/data/Resources.h"

#include <chrono>
#include <future>

namespace {
struct Parsed {
    Document doc;
    std::string error;
};

struct Pending {
    std::shared_ptr<AsyncOperation> op;
    LoadSceneMode mode;
    std::future<Parsed> parsing;
    std::unique_ptr<DocumentBuilder> builder;
    Scene* scene = nullptr;
    bool ready = false;  // every object made: activation is next
};

std::vector<std::unique_ptr<Pending>> pending;
int systemId = 0;

Parsed ParseFile(const std::string& name, const std::string& path)
{
    Parsed p;
    if (path.empty()) {
        p.error = "no scene named \"" + name + "\" in the asset folders";
        return p;
    }
    std::string text;
    if (!Resources::ReadFile(path, text)) {
        p.error = path + ": cannot be read";
        return p;
    }
    ParseDocument(path, text, p.doc, p.error, [](const std::string& n) { return Resources::HasTemplate(n); });
    return p;
}

void Activate(Pending& p)
{
    if (p.mode == LoadSceneMode::Single)
        for (Scene* s : Engine::Scenes())
            if (s != p.scene && !s->persistent && s->isLoaded) Engine::UnloadScene(s);
    p.scene->isLoaded = true;
    if (p.mode == LoadSceneMode::Single || !Engine::ActiveScene()) Engine::SetActiveScene(p.scene);
    Engine::ActivateScene(p.scene);
    p.op->scene = p.scene;
    p.op->progress = 1;
    p.op->isDone = true;
}

void Fail(Pending& p, const std::string& error)
{
    Log::Error("Scene \"" + p.op->sceneName + "\" was not loaded: " + error);
    if (p.scene) Engine::UnloadScene(p.scene);
    p.scene = nullptr;
    p.op->error = error;
    p.op->isDone = true;
}
} // namespace

void SceneManager::Install()
{
    if (Installed()) return;
    pending.clear();
    systemId = Engine::AddSystem(EnginePhase::FrameStart, [] { Step(); }, SystemOrder::SceneLoading);
    Engine::AddSystem(EnginePhase::Shutdown, [] {
        for (auto& p : pending)
            if (p->parsing.valid()) p->parsing.wait();
        pending.clear();
        Resources::UnloadAll();
        systemId = 0;
    });
}

bool SceneManager::Installed() { return systemId != 0; }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode)
{
    auto p = std::make_unique<Pending>();
    p->op = std::make_shared<AsyncOperation>();
    p->op->sceneName = name;
    p->mode = mode;
    std::string path = Resources::ScenePath(name);
    p->parsing = std::async(std::launch::async, ParseFile, name, path);
    auto op = p->op;
    pending.push_back(std::move(p));
    return op;
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode)
{
    Pending p;
    p.op = std::make_shared<AsyncOperation>();
    p.op->sceneName = name;
    p.mode = mode;
    Parsed parsed = ParseFile(name, Resources::ScenePath(name));
    if (!parsed.error.empty()) {
        Fail(p, parsed.error);
        return false;
    }
    p.scene = Engine::CreateScene(name);
    DocumentBuilder builder(std::move(parsed.doc), p.scene, false);
    while (!builder.Step(1 << 30)) {
    }
    if (builder.Failed()) {
        Fail(p, builder.Error());
        return false;
    }
    Activate(p);
    return true;
}

void SceneManager::Step()
{
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    int budget = objectsPerSlice;
    lastSliceMs = 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        Pending& p = *pending[i];
        if (p.op->isDone) continue;
        if (!p.builder) {
            if (waitForParse) p.parsing.wait();
            if (p.parsing.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
            Parsed parsed = p.parsing.get();
            if (!parsed.error.empty()) {
                Fail(p, parsed.error);
                continue;
            }
            p.scene = Engine::CreateScene(p.op->sceneName);
            p.builder = std::make_unique<DocumentBuilder>(std::move(parsed.doc), p.scene, false);
        }
        if (p.ready) {
            Activate(p);
            continue;
        }
        while (budget > 0) {
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (ms >= sliceBudgetMs) break;
            int chunk = std::min(budget, 25);
            bool done = p.builder->Step(chunk);
            budget -= chunk;
            if (done) break;
        }
        if (p.builder->Failed()) {
            Fail(p, p.builder->Error());
            continue;
        }
        p.op->progress = 0.9f * p.builder->Progress();
        if (p.builder->Progress() >= 1.f) {
            p.op->progress = 0.9f;
            p.ready = true;
        }
    }
    lastSliceMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    pending.erase(std::remove_if(pending.begin(), pending.end(), [](const std::unique_ptr<Pending>& p) { return p->op->isDone; }),
                  pending.end());
}

bool SceneManager::UnloadScene(const std::string& name)
{
    Scene* s = Engine::FindScene(name);
    if (!s || s->persistent) return false;
    Engine::UnloadScene(s);
    return true;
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
