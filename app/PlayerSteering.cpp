#include "app/PlayerSteering.h"

#include "engine/controls/Controls.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/CameraComponent.h"
#include "game/player/FpsController.h"
#include "game/player/FpsHealth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {
constexpr float kTurnRate = 25;          // per second: the share of the view's error turned away
constexpr float kMaxTurnRate = 270;      // degrees per second, as a quick swipe turns
constexpr float kWalkCone = 60;          // degrees between the facing and what the view turns to, to walk
constexpr float kStandDistance = 0.4f;   // seek stops walking this near and only looks
constexpr float kDirectDistance = 2.5f;  // seek walks straight at a target this near
constexpr float kGoalMoved = 0.5f;       // a target that moved this far is planned for again
constexpr float kCornerReach = 0.5f;     // a path corner this near is passed
constexpr double kReplanEvery = 1.0;     // seconds of game time between plans of a route
constexpr float kProbeStep = 8;          // metres between probes for the mesh toward a far point
constexpr int kMaxProbes = 256;
constexpr float kLookedAt = 0.3f;  // degrees off the point a look ends at
constexpr float kFacedAt = 2;      // and off an object it faces, which may be moving

float Deg(float rad) { return rad * 57.2957795f; }

// Degrees clockwise seen from above from +Z, the way a positive look axis turns.
float HeadingOf(Vec3 v) { return Deg(std::atan2(v.x, v.z)); }

float Wrap(float deg) { return std::remainder(deg, 360.0f); }

float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// Degrees above the horizontal.
float ElevationOf(Vec3 v) { return Deg(std::atan2(v.y, glm::length(Vec2(v.x, v.z)))); }

// The controls' look pad turns by touchSensitivity degrees per unit and frame; one frame turns
// this much of the error, no faster than a swipe.
float TurnAxis(float errorDeg, float sensitivity)
{
    const float dt = Time::unscaledDeltaTime > 0 ? Time::unscaledDeltaTime : 1.0f / 60;
    const float turn = std::clamp(errorDeg * std::min(kTurnRate * dt, 1.0f), -kMaxTurnRate * dt, kMaxTurnRate * dt);
    return turn / sensitivity;
}

// The navigable point nearest the ground under x, z: each sample's height seeds the next, so a
// hillside beside the point cannot win over the ground below it.
bool GroundOnMesh(float x, float z, float y, float radius, Vec3& out)
{
    for (int i = 0; i < 3; ++i) {
        if (!Navigation::SamplePosition(Vec3(x, y, z), radius, NavAllAreas, out)) return false;
        y = out.y;
    }
    return true;
}
}  // namespace

bool PlayerSteering::FindPlayer(Player& out, std::string& why)
{
    FpsController* fc = FpsController::fpsController();
    if (!fc || !fc->gameObject().ActiveInHierarchy()) {
        why = "no player to steer (no first-person controller in the loaded scenes)";
        return false;
    }
    // Game over pauses the game, and with it the clock a walk's limit is counted in.
    if (const FpsHealth* health = WorldContext::Get<FpsHealth>(); health && health->currentHealth <= 0) {
        why = "the player is dead (the game is over)";
        return false;
    }
    if (!(fc->m_MouseLook.touchSensitivity > 0)) {
        why = "the look pad does not turn the player (touch sensitivity 0)";
        return false;
    }
    CameraComponent* camera = nullptr;
    for (CameraComponent* c : fc->gameObject().GetComponentsInChildren<CameraComponent>())
        if (c->Enabled() && c->gameObject().CompareTag("MainCamera")) camera = camera ? camera : c;
    if (!camera) {
        why = "the player has no main camera";
        return false;
    }
    out.controller = fc;
    out.camera = camera;
    const Transform& t = fc->transform();
    out.feet = t.Position();
    if (const auto* cc = fc->GetComponent<CharacterController>())
        out.feet = t.TransformPoint(cc->center) - Vec3(0, cc->height / 2, 0);
    out.eye = camera->transform().Position();
    return true;
}

// With smoothing the view lags behind where the look pad has already sent it; the error is taken
// from that target, so the lag is not turned a second time.
void PlayerSteering::Steer(const Player& p, Vec3 lookAt, bool walk, Vec3 walkTo)
{
    FpsController& fc = *p.controller;
    const TouchLook& look = fc.m_MouseLook;
    const Transform& body = fc.transform();
    const Quat parent = body.Parent() ? body.Parent()->Rotation() : Quat(1, 0, 0, 0);
    // The look keeps its camera target unnormalised.
    const Quat bodyAim = look.smooth ? parent * glm::normalize(look.m_CharacterTargetRot) : body.Rotation();
    const Vec3 viewAim = look.smooth ? bodyAim * (glm::normalize(look.m_CameraTargetRot) * Vec3(0, 0, 1))
                                     : p.camera->transform().Forward();

    // Any deflection walks at full speed, so the stick points where the walk goes from the
    // player's facing, whatever the view is turning to. While the view is far off what it turns
    // to, the player stands and turns first.
    float h = 0, v = 0;
    const float lookError = Wrap(HeadingOf(lookAt - p.eye) - HeadingOf(body.Forward()));
    if (walk && (std::abs(lookError) <= kWalkCone || Flat(lookAt, p.eye) < 1e-3f)) {
        const float walkError = glm::radians(Wrap(HeadingOf(walkTo - p.feet) - HeadingOf(body.Forward())));
        h = std::sin(walkError);
        v = std::cos(walkError);
    }
    Controls::SetAxisOverride("Horizontal", h);
    Controls::SetAxisOverride("Vertical", v);

    // The view aims from where this frame's walk will bring the eye, so that it keeps up with a
    // target sliding down the view as the player closes in.
    const Vec3 stride = (body.Forward() * v + body.Right() * h) * fc.m_WalkSpeed * Time::deltaTime;
    // The camera sits off the body's axis by the head bob; with smoothing it swings round with the
    // body still to come, so the eye is taken where it will be then.
    const Transform& camera = p.camera->transform();
    const Vec3 eye = camera.Parent() == &body ? body.Position() + bodyAim * camera.LocalPosition() : p.eye;
    const Vec3 toLook = lookAt - (eye + Vec3(stride.x, 0, stride.z));
    float yawError = Wrap(HeadingOf(toLook) - HeadingOf(bodyAim * Vec3(0, 0, 1)));
    if (glm::length(Vec2(toLook.x, toLook.z)) < 1e-3f) yawError = 0;
    const float limit = look.clampVerticalRotation ? std::min(-look.MinimumX, look.MaximumX) - 0.5f : 89.0f;
    const float pitchError = std::clamp(ElevationOf(toLook), -limit, limit) - ElevationOf(viewAim);
    Controls::SetAxisOverride("MouseX", TurnAxis(yawError, look.touchSensitivity));
    Controls::SetAxisOverride("MouseY", TurnAxis(pitchError, look.touchSensitivity));
}

SteerStep PlayerSteering::Seek(const std::string& prefix)
{
    SteerStep step;
    Player p;
    if (!FindPlayer(p, step.note)) return (step.state = SteerStep::Lost), step;
    GameObject* target = nullptr;
    const auto named = namedTargets.find(prefix);
    if (named != namedTargets.end()) {
        if (!(target = named->second.object())) {
            step.state = SteerStep::Lost;
            step.note = "no " + prefix + " in the loaded scenes";
            return step;
        }
    } else {
        target = Nearest(p, prefix);
    }
    if (!target) {
        step.state = SteerStep::Lost;
        step.note = "no active object whose name begins with \"" + prefix + "\"";
        return step;
    }
    const Vec3 at = named != namedTargets.end() ? named->second.spot(*target) : target->transform().Position();
    step.distance = Flat(at, p.feet);
    step.note = (named != namedTargets.end() ? "\"" : "nearest match \"") + target->name + "\"";
    std::optional<bool> reached;
    for (const ReachedRule& rule : reachedRules)
        if ((reached = rule(*target))) break;
    if (reached.value_or(step.distance <= reachDistance)) {
        step.state = SteerStep::Arrived;
        return step;
    }
    // Round what stands in the way along the mesh, looking at the target all the while; the last
    // few metres, or where the mesh does not lead there, straight at it.
    if (glm::distance(route.goal, Vec2(at.x, at.z)) > kGoalMoved) route = Route{Vec2(at.x, at.z)};
    Vec3 walkTo = at, corner;
    if (step.distance > kDirectDistance && Follow(p, corner) == Leg::Corner) walkTo = corner;
    Steer(p, at, step.distance > kStandDistance, walkTo);
    return step;
}

SteerStep PlayerSteering::GoTo(float x, float z)
{
    SteerStep step;
    Player p;
    if (!FindPlayer(p, step.note)) return (step.state = SteerStep::Lost), step;
    if (route.goal != Vec2(x, z)) route = Route{Vec2(x, z)};
    const Vec3 target(x, p.feet.y, z);
    step.distance = Flat(target, p.feet);
    if (step.distance <= arriveDistance) {
        step.state = SteerStep::Arrived;
        return step;
    }
    // Off the mesh straight toward the point, as a player would; at the end of the loaded mesh
    // toward it, waiting there facing it for more to load.
    Vec3 walkTo = target;
    const Leg leg = Follow(p, walkTo);
    Steer(p, walkTo + Vec3(0, p.eye.y - p.feet.y, 0), leg != Leg::End, walkTo);
    step.note = route.trouble;
    return step;
}

// The view turns as the look pad turns it until the ground point sits in the middle of it; the
// player stands meanwhile. Off the navigation mesh the point is looked at on the player's level.
SteerStep PlayerSteering::Look(float x, float z)
{
    Player p;
    SteerStep step;
    if (!FindPlayer(p, step.note)) return (step.state = SteerStep::Lost), step;
    Vec3 at(x, p.feet.y, z);
    if (Vec3 ground; GroundOnMesh(x, z, p.feet.y, 10, ground) && Flat(ground, at) < 0.5f) at = ground;
    return LookAt(at, kLookedAt);
}

// The middle of the nearest object of that name (its origin, lifted half a metre: a creature's
// origin is on the ground between its paws); it may move, so a look at it ends a little sooner.
SteerStep PlayerSteering::Face(const std::string& prefix)
{
    Player p;
    SteerStep step;
    if (!FindPlayer(p, step.note)) return (step.state = SteerStep::Lost), step;
    GameObject* target = Nearest(p, prefix);
    if (!target) {
        step.state = SteerStep::Lost;
        step.note = "no active object whose name begins with \"" + prefix + "\"";
        return step;
    }
    return LookAt(target->transform().Position() + Vec3(0, 0.5f, 0), kFacedAt);
}

SteerStep PlayerSteering::LookAt(Vec3 at, float within)
{
    SteerStep step;
    Player p;
    if (!FindPlayer(p, step.note)) return (step.state = SteerStep::Lost), step;
    const Vec3 forward = p.camera->transform().Forward();
    const Vec3 to = at - p.eye;
    const float off =
        glm::length(to) > 1e-3f
            ? Deg(std::acos(std::clamp(glm::dot(glm::normalize(to), glm::normalize(forward)), -1.0f, 1.0f)))
            : 0;
    step.distance = Flat(at, p.eye);
    if (off <= within) {
        step.state = SteerStep::Arrived;
        return step;
    }
    Steer(p, at, false, at);
    char note[48];
    std::snprintf(note, sizeof note, "%.1f degrees off", double(off));
    step.note = note;
    return step;
}

GameObject* PlayerSteering::Nearest(const Player& p, const std::string& prefix)
{
    const Transform& self = p.controller->transform();
    GameObject* target = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (GameObject* go : Engine::ObjectsInCreationOrder()) {
        if (!go || !go->ActiveInHierarchy() || go->IsTemplate() || go->DestroyPending() ||
            go->name.compare(0, prefix.size(), prefix) != 0 || go->transform().IsChildOf(&self))
            continue;
        const float d = glm::distance(go->transform().Position(), p.feet);
        if (d < best) best = d, target = go;
    }
    return target;
}

PlayerSteering::Leg PlayerSteering::Follow(const Player& p, Vec3& corner)
{
    Route& r = route;
    auto pass = [&] {
        bool passed = false;
        while (r.corner < r.corners.size() && Flat(r.corners[r.corner], p.feet) < kCornerReach)
            ++r.corner, passed = true;
        return passed;
    };
    if (pass() || !r.planned || Time::time - r.plannedAt >= kReplanEvery) {
        Plan(p);
        pass();
    }
    if (r.corner < r.corners.size()) {
        corner = r.corners[r.corner];
        return Leg::Corner;
    }
    return r.corners.empty() ? Leg::None : Leg::End;
}

void PlayerSteering::Plan(const Player& p)
{
    Route& r = route;
    r.planned = true;
    r.plannedAt = Time::time;
    r.corners.clear();
    r.corner = 1;
    // The goal's own ground when it is loaded; else, probing back from the goal toward the player,
    // the first loaded ground on the way.
    Vec3 aim;
    bool onMesh = GroundOnMesh(r.goal.x, r.goal.y, p.feet.y, 50, aim) && Flat(aim, Vec3(r.goal.x, 0, r.goal.y)) <= 1;
    if (!onMesh) {
        const Vec2 from(p.feet.x, p.feet.z);
        const float length = glm::distance(r.goal, from);
        const float step = std::max(kProbeStep, length / kMaxProbes);
        for (float back = step; back < length && !onMesh; back += step) {
            const Vec2 probe = r.goal + (from - r.goal) * (back / length);
            onMesh = GroundOnMesh(probe.x, probe.y, p.feet.y, 30, aim) && Flat(aim, Vec3(probe.x, 0, probe.y)) <= step;
        }
    }
    if (!onMesh) r.trouble = "no navigation mesh between the player and the point";
    else if (Navigation::Mesh().FindPath(p.feet, aim, NavAllAreas, r.corners) == NavPath::None)
        r.trouble = "no navigation path from where the player stands";
    else r.trouble.clear();
}

void PlayerSteering::Release()
{
    for (const char* axis : {"Horizontal", "Vertical", "MouseX", "MouseY"}) Controls::SetAxisOverride(axis, 0);
    route = Route{};
}
