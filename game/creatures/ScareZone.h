#pragma once
// A trigger volume that sends a timid creature walking into it running to a safe point.

#include "engine/core/Behaviour.h"

class ScareZone : public Behaviour {
protected:
    void OnTriggerEnter(Collider& other) override;
};
