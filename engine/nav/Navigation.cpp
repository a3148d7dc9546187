#include "engine/nav/Navigation.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshData.h"

#include <algorithm>
#include <memory>

namespace {
struct State {
    std::unique_ptr<NavMesh> mesh;
    std::unique_ptr<NavCrowd> crowd;     // made after the mesh, gone before it
    std::vector<Ref<NavAgent>> agents;   // enabled, on active objects
};
State& S()
{
    static State s;
    return s;
}
} // namespace

void Navigation::Install(const NavMeshSettings& settings)
{
    if (Installed()) return;
    State& s = S();
    s.mesh = std::make_unique<NavMesh>(settings);
    s.crowd = std::make_unique<NavCrowd>(*s.mesh);
    Engine::AddSystem(EnginePhase::Update, [] { Step(Time::deltaTime); }, SystemOrder::Navigation);
    Engine::AddSystem(EnginePhase::Shutdown, [] {
        State& st = S();
        st.agents.clear();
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
} // namespace

NavMesh& Navigation::Mesh()
{
    if (!Installed()) return DetachedBeforeInstall("the navigation mesh used").mesh;
    return *S().mesh;
}

NavCrowd& Navigation::Crowd()
{
    if (!Installed()) return DetachedBeforeInstall("the crowd used").crowd;
    return *S().crowd;
}

bool Navigation::SamplePosition(Vec3 point, float maxDistance, uint32_t areaMask, Vec3& out)
{
    return Installed() && S().mesh->SamplePosition(point, maxDistance, areaMask, &out);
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

void Navigation::Add(NavAgent* agent) { S().agents.push_back(agent); }

void Navigation::Remove(NavAgent* agent)
{
    std::erase_if(S().agents, [agent](const Ref<NavAgent>& r) { return !r || r.Get() == agent; });
}

void RegisterNavComponents()
{
    MF_REGISTER(NavMeshData);
    MF_REGISTER(NavAgent);
}
