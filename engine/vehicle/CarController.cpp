#include "engine/vehicle/CarController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

template <>
struct EnumNames<CarController::ControllerType> {
    static constexpr EnumName<CarController::ControllerType> values[] = {
        {CarController::ControllerType::Keyboard, "keyboard"}, {CarController::ControllerType::Script, "script"}};
};

namespace {
constexpr float kKmh = 3.6f;           // km/h in a metre a second
constexpr float kStopped = 1.5f;       // km/h under which a car with no gas is held on its brakes
constexpr float kRollingBrake = 0.1f;  // share of the brakes that stands for rolling resistance and engine drag
constexpr float kAirDrag = 0.45f;      // newtons per (metre a second) squared
constexpr float kReverseForce = 0.6f;  // share of first gear's pull in reverse
constexpr float kLimiterBand = 5;      // km/h below the top speed over which the pull fades out
constexpr float kUpshift = 0.85f, kDownshift = 0.35f;  // shares of the rev range
}  // namespace

void CarController::Describe(TypeInfo<CarController>& t)
{
    t.Field("controllerType", &CarController::controllerType)
        .Field("canControl", &CarController::canControl)
        .Field("engineRunning", &CarController::engineRunning)
        .Field("model", &CarController::model)
        .Field("wheelFL", &CarController::wheelFL)
        .Field("wheelFR", &CarController::wheelFR)
        .Field("wheelRL", &CarController::wheelRL)
        .Field("wheelRR", &CarController::wheelRR)
        .Field("wheelRadius", &CarController::wheelRadius)
        .Field("suspensionRest", &CarController::suspensionRest)
        .Field("suspensionStiffness", &CarController::suspensionStiffness)
        .Field("frictionSlip", &CarController::frictionSlip)
        .Field("rollInfluence", &CarController::rollInfluence)
        .Field("maxEngineForce", &CarController::maxEngineForce)
        .Field("maxBrakeForce", &CarController::maxBrakeForce)
        .Field("maxSpeed", &CarController::maxSpeed)
        .Field("maxReverseSpeed", &CarController::maxReverseSpeed)
        .Field("maxSteerAngle", &CarController::maxSteerAngle)
        .Field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle)
        .Field("steerSpeed", &CarController::steerSpeed)
        .Field("idleRpm", &CarController::idleRpm)
        .Field("maxRpm", &CarController::maxRpm)
        .Field("gears", &CarController::gears)
        .Field("engineSound", &CarController::engineSound)
        .Field("minPitch", &CarController::minPitch)
        .Field("maxPitch", &CarController::maxPitch)
        .Op("StartEngine", &CarController::StartEngine)
        .Op("KillEngine", &CarController::KillEngine);
}

CarController* CarController::Current()
{
    if (CarController* car = current.Get()) return car;
    return FindObjectOfType<CarController>();
}

void CarController::OnCreate()
{
    current = this;
    rpm = idleRpm;
}

const Ref<GameObject>& CarController::WheelObject(int i) const
{
    const Ref<GameObject>* wheels[4] = {&wheelFL, &wheelFR, &wheelRL, &wheelRR};
    return *wheels[i];
}

void CarController::TakeWheels()
{
    // Once: later the wheel objects stand wherever the suspension has them. Measured in the model's
    // frame, which stands on the car's own at rest: a car moved just before its wheels go on has
    // its model still drawn on the way from the old pose.
    if (wheelsSet) return;
    wheelsSet = true;
    const Transform* model = this->model ? &this->model->transform() : nullptr;
    const Transform& frame = model && model->IsChildOf(&transform()) ? *model : transform();
    for (int i = 0; i < 4; ++i) {
        GameObject* w = WheelObject(i).Get();
        if (!w) {
            Log::Error("CarController: " + gameObject().name + " has no wheel object " + std::to_string(i));
            continue;
        }
        wheelRest[i] = frame.InverseTransformPoint(w->transform().Position());
        wheelRestRotation[i] = w->transform().LocalRotation();
    }
}

// Switched off, the controller no longer drives: the wheels let go of the engine and the brakes
// (their last forces would otherwise act on). The wheels stay on the body for when it is switched on.
void CarController::OnDisable()
{
    if (chassis && Physics::Installed() && Physics::World().HasVehicle(chassis))
        for (int i = 0; i < 4; ++i) Physics::World().SetWheelInput(chassis, i, 0, 0, glm::radians(steerAngle));
    applied = {};
    chassis = {};
}

void CarController::OnDestroy()
{
    if (current.Get() == this) current = nullptr;
    // The body may outlive its controller: it leaves as a plain body.
    auto* body = GetComponent<Rigidbody>();
    Collider* collider = body ? body->BodyCollider() : nullptr;
    if (collider && collider->Id() && Physics::Installed() && Physics::World().HasVehicle(collider->Id()))
        Physics::World().RemoveVehicle(collider->Id());
}

void CarController::StartEngine() { engineRunning = true; }

void CarController::KillEngine() { engineRunning = false; }

float CarController::Speed() const { return speedKmh; }

int CarController::Gear() const { return gear; }

float CarController::Rpm() const { return rpm; }

float CarController::Revs() const
{
    return maxRpm > idleRpm ? std::clamp((rpm - idleRpm) / (maxRpm - idleRpm), 0.0f, 1.0f) : 0.0f;
}

bool CarController::OnGround() const
{
    if (!chassis) return false;
    for (int i = 0; i < 4; ++i)
        if (Wheel(i).onGround) return true;
    return false;
}

WheelState CarController::Wheel(int i) const
{
    if (!chassis || i < 0 || i > 3 || !Physics::World().HasVehicle(chassis)) return {};
    return Physics::World().Wheel(chassis, i);
}

bool CarController::Attach()
{
    PhysicsWorld& world = Physics::World();
    if (chassis && world.HasVehicle(chassis)) return true;
    chassis = {};
    auto* body = GetComponent<Rigidbody>();
    Collider* collider = body ? body->BodyCollider() : nullptr;
    if (!collider || !collider->Id() || body->isKinematic) return false;
    // Its wheels from before the controller was switched off.
    if (world.HasVehicle(collider->Id())) {
        chassis = collider->Id();
        return true;
    }
    TakeWheels();
    // The wheel objects stand where the wheels are with the car at rest on level ground, so each
    // suspension's top is its rest length above them, less what the car's weight squeezes it.
    const float sag = std::abs(Physics::gravity.y) / (4 * std::max(suspensionStiffness, 1.0f));
    VehicleDesc desc;
    desc.suspensionStiffness = suspensionStiffness;
    desc.frictionSlip = frictionSlip;
    desc.rollInfluence = rollInfluence;
    desc.groundMask = ~(1u << Physics::IgnoreRaycastLayer);
    for (int i = 0; i < 4; ++i) {
        WheelDesc w;
        w.connection = wheelRest[i] + Vec3(0, suspensionRest - sag, 0);
        w.radius = wheelRadius;
        w.suspensionRest = suspensionRest;
        w.steered = i < 2;
        desc.wheels.push_back(w);
    }
    if (!world.AddVehicle(collider->Id(), desc)) {
        Log::Error("CarController: " + gameObject().name + " cannot stand on its wheels");
        SetEnabled(false);
        return false;
    }
    chassis = collider->Id();
    return true;
}

void CarController::SeenPose(Vec3& position, Quat& rotation) const
{
    position = transform().Position();
    rotation = transform().Rotation();
    if (!model) return;
    // Game time since the last step, as a share of a step: how far to draw from the pose before it
    // towards the pose after it. A jump (the car brought back to a save point) is drawn at once.
    const float share =
        std::clamp(float((Time::time - Time::fixedTime) / std::max(Time::fixedDeltaTime, 1e-4f)), 0.0f, 1.0f);
    const bool jumped = glm::length(position - stepFrom) > std::max(maxSpeed / kKmh, 1.0f) * Time::fixedDeltaTime * 3;
    if (jumped) return;
    position = glm::mix(stepFrom, position, share);
    rotation = glm::slerp(stepFromRotation, rotation, share);
}

Vec3 CarController::SeenPosition() const
{
    Vec3 p;
    Quat r;
    SeenPose(p, r);
    return p;
}

void CarController::FixedUpdate()
{
    stepFrom = transform().Position();
    stepFromRotation = transform().Rotation();
    if (!Physics::Installed() || !Attach()) return;
    speedKmh = Physics::World().ForwardSpeed(chassis) * kKmh;
    DriverInput in;
    if (canControl) {
        if (controllerType == ControllerType::Script) in = scriptInput;
        else if (const DriverControls* controls = WorldContext::Get<DriverControls>()) in = controls->Read();
        in.gas = std::isfinite(in.gas) ? std::clamp(in.gas, -1.0f, 1.0f) : 0.0f;
        in.brake = std::isfinite(in.brake) ? std::clamp(in.brake, 0.0f, 1.0f) : 0.0f;
        in.steer = std::isfinite(in.steer) ? std::clamp(in.steer, -1.0f, 1.0f) : 0.0f;
    }
    applied = in;
    Shift(speedKmh);
    Drive(in);
}

float CarController::GearRatio(int g) const
{
    // Each gear pulls less than the one below and reaches further: first to a fifth of the top
    // speed, the top gear a little past it.
    return 1.0f / (1.0f + 0.3f * float(std::max(g, 1) - 1));
}

void CarController::Shift(float v)
{
    const int top = std::max(gears, 1);
    const float range = maxRpm - idleRpm;
    auto gearTop = [&](int g) { return maxSpeed * 1.1f * float(g) / float(top); };  // km/h at maxRpm
    auto revsIn = [&](int g, float speed) { return idleRpm + range * std::abs(speed) / gearTop(g); };
    if (!engineRunning) {
        gear = 0;
        rpm = 0;
        return;
    }
    if (v < -0.5f) {
        gear = -1;
        rpm = std::clamp(revsIn(1, v), idleRpm, maxRpm);
        return;
    }
    if (gear < 1) gear = 1;
    while (gear < top && revsIn(gear, v) > idleRpm + kUpshift * range) ++gear;
    while (gear > 1 && revsIn(gear, v) < idleRpm + kDownshift * range && revsIn(gear - 1, v) < maxRpm) --gear;
    // A little over what the wheels turn it at while the gas is down: the clutch slips.
    rpm = std::clamp(revsIn(gear, v) + range * 0.15f * std::max(applied.gas, 0.0f), idleRpm, maxRpm);
}

void CarController::Drive(const DriverInput& in)
{
    const float v = speedKmh;
    float engine = 0, brake = 0;
    const bool pulls = engineRunning;
    if (in.gas > 0.02f) {
        if (v < -kStopped) brake = in.gas;  // rolling back: gas brakes first
        else if (pulls)
            engine = in.gas * maxEngineForce * GearRatio(gear) * std::clamp((maxSpeed - v) / kLimiterBand, 0.0f, 1.0f);
    } else if (in.gas < -0.02f || in.brake > 0.02f) {
        const float pedal = std::max(-in.gas, in.brake);
        if (v > kStopped) brake = pedal;  // rolling forwards: the pedal brakes
        else if (pulls && in.gas < 0)
            engine =
                in.gas * maxEngineForce * kReverseForce * std::clamp((maxReverseSpeed + v) / kLimiterBand, 0.0f, 1.0f);
    }
    // No one at the wheel: the hand brake. Nothing pulling or braking: rolling resistance and the
    // engine's drag slow it, and once stopped it is held.
    if (!canControl) brake = 1;
    else if (engine == 0 && brake == 0) brake = std::abs(v) < kStopped ? 1.0f : kRollingBrake;

    // Bullet's wheels brake only while no engine force acts on them, so the air's drag is taken off
    // the pull rather than added as a force of its own.
    if (engine != 0) {
        const float mps = v / kKmh;
        engine -= std::copysign(kAirDrag * mps * mps, engine);
        brake = 0;
    }

    // Steering eases towards the wheel's angle, less of it the faster the car goes.
    const float reach = std::lerp(maxSteerAngle, highSpeedSteerAngle, std::clamp(std::abs(v) / maxSpeed, 0.0f, 1.0f));
    const float target = in.steer * reach;
    const float step = steerSpeed * Time::fixedDeltaTime;
    steerAngle += std::clamp(target - steerAngle, -step, step);

    PhysicsWorld& world = Physics::World();
    const float steer = glm::radians(steerAngle);
    for (int i = 0; i < 4; ++i)
        world.SetWheelInput(chassis, i, engine / 4, brake * maxBrakeForce / 4, i < 2 ? steer : 0.0f);
}

void CarController::LateUpdate()
{
    const Vec3 at = transform().Position();
    const Quat facing = transform().Rotation();
    Vec3 seen;
    Quat seenRotation;
    SeenPose(seen, seenRotation);
    if (GameObject* m = model.Get()) {
        const Quat inverse = glm::inverse(facing);
        m->transform().SetLocalPosition(inverse * (seen - at));
        m->transform().SetLocalRotation(inverse * seenRotation);
    }
    if (AudioSource* sound = engineSound.Get()) {
        sound->pitch = std::lerp(minPitch, maxPitch, Revs());
        if (engineRunning && !sound->isPlaying()) {
            sound->loop = true;
            sound->Play();
        } else if (!engineRunning && sound->isPlaying()) {
            sound->Stop();
        }
    }
    if (!chassis || !Physics::World().HasVehicle(chassis)) return;
    for (int i = 0; i < 4; ++i) {
        GameObject* w = WheelObject(i).Get();
        if (!w) continue;
        const WheelState s = Physics::World().Wheel(chassis, i);
        // Placed in the car's own frame, so that under the model they are drawn with it.
        Transform& t = w->transform();
        const Transform* parent = t.Parent();
        const Vec3 local = glm::inverse(facing) * (s.position - at);
        t.SetPosition(parent ? parent->TransformPoint(local) : s.position);
        t.SetLocalRotation(QuatEuler(0, glm::degrees(s.steering), 0) * QuatEuler(glm::degrees(s.spin), 0, 0) *
                           wheelRestRotation[i]);
    }
}
