/*
 * Turns a goal on the road map into finger events on the driving controls. GoTo plans a route when
 * the goal is new or the car has strayed, asks the pursuit for gas, brake and steering amounts,
 * and passes them to Track and Steer, which press, move or lift simulated fingers. Those fingers
 * stay where they are between calls, so a caller that stops before arrival has to call Release.
 * HoldWheel works without a route but uses the same wheel finger as Steer.
 */
#include "app/CarDriving.h"

#include "app/PlayerSteering.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/data/Resources.h"
#include "engine/device/Device.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/vehicle/CarController.h"
#include "engine/vehicle/PedalButton.h"
#include "engine/vehicle/SteeringWheel.h"
#include "game/hud/GuiManager.h"
#include "game/input/InputManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Converts the controller's speed to the metres per second the pursuit works in: 36 / 3.6 = 10.
constexpr float kKmh = 3.6f;
constexpr double kReplanEvery = 1.0;   // seconds of game time between plans while off the route
constexpr float kWheelStep = 60;       // degrees a finger moves round the wheel between two events
constexpr float kTiltPerSteer = 0.5f;  // g sideways for full steering: the scheme steers by twice the tilt

bool Shown(const Behaviour* b) { return b && b->IsActiveAndEnabled(); }

// The car's door trigger, anywhere under its root.
GameObject* DoorOf(const Transform& t)
{
    // Depth first: a child's name is tested before its own children, so with several triggers the
    // first one met in child order wins. The object passed in is not tested itself.
    for (int i = 0; i < t.ChildCount(); ++i) {
        const Transform& child = *t.GetChild(i);
        if (child.gameObject().name == "DoorTrigger") return &child.gameObject();
        if (GameObject* deeper = DoorOf(child)) return deeper;
    }
    return nullptr;
}

// The middle of the door trigger's volume, where standing shows the get-in button.
Vec3 DoorSpot(GameObject& door)
{
    // The collider's center is in the door's local space, hence the transform. A door without a
    // collider falls back to its own position.
    const Collider* volume = door.GetComponent<Collider>();
    return volume ? door.transform().TransformPoint(volume->center) : door.transform().Position();
}

std::string Point(Vec3 p)
{
    // Height is left out, as the goal is given in x and z only. Text too long for the buffer is
    // cut by snprintf, not written past its end.
    char text[48];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", double(p.x), double(p.z));
    return text;
}
}  // namespace

CarController* CarDriving::Driven()
{
    CarController* car = CarController::Current();
    return car && car->canControl && car->IsActiveAndEnabled() ? car : nullptr;
}

void CarDriving::TeachSeekCar(PlayerSteering& steering)
{
    // Looks the car up at every call instead of keeping a pointer, so the target follows a change
    // of current car and is null while there is none.
    auto car = []() -> GameObject* {
        CarController* c = CarController::Current();
        return c ? &c->gameObject() : nullptr;
    };
    auto spot = [](GameObject& c) {
        if (GameObject* door = DoorOf(c.transform())) return DoorSpot(*door);
        return c.transform().TransformPoint(Vec3(-kBesideDoor, 0, 0));
    };
    steering.namedTargets["Car"] = {car, spot};
    // No value means the rule has no say, because the target is not a car or has no door trigger.
    // For a car with a door the answer is whether the get-in button is active, and a missing HUD
    // counts as not reached. Teach each steering once: a second call would replace the named
    // target but add this rule again.
    steering.reachedRules.push_back([](GameObject& target) -> std::optional<bool> {
        if (!target.GetComponent<CarController>() || !DoorOf(target.transform())) return std::nullopt;
        const GuiManager* gui = WorldContext::Get<GuiManager>();
        const Button* getIn = gui ? gui->btnCarIn.Get() : nullptr;
        return getIn && getIn->gameObject().ActiveInHierarchy();
    });
}

bool CarDriving::ReadRoads(std::string& why)
{
    // The file is tried once. A failure stays in roadsTrouble and is given again at each later
    // call, and changing roadsFile after the first call has no effect.
    if (!roadsRead) {
        roadsRead = true;
        std::string text;
        if (!Resources::ReadText(roadsFile, text, roadsTrouble)) roadsTrouble = "no roads to drive on: " + roadsTrouble;
        else if (!roads.Read(Resources::Find(roadsFile), text, roadsTrouble))
            roadsTrouble = "no roads to drive on: " + roadsTrouble;
        else if (roads.Empty()) roadsTrouble = "no roads to drive on: " + roadsFile + " holds none";
    }
    why = roadsTrouble;
    return roadsTrouble.empty();
}

// The car as its driver judges it: where it is and faces, how fast it goes, how far its front
// wheels turn at this speed and how far they stand from the back ones.
RoadPursuit::Car CarDriving::Sees(const CarController& car)
{
    RoadPursuit::Car c;
    const Transform& t = car.transform();
    c.position = Vec2(t.Position().x, t.Position().z);
    const Vec3 f = t.Forward();
    // Only the ground direction counts. With the nose pointing almost straight up or down there is
    // no length to normalize, so the default direction stays.
    if (glm::length(Vec2(f.x, f.z)) > 1e-4f) c.forward = glm::normalize(Vec2(f.x, f.z));
    c.speed = car.Speed() / kKmh;
    // The share of top speed, taken without sign so that reversing counts too. With steer angles
    // of 30 at rest and 10 at top speed, half the top speed gives a reach of 20. A maxSpeed of 0
    // would divide by zero, so it counts as standing still.
    const float share = car.maxSpeed > 0 ? std::clamp(std::abs(car.Speed()) / car.maxSpeed, 0.0f, 1.0f) : 0.0f;
    c.steerReach = std::lerp(car.maxSteerAngle, car.highSpeedSteerAngle, share);
    const GameObject* front = car.wheelFL.Get();
    const GameObject* back = car.wheelRL.Get();
    if (front && back) {
        // Measured along the car's forward axis, so a sideways offset between the two wheels adds
        // nothing. A result of 0.5 or less is not believed and the default wheelbase stays.
        const float base = std::abs(glm::dot(front->transform().Position() - back->transform().Position(), f));
        if (base > 0.5f) c.wheelbase = base;
    }
    return c;
}

bool CarDriving::Plan(const CarController& car, std::string& why)
{
    planned = true;
    // Starts the wait that GoTo keeps before it may plan again.
    plannedAt = Time::time;
    const RoadPursuit::Car c = Sees(car);
    std::vector<Vec3> route = roads.Plan(c.position, c.forward, goalNode);
    if (route.empty()) {
        why = "no road leads from the car to the road point " + Point(roads.Point(goalNode));
        return false;
    }
    // A single point gives no line to follow, so the car's own position goes in front of it as the
    // start.
    if (route.size() == 1) route.insert(route.begin(), car.transform().Position());
    pursuit.SetRoute(std::move(route));
    return true;
}

SteerStep CarDriving::GoTo(float x, float z)
{
    SteerStep step;
    CarController* car = Driven();
    if (!car) return (step.state = SteerStep::Lost), (step.note = "no car is driven"), step;
    if (!ReadRoads(step.note)) return (step.state = SteerStep::Lost), step;
    // The same x and z on the next frame keep the plan. Release clears `planned`, so after an
    // arrival even the same goal is planned afresh.
    if (!planned || goal != Vec2(x, z)) {
        goal = Vec2(x, z);
        goalNode = roads.Nearest(goal);
        if (!Plan(*car, step.note)) return (step.state = SteerStep::Lost), step;
    }
    RoadPursuit::Command c = pursuit.Step(Sees(*car));
    // Both must hold: far enough off the route and a full second since the last plan. With the
    // limit at 10, a car 12 m off and planned 0.4 s ago keeps its route for another 0.6 s. The
    // command is then worked out again, since the old one belongs to the old route.
    if (c.offRoute > replanOffRoute && Time::time - plannedAt >= kReplanEvery) {
        if (!Plan(*car, step.note)) return (step.state = SteerStep::Lost), step;
        c = pursuit.Step(Sees(*car));
    }
    step.distance = c.distanceLeft;
    step.note = "along the roads to " + Point(roads.Point(goalNode));
    if (!car->engineRunning) step.note += "; the car's engine is not running";
    if (c.arrived) {
        Release();
        step.state = SteerStep::Arrived;
        return step;
    }
    const InputManager* input = WorldContext::Get<InputManager>();
    if (!input) {
        step.state = SteerStep::Lost;
        step.note = "no driving controls (no input manager in the loaded scenes)";
        return step;
    }
    Track(gas, input->w.Get(), c.gas);
    Track(brake, input->s.Get(), c.brake);
    // Hidden pedals or steering do not end the drive; they only add to the note, and the next call
    // tries again.
    if (!Shown(input->w.Get()) || !Shown(input->s.Get())) step.note += "; the pedals are hidden";
    if (std::string trouble = Steer(c.steer); !trouble.empty()) step.note += "; " + trouble;
    return step;
}

// A button's pressed amount rises while held and falls after release, so holding it while it
// reads under the wanted amount and letting go above keeps it about there.
void CarDriving::Track(Finger& f, PedalButton* button, float amount)
{
    // The finger is on another button than the one wanted now, so that one gets its release before
    // it is forgotten.
    if (f.button.Get() != button) Lift(f);
    if (!Shown(button)) {
        f.down = false;
        return;
    }
    f.button = button;
    // A wanted amount of 1 is held without looking at the reading, which would otherwise let go on
    // reaching 1. For 0.4 the button is held while it reads 0.35 and let go at 0.42; 0 never
    // holds.
    const bool hold = amount > 0 && (amount >= 1 || button->Value() < amount);
    // Events go out only on a change, so a long hold is one press and not one each frame.
    if (hold == f.down) return;
    PointerEvent e;
    e.pointerId = f.id;
    if (hold) button->OnPointerDown(e);
    else button->OnPointerUp(e, true);
    f.down = hold;
}

void CarDriving::Lift(Finger& f)
{
    if (PedalButton* b = f.button.Get(); b && f.down) {
        PointerEvent e;
        e.pointerId = f.id;
        b->OnPointerUp(e, true);
    }
    f.down = false;
    f.button.Reset();
}

std::string CarDriving::Steer(float steer)
{
    const InputManager* input = WorldContext::Get<InputManager>();
    const int scheme = input->carController;
    // Controls of the other schemes are let go first, so a scheme changed during the drive leaves
    // no button or wheel held. The input manager must exist here; GoTo checks that before calling.
    if (scheme != 0) Lift(left), Lift(right);
    if (scheme != 1) LetGoOfWheel();
    switch (scheme) {
    case 0:
        if (!Shown(input->a.Get()) || !Shown(input->d.Get())) return "the steering buttons are hidden";
        // The sign picks the button: -0.3 asks 0.3 of the left one and 0 of the right, which lifts
        // it.
        Track(left, input->a.Get(), std::max(-steer, 0.0f));
        Track(right, input->d.Get(), std::max(steer, 0.0f));
        return "";
    case 1:
        if (SteeringWheel* w = input->steeringWheelController.Get(); Shown(w)) {
            TurnWheel(*w, steer);
            return "";
        }
        return "the steering wheel is hidden";
    case 2: {
        const Vec3 g = Device::Accelerometer();
        // Only the sideways part changes. The flag tells Release that there is a tilt to undo.
        Device::SetAccelerometer(Vec3(steer * kTiltPerSteer, g.y, g.z));
        tilted = true;
        return "";
    }
    default: return "control scheme " + std::to_string(scheme) + " has no steering to drive with";
    }
}

// A finger holds the wheel near its rim and goes round it to the wanted angle, in moves short
// enough that the wheel follows each exactly.
void CarDriving::TurnWheel(SteeringWheel& w, float steer)
{
    const auto* rect = w.GetComponent<RectTransform>();
    const UiRect r = rect ? rect->ScreenRect() : UiRect{};
    const Vec2 middle(r.x + r.w * 0.5f, r.y + r.h * 0.5f);
    // The finger goes at 0.4 of the shorter side: 80 from the middle on a 200 by 200 wheel. The
    // minimum of 8 keeps it off the middle, where it would have no angle.
    const float radius = std::max(std::min(r.w, r.h) * 0.4f, 8.0f);
    auto at = [&](float deg) {
        // Screen y grows downwards, hence the minus: 0 degrees lies straight above the middle, 90
        // to its right.
        return middle + radius * Vec2(std::sin(glm::radians(deg)), -std::cos(glm::radians(deg)));
    };
    PointerEvent e;
    e.pointerId = kWheelFinger;
    // The finger goes down once, at the angle the wheel already has; later calls only move it.
    if (wheel.Get() != &w) {
        wheel = &w;
        wheelFinger = w.Angle();
        e.position = at(wheelFinger);
        w.OnPointerDown(e);
    }
    const float target = std::clamp(steer, -1.0f, 1.0f) * w.maxAngle;
    // From 0 to 200 degrees it moves to 60, 120, 180 and 200. One jump of 200 would end at the
    // same place as 160 the other way round, so the wheel could not tell them apart.
    while (std::abs(target - wheelFinger) > 0.01f) {
        wheelFinger += std::clamp(target - wheelFinger, -kWheelStep, kWheelStep);
        e.position = at(wheelFinger);
        w.OnPointerMove(e);
    }
}

bool CarDriving::HoldWheel(const std::string& name, float value)
{
    // Letting go of the wheel held: also once it has been hidden under the finger (out of the car).
    if (SteeringWheel* held = wheel.Get(); held && value == 0 && held->gameObject().name == name) {
        LetGoOfWheel();
        return true;
    }
    // With several shown wheels of that name the last one found is used. A value of 0 succeeds
    // even when nothing was held.
    SteeringWheel* found = nullptr;
    for (SteeringWheel* w : Engine::FindObjectsOfType<SteeringWheel>())
        if (w->gameObject().name == name && w->IsActiveAndEnabled()) found = w;
    if (!found) return false;
    if (value == 0) LetGoOfWheel();
    else TurnWheel(*found, value);
    return true;
}

void CarDriving::LetGoOfWheel()
{
    if (SteeringWheel* w = wheel.Get()) {
        PointerEvent e;
        e.pointerId = kWheelFinger;
        w->OnPointerUp(e, true);
    }
    // Forgotten even if the wheel object is gone, so the next turn puts the finger down anew.
    wheel.Reset();
}

void CarDriving::Release()
{
    for (Finger* f : {&gas, &brake, &left, &right}) Lift(*f);
    LetGoOfWheel();
    // Levels the phone only after a tilt made here; an accelerometer value set by someone else
    // stays.
    if (tilted) {
        const Vec3 g = Device::Accelerometer();
        Device::SetAccelerometer(Vec3(0, g.y, g.z));
        tilted = false;
    }
    planned = false;
}
