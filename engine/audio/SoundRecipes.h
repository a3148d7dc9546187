#pragma once
// Every sound the game plays, made in code from a seed: footsteps, interface, mushrooms, creatures,
// weather, car and music (the music through MusicComposer).

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string>
#include <vector>

class SoundRecipes {
public:
    struct Recipe {
        std::string name;
        std::string description;  // what it sounds like and what plays it
        bool loops = false;       // made to repeat without a seam
    };

    static const std::vector<Recipe>& All();
    static bool Has(const std::string& name);
    static ClipRef Make(const std::string& name, std::uint64_t seed);  // null for an unknown name

    static constexpr int kEffectRate = 44100;  // sample rate of effects; music uses MusicComposer::kRate
};
