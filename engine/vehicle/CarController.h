#pragma once
// A drivable car: the object's Rigidbody and chassis collider carried by four ray-cast wheels in
// the physics world. Each physics step, while canControl is set, the input step reads gas (-1..1),
// brake (0..1) and steering (-1 left .. 1 right) from its controller type's source; an automatic
// gearbox picks the gear, the engine pulls only while it runs, and a stopped car with no gas holds
// still on its brakes. The wheel objects are placed each frame where the wheels are, spinning and
// steered; the engine sound's pitch follows the revs.
//
// Reverse: the brake pedal brakes while the car rolls forwards and drives it backwards once it has
// stopped; gas brakes a car rolling backwards.

#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/vehicle/DriverControls.h"

class AudioSource;
class Rigidbody;

class CarController : public Behaviour {
public:
    // Where the input step takes its input from.
    enum class ControllerType { Keyboard = 0, Script = 1 };

    ControllerType controllerType = ControllerType::Keyboard;
    bool canControl = false;     // takes driving input
    bool engineRunning = false;  // the engine runs and can pull

    // What is seen: `model` holds the body's parts and the wheel objects. The physics steps at its
    // own rate, so the model is drawn between the last two steps' poses, smooth at any frame rate;
    // the car's object itself (its colliders, triggers and what rides in it) stays on the step.
    Ref<GameObject> model;
    // wheels: the objects moved to the wheels (under the model, their rest places as placed)
    Ref<GameObject> wheelFL, wheelFR, wheelRL, wheelRR;
    float wheelRadius = 0.36f;
    float suspensionRest = 0.3f;  // the wheels' objects hang this far below their suspension's top
    float suspensionStiffness = 30;
    float frictionSlip = 1.8f;
    float rollInfluence = 0.1f;

    // engine, brakes and steering
    float maxEngineForce = 5200;    // newtons at the wheels in first gear
    float maxBrakeForce = 7000;     // newtons, all wheels together
    float maxSpeed = 60;            // km/h forwards
    float maxReverseSpeed = 16;     // km/h backwards
    float maxSteerAngle = 32;       // degrees at a standstill
    float highSpeedSteerAngle = 9;  // degrees at maxSpeed
    float steerSpeed = 120;         // degrees a second the front wheels turn at
    float idleRpm = 800, maxRpm = 6000;
    int gears = 5;

    Ref<AudioSource> engineSound;  // a looping engine note; pitch follows the revs
    float minPitch = 0.6f, maxPitch = 1.8f;

    DriverInput scriptInput;  // what the script type reads; the keyboard type reads the world's DriverControls

    static inline Ref<CarController> current;  // the one made last
    static CarController* Current();           // that one, else the first in the scene

    static void Describe(TypeInfo<CarController>& t);

    // engine
    void StartEngine();  // also the message "StartEngine"
    void KillEngine();

    // read-outs, as of the last physics step
    float Speed() const;  // km/h, negative backwards
    int Gear() const;     // -1 reverse, 0 neutral, 1.. forward gears
    float Rpm() const;
    float Revs() const;  // 0 at idle .. 1 at maxRpm
    DriverInput Input() const { return applied; }
    bool OnGround() const;  // any wheel touches the ground
    WheelState Wheel(int i) const;
    // Where the model is drawn this frame (follow cameras aim here); the object's own pose without one.
    void SeenPose(Vec3& position, Quat& rotation) const;
    Vec3 SeenPosition() const;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void LateUpdate() override;  // wheels and engine sound

private:
    const Ref<GameObject>& WheelObject(int i) const;  // wheelFL, wheelFR, wheelRL, wheelRR by index
    void TakeWheels();                                // where the wheel objects stand at rest
    bool Attach();  // the wheels onto the chassis; false until the body is in the world
    void Drive(const DriverInput& in);
    void Shift(float speedKmh);
    float GearRatio(int gear) const;

    ColliderId chassis;
    Vec3 wheelRest[4]{};  // the wheel objects' local places as made
    Quat wheelRestRotation[4]{};
    DriverInput applied;
    Vec3 stepFrom{0};  // the car's pose before the last step
    Quat stepFromRotation{1, 0, 0, 0};
    float steerAngle = 0;  // degrees now
    float speedKmh = 0;
    int gear = 0;
    float rpm = 0;
    bool wheelsSet = false;
};
