#include "engine/vehicle/ChaseCamera.h"

#include "engine/controls/Controls.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/CameraComponent.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kProbeAbove = 40;  // how far above the camera the ground probe starts
constexpr int kCarHits = 8;        // the most of the car's own colliders a cast looks past

// The share of the way to its goal a damped value covers in dt at `rate` per second.
float Damp(float rate, float dt) { return rate > 0 ? 1 - std::exp(-rate * dt) : 1.0f; }

// The first thing a sphere (radius 0: a ray) meets from `from` along `dir`, triggers ignored,
// looking past the colliders of `car` (the cast may start inside its body).
bool CastPast(const GameObject& car, Vec3 from, Vec3 dir, float length, float radius, RaycastHit& hit)
{
    float travelled = 0;
    for (int i = 0; i < kCarHits && travelled < length; ++i) {
        const Vec3 start = from + dir * travelled;
        const float left = length - travelled;
        const bool any =
            radius > 0 ? Physics::SphereCast(start, radius, dir, hit, left, Physics::AllLayers,
                                             QueryTriggerInteraction::Ignore)
                       : Physics::Raycast(start, dir, hit, left, Physics::AllLayers, QueryTriggerInteraction::Ignore);
        if (!any) return false;
        GameObject* met = hit.gameObject();
        if (!met || !met->transform().IsChildOf(&car.transform())) {
            hit.distance += travelled;
            return true;
        }
        travelled += hit.distance + 0.05f;
    }
    return false;
}
}  // namespace

void ChaseCamera::Describe(TypeInfo<ChaseCamera>& t)
{
    t.Field("pivot", &ChaseCamera::pivot)
        .Field("cameraObject", &ChaseCamera::cameraObject)
        .Field("cameraSwitchCount", &ChaseCamera::cameraSwitchCount)
        .Field("switchKey", &ChaseCamera::switchKey)
        .Field("distance", &ChaseCamera::distance)
        .Field("height", &ChaseCamera::height)
        .Field("lookAhead", &ChaseCamera::lookAhead)
        .Field("lookHeight", &ChaseCamera::lookHeight)
        .Field("rotationDamping", &ChaseCamera::rotationDamping)
        .Field("followDamping", &ChaseCamera::followDamping)
        .Field("fieldOfView", &ChaseCamera::fieldOfView)
        .Field("bonnetOffset", &ChaseCamera::bonnetOffset)
        .Field("bonnetFieldOfView", &ChaseCamera::bonnetFieldOfView)
        .Field("highDistance", &ChaseCamera::highDistance)
        .Field("highHeight", &ChaseCamera::highHeight)
        .Field("highFieldOfView", &ChaseCamera::highFieldOfView)
        .Field("groundClearance", &ChaseCamera::groundClearance)
        .Field("cameraRadius", &ChaseCamera::cameraRadius)
        .Op("ChangeCamera", &ChaseCamera::ChangeCamera);
}

ChaseCamera* ChaseCamera::Current()
{
    if (ChaseCamera* c = current.Get()) return c;
    return FindInWorld<ChaseCamera>();
}

void ChaseCamera::OnCreate() { current = this; }

void ChaseCamera::OnEnable()
{
    fresh = true;
    keyWasDown = !switchKey.empty() && Controls::Installed() && Controls::IsKeyDown(switchKey);
}

void ChaseCamera::OnDestroy()
{
    if (current.Get() == this) current = nullptr;
}

int ChaseCamera::Mode() const { return cameraSwitchCount >= 0 && cameraSwitchCount < kModes ? cameraSwitchCount : 0; }

void ChaseCamera::ChangeCamera()
{
    ++cameraSwitchCount;
    if (cameraSwitchCount >= kModes || cameraSwitchCount < 0) cameraSwitchCount = 0;
}

void ChaseCamera::SetPlayerCar(GameObject* car)
{
    playerCar = car;
    fresh = true;
}

void ChaseCamera::Update()
{
    if (switchKey.empty() || !Controls::Installed()) return;
    const bool down = Controls::IsKeyDown(switchKey);
    if (down && !keyWasDown && playerCar) ChangeCamera();
    keyWasDown = down;
}

void ChaseCamera::CarPose(Vec3& position, Quat& rotation) const
{
    const Transform& car = playerCar->transform();
    position = car.Position();
    rotation = car.Rotation();
    // A car drawn between its steps is followed where it is drawn.
    if (const CarController* controller = playerCar->GetComponent<CarController>(); controller && controller->model) {
        controller->SeenPose(position, rotation);
        return;
    }
    const Rigidbody* body = playerCar->GetComponent<Rigidbody>();
    if (!body || !body->Enabled() || body->isKinematic || !Physics::Installed()) return;
    // The transform stands where the last physics step left the car; the frame is this far later.
    const float ahead = std::clamp(float(Time::time - Time::fixedTime), 0.0f, Time::fixedDeltaTime);
    position += body->velocity() * ahead;
    const Vec3 spin = body->angularVelocity();
    const float turn = glm::length(spin) * ahead;
    if (turn > 1e-6f) rotation = glm::normalize(glm::angleAxis(turn, glm::normalize(spin)) * rotation);
}

Vec3 ChaseCamera::KeepClear(Vec3 from, Vec3 wanted) const
{
    if (!Physics::Installed()) return wanted;
    RaycastHit hit;
    // Above the ground under it first (a hill behind the car lifts the camera)...
    const Vec3 top(wanted.x, std::max(wanted.y, from.y) + kProbeAbove, wanted.z);
    if (CastPast(*playerCar, top, Vec3(0, -1, 0), kProbeAbove * 2 + std::abs(wanted.y - from.y), 0, hit))
        wanted.y = std::max(wanted.y, hit.point.y + groundClearance);
    // ...then in front of whatever stands between the car and it.
    const Vec3 span = wanted - from;
    const float length = glm::length(span);
    if (length < 1e-4f) return wanted;
    const Vec3 dir = span / length;
    if (CastPast(*playerCar, from, dir, length, cameraRadius, hit)) wanted = from + dir * std::max(hit.distance, 0.0f);
    return wanted;
}

void ChaseCamera::LateUpdate()
{
    GameObject* cam = cameraObject.Get();
    if (!playerCar || !cam) return;
    const int mode = Mode();
    if (mode != shownMode) fresh = true;
    shownMode = mode;

    Vec3 carAt;
    Quat carTurn;
    CarPose(carAt, carTurn);
    const float carHeading = glm::degrees(std::atan2((carTurn * Vec3(0, 0, 1)).x, (carTurn * Vec3(0, 0, 1)).z));
    const float dt = Time::deltaTime;
    if (fresh) {
        focus = carAt;
        heading = carHeading;
        fresh = false;
    } else {
        focus += (carAt - focus) * Damp(followDamping, dt);
        heading += DeltaAngle(heading, carHeading) * Damp(rotationDamping, dt);
    }

    // The rig stands at the car with the view's heading; the pivot and the camera hang under it.
    transform().SetPositionAndRotation(focus, QuatEuler(0, heading, 0));
    if (GameObject* p = pivot.Get()) p->transform().SetLocalPosition(Vec3(0, lookHeight, 0));
    Transform& view = cam->transform();
    float fov = fieldOfView;
    if (mode == 1) {
        // The driver's eyes move with the car itself, undamped, tilting as it tilts.
        view.SetPositionAndRotation(carAt + carTurn * bonnetOffset, carTurn);
        fov = bonnetFieldOfView;
    } else {
        const bool high = mode == 2;
        const Vec3 back = QuatEuler(0, heading, 0) * Vec3(0, 0, 1);
        const Vec3 eye = focus + Vec3(0, lookHeight, 0);
        const Vec3 wanted = focus - back * (high ? highDistance : distance) + Vec3(0, high ? highHeight : height, 0);
        view.SetPosition(KeepClear(eye, wanted));
        view.LookAt(eye + back * (high ? 0.0f : lookAhead));
        fov = high ? highFieldOfView : fieldOfView;
    }
    if (auto* camera = cam->GetComponent<CameraComponent>()) camera->fieldOfView = fov;
}
