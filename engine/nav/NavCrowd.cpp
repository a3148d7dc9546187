#include "engine/nav/NavCrowd.h"

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

#include "DetourCrowd.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshQuery.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPlaceRadius = 2.0f;   // how far from the mesh an agent may be put down
constexpr float kArrivalSlack = 0.1f;  // braking ends this close to the stopping distance
constexpr int kMaxStraightPath = 256;
constexpr int kVisibilityEvery = 4;  // updates between one agent's look for a shortcut along its path
constexpr unsigned kSteering =
    DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_TOPO;

Vec3 V(const float* p) { return Vec3(p[0], p[1], p[2]); }

}  // namespace

NavCrowd::NavCrowd(NavMesh& mesh, int maxAgents, float maxAgentRadius) : mesh(mesh)
{
    crowd = dtAllocCrowd();
    if (!mesh.DetourMesh() || !crowd || !crowd->init(maxAgents, maxAgentRadius, mesh.DetourMesh())) {
        Log::Error("NavCrowd: cannot be created without a navigation mesh");
        dtFreeCrowd(crowd);
        crowd = nullptr;
        return;
    }
    filterMasks[0] = NavAllAreas;
    filterCount = 1;
    crowd->getEditableFilter(0)->setIncludeFlags(0xffff);

    // Avoidance samples velocities in 3 refinements of 7 directions on 2 rings (Detour's default
    // refines 5 times): 45 samples instead of 75, a choice as good among trunks and neighbours.
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 7;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(0, &avoid);
}

NavCrowd::~NavCrowd() { dtFreeCrowd(crowd); }

NavCrowd::Agent* NavCrowd::Find(int id)
{
    auto it = agents.find(id);
    return it == agents.end() ? nullptr : &it->second;
}

const NavCrowd::Agent* NavCrowd::Find(int id) const
{
    auto it = agents.find(id);
    return it == agents.end() ? nullptr : &it->second;
}

int NavCrowd::FilterFor(uint32_t areaMask)
{
    const uint16_t include = uint16_t(areaMask & 0xffff);
    for (int i = 0; i < filterCount; ++i)
        if (uint16_t(filterMasks[i] & 0xffff) == include) return i;
    if (filterCount == DT_CROWD_MAX_QUERY_FILTER_TYPE) {
        Log::Warning("NavCrowd: more than 16 different area masks; an agent walks on every area");
        return 0;
    }
    filterMasks[filterCount] = areaMask;
    crowd->getEditableFilter(filterCount)->setIncludeFlags(include);
    crowd->getEditableFilter(filterCount)->setExcludeFlags(0);
    return filterCount++;
}

void NavCrowd::Configure(Agent& a, float maxSpeed)
{
    const NavAgentParams& s = a.params;
    dtCrowdAgentParams p{};
    p.radius = s.radius;
    p.height = s.height;
    p.maxAcceleration = s.acceleration;
    p.maxSpeed = maxSpeed;
    p.collisionQueryRange = std::max(s.radius * 12, 1.0f);
    p.pathOptimizationRange = std::max(s.radius * 30, 5.0f);
    p.separationWeight = 2.0f;
    p.updateFlags = kSteering | DT_CROWD_OPTIMIZE_VIS;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = uint8_t(FilterFor(s.areaMask));
    if (a.slot >= 0) crowd->updateAgentParameters(a.slot, &p);
    else a.slot = crowd->addAgent(&a.position.x, &p);
}

bool NavCrowd::Join(Agent& a, Vec3 position)
{
    Vec3 onMesh;
    a.position = mesh.SamplePosition(position, kPlaceRadius, a.params.areaMask, &onMesh) ? onMesh : position;
    Configure(a, a.params.speed);
    return a.slot >= 0;
}

void NavCrowd::Leave(Agent& a)
{
    if (a.slot < 0) return;
    a.position = V(crowd->getAgent(a.slot)->npos);
    crowd->removeAgent(a.slot);
    a.slot = -1;
}

void NavCrowd::Request(Agent& a)
{
    if (a.slot < 0 || !a.hasDestination) return;
    const dtCrowdAgent* ag = crowd->getAgent(a.slot);
    const float ext[3] = {0.5f, 1.0f, 0.5f};
    dtPolyRef ref = 0;
    float nearest[3];
    crowd->getNavMeshQuery()->findNearestPoly(&a.destination.x, ext, crowd->getFilter(ag->params.queryFilterType), &ref,
                                              nearest);
    if (ref) crowd->requestMoveTarget(a.slot, ref, nearest);
}

int NavCrowd::AddAgent(Vec3 position, const NavAgentParams& params)
{
    if (!crowd) return 0;
    Agent a;
    a.params = params;
    if (!Join(a, position)) {
        Log::Warning("NavCrowd: no room for another agent");
        return 0;
    }
    const int id = nextId++;
    agents.emplace(id, a);
    return id;
}

void NavCrowd::RemoveAgent(int id)
{
    if (Agent* a = Find(id)) {
        Leave(*a);
        agents.erase(id);
    }
}

void NavCrowd::SetParams(int id, const NavAgentParams& params)
{
    if (Agent* a = Find(id)) {
        a->params = params;
        if (a->slot >= 0) Configure(*a, params.speed);
    }
}

NavAgentParams NavCrowd::Params(int id) const
{
    const Agent* a = Find(id);
    return a ? a->params : NavAgentParams{};
}

void NavCrowd::SetSpeed(int id, float speed)
{
    if (Agent* a = Find(id)) a->params.speed = std::max(0.0f, speed);
}

void NavCrowd::SetEnabled(int id, bool enabled)
{
    Agent* a = Find(id);
    if (!a || a->enabled == enabled) return;
    a->enabled = enabled;
    if (!enabled) {
        Leave(*a);
    } else if (Join(*a, a->position)) {
        Request(*a);
    } else {
        Log::Warning("NavCrowd: no room to enable an agent again");
        a->enabled = false;
    }
}

bool NavCrowd::Enabled(int id) const
{
    const Agent* a = Find(id);
    return a && a->enabled;
}

bool NavCrowd::Warp(int id, Vec3 point)
{
    Agent* a = Find(id);
    if (!a || !std::isfinite(point.x + point.y + point.z)) return false;
    a->hasDestination = false;
    Vec3 onMesh;
    const bool found = mesh.SamplePosition(point, kPlaceRadius, a->params.areaMask, &onMesh);
    if (a->slot < 0) {
        a->position = found ? onMesh : point;
        return found;
    }
    Leave(*a);
    Join(*a, point);
    return found;
}

bool NavCrowd::SetDestination(int id, Vec3 point)
{
    Agent* a = Find(id);
    if (!a || !std::isfinite(point.x + point.y + point.z)) return false;
    Vec3 onMesh;
    if (!mesh.SamplePosition(point, destinationSnap, a->params.areaMask, &onMesh)) return false;
    a->hasDestination = true;
    a->destination = onMesh;
    Request(*a);
    return true;
}

void NavCrowd::ResetPath(int id)
{
    Agent* a = Find(id);
    if (!a) return;
    a->hasDestination = false;
    if (a->slot >= 0) crowd->resetMoveTarget(a->slot);
}

bool NavCrowd::HasPath(int id) const
{
    const Agent* a = Find(id);
    if (!a || a->slot < 0 || !a->hasDestination) return false;
    const dtCrowdAgent* ag = crowd->getAgent(a->slot);
    return ag->state == DT_CROWDAGENT_STATE_WALKING && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavCrowd::PathPending(int id) const
{
    const Agent* a = Find(id);
    if (!a || !a->hasDestination) return false;
    if (a->slot < 0) return true;
    const dtCrowdAgent* ag = crowd->getAgent(a->slot);
    return ag->state == DT_CROWDAGENT_STATE_INVALID || ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Distance along the few corners the crowd keeps ahead of the agent; complete when they reach the
// path's end, otherwise only a lower bound.
float NavCrowd::DistanceFromCorners(const Agent& a, bool& complete) const
{
    const dtCrowdAgent* ag = crowd->getAgent(a.slot);
    complete = ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
    float d = 0;
    Vec3 from = V(ag->npos);
    for (int i = 0; i < ag->ncorners; ++i) {
        const Vec3 c = V(&ag->cornerVerts[i * 3]);
        d += glm::distance(from, c);
        from = c;
    }
    return d;
}

float NavCrowd::PathLength(const Agent& a) const
{
    bool complete = false;
    const float d = DistanceFromCorners(a, complete);
    if (complete) return d;
    const dtCrowdAgent* ag = crowd->getAgent(a.slot);
    float points[kMaxStraightPath * 3];
    int n = 0;
    const dtStatus status = crowd->getNavMeshQuery()->findStraightPath(
        ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(), points, nullptr,
        nullptr, &n, kMaxStraightPath);
    if (dtStatusFailed(status) || n == 0) return d;
    float total = 0;
    for (int i = 1; i < n; ++i) total += glm::distance(V(&points[(i - 1) * 3]), V(&points[i * 3]));
    return std::max(total, d);
}

float NavCrowd::RemainingDistance(int id) const { return HasPath(id) ? PathLength(*Find(id)) : 0.0f; }

bool NavCrowd::ReachedDestination(int id) const
{
    if (!HasPath(id)) return false;
    const Agent& a = *Find(id);
    if (crowd->getAgent(a.slot)->partial) return false;
    bool complete = false;
    const float d = DistanceFromCorners(a, complete);
    return complete && d <= a.params.stoppingDistance + kArrivalSlack;
}

Vec3 NavCrowd::Destination(int id) const
{
    const Agent* a = Find(id);
    return a && a->hasDestination ? a->destination : Position(id);
}

Vec3 NavCrowd::Position(int id) const
{
    const Agent* a = Find(id);
    if (!a) return Vec3(0);
    return a->slot >= 0 ? V(crowd->getAgent(a->slot)->npos) : a->position;
}

Vec3 NavCrowd::Velocity(int id) const
{
    const Agent* a = Find(id);
    if (!a || a->slot < 0) return Vec3(0);
    const dtCrowdAgent* ag = crowd->getAgent(a->slot);
    return ag->state == DT_CROWDAGENT_STATE_WALKING ? V(ag->vel) : Vec3(0);
}

bool NavCrowd::OnNavMesh(int id) const
{
    const Agent* a = Find(id);
    return a && a->slot >= 0 && crowd->getAgent(a->slot)->state == DT_CROWDAGENT_STATE_WALKING;
}

void NavCrowd::Update(float dt)
{
    if (!crowd) return;
    for (auto& [id, a] : agents) {
        if (a.slot < 0) continue;
        dtCrowdAgent* ag = crowd->getEditableAgent(a.slot);
        if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
            // Its ground was unloaded or never loaded: put it down as soon as a tile is under it.
            Vec3 onMesh;
            if (!mesh.SamplePosition(V(ag->npos), kPlaceRadius, a.params.areaMask, &onMesh)) continue;
            Leave(a);
            Join(a, onMesh);
            Request(a);
            ag = crowd->getEditableAgent(a.slot);
        } else if (a.hasDestination &&
                   (ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_FAILED)) {
            // The crowd dropped a target whose tile went away, or found no path: ask again now and then.
            a.retryIn -= dt;
            if (a.retryIn <= 0) {
                a.retryIn = 0.5f;
                Request(a);
            }
        }

        // Detour has no stopping distance: cap the speed so that braking at full deceleration ends
        // there, which also keeps the agent from coasting past it.
        float maxSpeed = a.params.speed;
        if (a.hasDestination && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            bool complete = false;
            const float d = DistanceFromCorners(a, complete);
            if (complete) {
                const float left = std::max(0.0f, d - a.params.stoppingDistance);
                maxSpeed = std::min(maxSpeed, std::sqrt(2 * a.params.acceleration * left));
                if (left <= 0) maxSpeed = 0;
            }
        }
        ag->params.maxSpeed = maxSpeed;

        // The shortcut along the path (a ray cast over the mesh) is looked for on every fourth
        // update of each agent, the agents taking turns, rather than on every one.
        // Avoidance steers around other agents; an agent with none near it (as of the last update)
        // walks its path's corners, which already go round the holes in the mesh, and the sampling
        // it would do is most of what the crowd costs.
        unsigned flags = kSteering;
        if ((a.slot + updates) % kVisibilityEvery == 0) flags |= DT_CROWD_OPTIMIZE_VIS;
        if (ag->nneis == 0) flags &= ~unsigned(DT_CROWD_OBSTACLE_AVOIDANCE);
        ag->params.updateFlags = uint8_t(flags);
    }
    ++updates;
    crowd->update(dt, nullptr);
}
