#pragma once
// The world's ears, on the main camera: every source is heard from its place and facing. When several
// are enabled, the one enabled last listens.

#include "engine/core/Behaviour.h"

class AudioListener : public Behaviour {
protected:
    void OnEnable() override;
    void OnDisable() override;
};
