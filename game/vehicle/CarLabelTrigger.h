#pragma once
// A trigger volume round the car: walking into it shows the HUD's car hint for a moment.

#include "engine/core/Behaviour.h"

class CarLabelTrigger : public Behaviour {
protected:
    void OnTriggerEnter(Collider& other) override;
};
