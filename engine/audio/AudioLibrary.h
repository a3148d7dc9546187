#pragma once
// Clips by name: synthesised on first use from the recipes the game registers, or added from WAV files.

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Clips are made once per process and shared; every later Get of the same name returns the same
// clip. The seed picks the variation of every synthesised sound and must be set before the first Get.
class AudioLibrary {
public:
    // How one named clip is made: a pure function of the seed (the same seed, the same samples).
    // make may run on any thread, and on two at once.
    struct Recipe {
        std::string name;
        std::string description;  // what it sounds like and what plays it
        bool loops = false;       // made to repeat without a seam
        std::function<ClipRef(std::uint64_t seed)> make;
        // false for long clips (music): the library does not hold what it made, so the samples live
        // only while someone holds the clip; a Get meanwhile shares it, a later one makes it again.
        // Scenes neither make nor warm such a clip: the field codec that names it asks when needed.
        bool kept = true;
    };

    // Registers a recipe at start-up, before the first Get of its name. A name registered again
    // keeps its place in the order and takes the new recipe (clips made from the old one are kept).
    // A recipe without a name or a make function is refused with one logged error.
    static void RegisterRecipe(Recipe recipe);
    static std::vector<Recipe> Recipes();  // in the order registered
    static bool HasRecipe(const std::string& name);
    static bool MadeWhenWanted(const std::string& name);  // a recipe that is not kept

    static ClipRef Get(const std::string& name);  // null, with one logged error, for an unknown name
    static bool Has(const std::string& name);     // a recipe or an added clip of that name
    static void Add(ClipRef clip);                // under clip->name; replaces one of that name
    static bool AddWav(const std::string& path);  // under the file's name without folder or extension
    static std::vector<std::string> Names();      // recipes first, in their order, then added clips
    static void Preload();                        // make every kept recipe now (a loading screen's work)
    static void SetSeed(std::uint64_t seed);      // drops clips made so far; 1 by default
    static void Clear();                          // forget every made and added clip (recipes stay)
};
