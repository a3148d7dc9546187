#include "engine/nav/Navigation.h"

#include "engine/core/Background.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ServiceState.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshData.h"

#include "engine/core/Log.h"
#include "engine/nav/NavTileSet.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>

namespace {
struct ReadTiles {
    NavTileSet set;
    std::string error;  // empty when the file read
};

struct TilesOnTheirWay {
    Ref<NavMeshData> data;
    std::future<ReadTiles> reading;
    bool adding = false;  // read, and its tiles going in (the component holds the handle)
};

struct State {
    std::vector<TilesOnTheirWay> tiles;             // in the order they were asked for
    std::vector<std::future<ReadTiles>> abandoned;  // reads whose component went, dropped once finished
    std::unique_ptr<NavMesh> mesh;
    std::unique_ptr<NavCrowd> crowd;  // made after the mesh, gone before it
    ComponentList<NavAgent> agents;   // enabled, on active objects
};
constexpr auto& S = ServiceState<State>;
}  // namespace

void Navigation::Install(const NavMeshSettings& settings)
{
    if (Installed()) return;
    State& s = S();
    s.mesh = std::make_unique<NavMesh>(settings);
    s.crowd = std::make_unique<NavCrowd>(*s.mesh);
    Engine::AddSystem(
        EnginePhase::Update, [] { Step(Time::deltaTime); }, SystemOrder::Navigation);
    Engine::AddIntake([](double ms) { return TakeInTiles(ms, std::isinf(ms)); });
    Engine::AddSystem(EnginePhase::Shutdown, [] {
        State& st = S();
        for (auto& t : st.tiles)  // reads still running finish first
            if (t.reading.valid()) t.reading.wait();
        for (auto& f : st.abandoned) f.wait();
        st.tiles.clear();
        st.abandoned.clear();
        st.agents.Clear();
        st.crowd.reset();
        st.mesh.reset();
    });
}

bool Navigation::Installed() { return S().mesh != nullptr; }

namespace {
struct Detached {
    NavMesh mesh{NavMeshSettings{}};
    NavCrowd crowd{mesh};
};
Detached& DetachedBeforeInstall(const char* call)
{
    Log::BeforeInstall("Navigation", call, "using an empty mesh that belongs to no world");
    static Detached d;
    return d;
}
}  // namespace

NavMesh& Navigation::Mesh()
{
    if (!Installed()) return DetachedBeforeInstall("the navigation mesh used").mesh;
    TakeInTiles(std::numeric_limits<double>::infinity(), true);
    return *S().mesh;
}

NavMesh* Navigation::MeshAsIs() { return S().mesh.get(); }

NavCrowd& Navigation::Crowd()
{
    if (!Installed()) return DetachedBeforeInstall("the crowd used").crowd;
    TakeInTiles(std::numeric_limits<double>::infinity(), true);
    return *S().crowd;
}

bool Navigation::SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask, Vec3& out)
{
    if (!Installed()) return false;
    TakeInTiles(std::numeric_limits<double>::infinity(), true);
    return S().mesh->SamplePosition(point, maxDistance, areaMask, &out);
}

void Navigation::AddTilesLater(NavMeshData* data, const std::string& path)
{
    S().tiles.push_back({data, Background::Run([path] {
                             ReadTiles r;
                             NavTileSet::Load(path, r.set, r.error);
                             return r;
                         })});
}

void Navigation::Forget(NavMeshData* data)
{
    State& s = S();
    for (auto it = s.tiles.begin(); it != s.tiles.end(); ++it)
        if (it->data.Get() == data) {
            if (it->reading.valid()) s.abandoned.push_back(std::move(it->reading));
            s.tiles.erase(it);
            return;
        }
}

// Adding a piece's tiles links them to their neighbours on the main thread: a few milliseconds in
// all, so a budgeted call adds them a tile at a time while its time lasts, the sets in the order
// they were asked for.
bool Navigation::TakeInTiles(double ms, bool wait)
{
    State& s = S();
    std::erase_if(s.abandoned, [](std::future<ReadTiles>& f) {
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (s.tiles.empty() || !s.mesh) return s.tiles.empty();
    const auto start = std::chrono::steady_clock::now();
    auto left = [&] {
        return ms - std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    for (size_t i = 0; i < s.tiles.size();) {
        TilesOnTheirWay& t = s.tiles[i];
        NavMeshData* d = t.data.Get();
        if (!t.adding) {
            const bool ready = wait || t.reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            if (!ready) {
                ++i;
                continue;
            }
            ReadTiles r = t.reading.get();
            if (!d) {
                s.tiles.erase(s.tiles.begin() + std::ptrdiff_t(i));
                continue;
            }
            if (!r.error.empty()) Log::Error("NavMesh: cannot load " + r.error);
            else d->handle = s.mesh->BeginTiles(std::move(r.set));  // 0 after the mesh's own error line
            t.adding = true;
        }
        if (d && d->handle && !s.mesh->AddSomeTiles(d->handle, left())) return false;
        s.tiles.erase(s.tiles.begin() + std::ptrdiff_t(i));
    }
    return s.tiles.empty();
}

void Navigation::Step(float dt)
{
    if (!Installed()) return;
    State& s = S();
    // Nothing below runs game code, so the list holds still while it is walked.
    for (const Ref<NavAgent>& r : s.agents)
        if (NavAgent* a = r.Get()) {
            a->SyncParams();
            const Vec3 p = a->transform().Position();
            if (glm::distance(p, a->placed) > 1e-3f) {
                // Moved by hand: stand there, and walk on to the same destination.
                const bool had = s.crowd->HasPath(a->agent) || s.crowd->PathPending(a->agent);
                const Vec3 goal = s.crowd->Destination(a->agent);
                s.crowd->Warp(a->agent, p);
                if (had) s.crowd->SetDestination(a->agent, goal);
                a->placed = p;
            }
        }
    s.crowd->Update(dt);
    for (const Ref<NavAgent>& r : s.agents)
        if (NavAgent* a = r.Get()) a->Follow(dt);
}

void Navigation::Add(NavAgent* agent) { S().agents.Add(agent); }

void Navigation::Remove(NavAgent* agent) { S().agents.Remove(agent); }

void RegisterNavComponents()
{
    MF_REGISTER(NavMeshData);
    MF_REGISTER(NavAgent);
}
