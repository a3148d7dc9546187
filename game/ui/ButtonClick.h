#pragma once
// Makes the button on its object play the click sound.

#include "engine/core/Behaviour.h"

class ButtonClick : public Behaviour {
protected:
    void Start() override;
};
