/*
 * Ties a game object to one agent in the shared crowd, which it knows only by id. The first
 * successful OnEnable creates the agent; disabling takes it out of the crowd's simulation but
 * keeps the id, and OnDestroy gives it up. SyncParams carries changed fields to the crowd, and
 * Follow brings the crowd's position and heading back to the transform. Until an agent exists, a
 * destination waits in pending.
 */
#include "engine/nav/NavAgent.h"

#include "engine/core/FieldCodecs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/Navigation.h"

#include <cmath>

namespace {
// Slower than this the agent keeps its facing instead of turning with every nudge of the crowd.
constexpr float kTurnSpeed = 0.1f;

float YawOf(Vec3 dir) { return glm::degrees(std::atan2(dir.x, dir.z)); }
}  // namespace

void NavAgent::Describe(TypeInfo<NavAgent>& t)
{
    t.Field("speed", &NavAgent::speed);
    t.Field("acceleration", &NavAgent::acceleration);
    t.Field("angularSpeed", &NavAgent::angularSpeed);
    t.Field("stoppingDistance", &NavAgent::stoppingDistance);
    t.Field("radius", &NavAgent::radius);
    t.Field("height", &NavAgent::height);
    t.Field("areaMask", &NavAgent::areaMask);
    t.Field("isStopped", &NavAgent::isStopped);
    t.Op("ResetPath", &NavAgent::ResetPath);
}

void NavAgent::OnEnable()
{
    if (!Navigation::Installed()) {
        Log::BeforeInstall("Navigation", "an agent on \"" + gameObject().name + "\" enabled", "it does not move");
        return;
    }
    NavCrowd& crowd = Navigation::Crowd();
    const Vec3 p = transform().Position();
    if (!agent) {
        // A new agent starts from default parameters, so what an earlier one was given no longer
        // counts.
        applied = {};
        agent = crowd.AddAgent(p, {});
        // The id stays 0 and a pending destination is kept, so the next enable tries again.
        if (!agent) {
            Log::Error("NavAgent: " + gameObject().name + ": the crowd is full");
            return;
        }
        placed = p;
        // Must come before the pending target, because the crowd looks for the target's spot with
        // the agent's area mask.
        SyncParams();
        if (hasPending) crowd.SetDestination(agent, pending);
        hasPending = false;
    } else {
        crowd.SetEnabled(agent, true);
    }
    Navigation::Add(this);
}

void NavAgent::OnDisable()
{
    Navigation::Remove(this);
    if (agent && Navigation::Installed()) Navigation::Crowd().SetEnabled(agent, false);
}

void NavAgent::OnDestroy()
{
    if (agent && Navigation::Installed()) Navigation::Crowd().RemoveAgent(agent);
    agent = 0;
}

void NavAgent::SyncParams()
{
    // Stopping is sent as a speed of zero, which leaves the path in place. The turning rate is
    // absent because Follow applies it itself.
    const Applied want{isStopped ? 0.f : speed, acceleration, stoppingDistance, radius, height, areaMask};
    if (want == applied) return;
    applied = want;
    NavAgentParams p;
    p.speed = want.speed;
    p.acceleration = want.acceleration;
    p.stoppingDistance = want.stoppingDistance;
    p.radius = want.radius;
    p.height = want.height;
    p.areaMask = uint32_t(want.areaMask);
    Navigation::Crowd().SetParams(agent, p);
}

bool NavAgent::SetDestination(const Vec3& target)
{
    if (!agent) {
        // Kept even when the answer below is false; OnEnable passes it on.
        pending = target;
        hasPending = true;
        Vec3 onMesh;
        return Navigation::Installed() &&
               Navigation::SamplePosition(target, Navigation::Crowd().destinationSnap, uint32_t(areaMask), onMesh);
    }
    // A mask changed this frame has to count for this target already.
    SyncParams();
    return Navigation::Crowd().SetDestination(agent, target);
}

void NavAgent::ResetPath()
{
    hasPending = false;
    if (agent) Navigation::Crowd().ResetPath(agent);
}

bool NavAgent::Warp(const Vec3& position)
{
    hasPending = false;
    if (!agent) {
        transform().SetPosition(position);
        Vec3 onMesh;
        return Navigation::SamplePosition(position, 2, uint32_t(areaMask), onMesh);
    }
    NavCrowd& crowd = Navigation::Crowd();
    const bool found = crowd.Warp(agent, position);
    // Read back because the crowd may have snapped the point to the mesh. A point that is not
    // finite leaves the agent, and so the object, where it was.
    transform().SetPosition(crowd.Position(agent));
    placed = transform().Position();
    return found;
}

Vec3 NavAgent::destination() const
{
    if (!agent) return hasPending ? pending : transform().Position();
    return Navigation::Crowd().Destination(agent);
}

bool NavAgent::hasPath() const { return agent && Navigation::Crowd().HasPath(agent); }

bool NavAgent::pathPending() const { return agent ? Navigation::Crowd().PathPending(agent) : hasPending; }

float NavAgent::remainingDistance() const { return agent ? Navigation::Crowd().RemainingDistance(agent) : 0.f; }

bool NavAgent::ReachedDestination() const { return agent && Navigation::Crowd().ReachedDestination(agent); }

Vec3 NavAgent::velocity() const { return agent ? Navigation::Crowd().Velocity(agent) : Vec3(0); }

bool NavAgent::isOnNavMesh() const { return agent && Navigation::Crowd().OnNavMesh(agent); }

void NavAgent::Follow(float dt)
{
    NavCrowd& crowd = Navigation::Crowd();
    Transform& t = transform();
    t.SetPosition(crowd.Position(agent));
    placed = t.Position();
    const Vec3 v = crowd.Velocity(agent);
    if (glm::length(Vec2(v.x, v.z)) < kTurnSpeed) return;
    const float target = YawOf(v);
    const float current = YawOf(t.Forward());
    // Takes the short way round: from 170 to -170 degrees the difference of -340 becomes 20. At
    // 360 degrees a second and 1/60 s the step is 6, so the yaw becomes 176.
    const float delta = std::remainder(target - current, 360.f);
    const float step = angularSpeed * dt;
    const float yaw = std::abs(delta) <= step ? target : current + std::copysign(step, delta);
    t.SetRotation(QuatEuler(0, yaw, 0));
}
