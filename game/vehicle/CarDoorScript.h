#pragma once
// A trigger volume at the car's door: the HUD's get-in button shows while the player stands in it.

#include "engine/core/Behaviour.h"

class CarDoorScript : public Behaviour {
protected:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};
