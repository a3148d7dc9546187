#pragma once
// The game's clips by name: synthesised on first use from SoundRecipes, or added from WAV files.

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string>
#include <vector>

// Clips are made once per process and shared; every later Get of the same name returns the same
// clip. The seed picks the variation of every synthesised sound and must be set before the first Get.
class AudioLibrary {
public:
    static ClipRef Get(const std::string& name);  // null, with one logged error, for an unknown name
    static bool Has(const std::string& name);     // a recipe or an added clip of that name
    static void Add(ClipRef clip);                // under clip->name; replaces one of that name
    static bool AddWav(const std::string& path);  // under the file's name without folder or extension
    static std::vector<std::string> Names();      // recipes first, in their order, then added clips
    static void Preload();                        // make every recipe now (a loading screen's work)
    static void SetSeed(std::uint64_t seed);      // drops clips made so far; 1 by default
    static void Clear();                          // forget every made and added clip
};
