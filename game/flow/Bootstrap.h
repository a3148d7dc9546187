#pragma once
// The boot scene's one step: both ad networks initialised, once per run, then on to the main menu.

#include "engine/core/Behaviour.h"

class Bootstrap : public Behaviour {
protected:
    void Start() override;
};
