#pragma once
// A trigger volume (a house) that gives the player's footsteps other clips and a louder volume
// inside, and the forest clips and a quieter volume after leaving.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

#include <memory>
#include <vector>

class FootstepZone : public Behaviour {
public:
    std::vector<std::shared_ptr<AudioClip>> houseFootsteps;   // inside; at least two
    std::vector<std::shared_ptr<AudioClip>> forestFootsteps;  // outside; at least two

    static constexpr float kInsideVolume = 0.15f;
    static constexpr float kOutsideVolume = 0.05f;

    static void Describe(TypeInfo<FootstepZone>& t);

protected:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};
