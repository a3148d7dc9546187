#pragma once
// Drives the current car along the roads as a player would, through the driving controls the
// control scheme shows and nothing else: the gas and brake pedals held and let go, and steering by
// the scheme: 0 the two steering buttons held and let go, 1 the steering wheel turned by a dragged
// finger, 2 the phone tilted (the accelerometer's stand-in). Each call sets the controls for the
// coming frame; Release lets them all go.

#include "app/PlayScript.h"
#include "app/RoadGraph.h"
#include "app/RoadPursuit.h"
#include "engine/core/Object.h"

#include <string>

class CarController;
class PedalButton;
class PlayerSteering;
class SteeringWheel;

class CarDriving {
public:
    RoadPursuit pursuit;        // how the car is driven along its route
    float replanOffRoute = 10;  // metres off the route that plan it again from where the car is
    std::string roadsFile = "data/roads.json";

    static CarController* Driven();  // the current car while its controller takes input, else nullptr
    // Makes "Car" a seek target: the current car, walked to at its door (the trigger "DoorTrigger"
    // on its left) until the get-in button shows; a car without one, to 1.6 m left of its middle.
    static void TeachSeekCar(PlayerSteering& steering);
    static constexpr float kBesideDoor = 1.6f;

    SteerStep GoTo(float x, float z);  // to the road point nearest x, z, along the roads
    void Release();                    // every pedal and button up, the wheel let go, the phone level
    // Turns the shown steering wheel whose object is called `name` to `value` (-1..1) with a finger
    // that stays on it; 0 lets go, and the wheel turns back. False when no such wheel shows.
    bool HoldWheel(const std::string& name, float value);

private:
    // A pedal or steering button held by a finger of its own.
    struct Finger {
        Ref<PedalButton> button;
        int id = 0;
        bool down = false;
    };
    bool ReadRoads(std::string& why);
    bool Plan(const CarController& car, std::string& why);
    static RoadPursuit::Car Sees(const CarController& car);
    static void Track(Finger& f, PedalButton* button, float amount);  // held while it reads under amount
    static void Lift(Finger& f);
    std::string Steer(float steer);  // by the scheme; what stops it, or ""
    void TurnWheel(SteeringWheel& wheel, float steer);
    void LetGoOfWheel();

    RoadGraph roads;
    bool roadsRead = false;
    std::string roadsTrouble;  // why the roads could not be read
    Vec2 goal{0};
    int goalNode = -1;
    bool planned = false;
    double plannedAt = 0;

    Finger gas{{}, 9101}, brake{{}, 9102}, left{{}, 9103}, right{{}, 9104};
    Ref<SteeringWheel> wheel;  // held by the wheel finger
    static constexpr int kWheelFinger = 9105;
    float wheelFinger = 0;  // degrees clockwise from the top of the wheel where that finger is
    bool tilted = false;
};
