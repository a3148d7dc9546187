// mf_synth: writes the game's synthesised clips (its registered recipes) to WAV files so they can be
// heard and inspected.
// Usage: mf_synth [--out DIR] [--seed N] [--list] [NAME...]   (no names: every clip)

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "game/sounds/GameSounds.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// Turns clip names from the command line into WAV files by way of AudioLibrary. The game's recipes
// are registered before the arguments are read, because a name is accepted only if a recipe for it
// exists. A bad argument ends the run with code 2 before anything is written, and --list prints
// the recipes without making the output folder. A clip that cannot be made or saved ends it with
// 1, leaving the files already written.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "mf_synth: %s\nusage: mf_synth [--out DIR] [--seed N] [--list] [NAME...]\n", problem.c_str());
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    RegisterGameSounds();
    std::string out = ".";
    std::uint64_t seed = 1;
    bool list = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--list") {
            list = true;
        } else if (arg == "--out" || arg == "--seed") {
            if (i + 1 >= argc) return Usage(arg + " needs a value");
            std::string value = argv[++i];
            if (arg == "--out") {
                out = value;
            } else {
                // The number must use up the whole value, so "12x" is refused, and so is "-1", as
                // the seed is unsigned.
                auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seed);
                if (ec != std::errc() || end != value.data() + value.size())
                    return Usage("--seed needs a whole number, not '" + value + "'");
            }
        } else if (arg.starts_with("-")) {
            return Usage("unknown option '" + arg + "'");
        } else if (!AudioLibrary::HasRecipe(arg)) {
            return Usage("no clip named '" + arg + "' (--list shows them)");
        } else {
            names.push_back(arg);
        }
    }
    if (list) {
        for (const AudioLibrary::Recipe& r : AudioLibrary::Recipes())
            std::printf("%-20s %s%s\n", r.name.c_str(), r.description.c_str(), r.loops ? " [loop]" : "");
        return 0;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // The error code is tested, not the return value, which is false for a folder that already
    // exists.
    if (ec) return Usage("cannot make the folder '" + out + "': " + ec.message());
    if (names.empty())
        for (const AudioLibrary::Recipe& r : AudioLibrary::Recipes()) names.push_back(r.name);

    // Set before the first Get, so that no clip is asked for under another seed.
    AudioLibrary::SetSeed(seed);
    for (const std::string& name : names) {
        ClipRef clip = AudioLibrary::Get(name);
        std::string path = out + "/" + name + ".wav";
        if (!clip || !WavFile::Save(*clip, path)) return 1;
        std::printf("%s  %.2f s  %d Hz  peak %.2f  rms %.3f\n", path.c_str(), clip->Length(), clip->sampleRate,
                    clip->Peak(), clip->Rms());
    }
    return 0;
}
