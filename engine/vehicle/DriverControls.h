#pragma once
// The controls a car of the keyboard controller type drives from: the world's DriverControls,
// found through the world context. A game's controls derive from it and declare
// t.InWorld<TheirControls, DriverControls>(); a world without any gives the car no input.

#include "engine/core/Behaviour.h"

// What a driver does with the controls at one moment.
struct DriverInput {
    float gas = 0;    // -1..1; below 0 asks for reverse
    float brake = 0;  // 0..1
    float steer = 0;  // -1 left .. 1 right
};

class DriverControls : public Behaviour {
public:
    virtual DriverInput Read() const = 0;  // as of now; a car reads it each physics step
};
