// worldgen --seed N --out DIR: generates the forest's pieces (scenes, heights and navigation input)
// from a seed and the world scene's layout.

#include "tools/worldgen/WorldGenerator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Exit codes: 2 for bad arguments or a failed Generate, 1 when writing the files fails.
constexpr int kBadInput = 2;
constexpr int kFailed = 1;

// Hands the code back so that a caller can report and leave in one return statement.
int Refuse(int code, const std::string& message)
{
    std::fprintf(stderr, "worldgen: %s\n", message.c_str());
    return code;
}

const char* const kUsage = "usage: worldgen --seed N --out DIR [--assets DIR] [--geometry DIR] [--pieces N]\n"
                           "  --seed N        the world's seed (a whole number)\n"
                           "  --out DIR       where scenes/, templates/ and terrain/ of the pieces go\n"
                           "  --assets DIR    the committed asset folder with scenes/WorldFull.json (default: assets)\n"
                           "  --geometry DIR  where each piece's navigation input goes (default: DIR/../worldgen)\n"
                           "  --pieces N      pieces per side, 80 m each (default 25)\n"
                           "  --verbose       also lists the save points and houses against the natural ground";

// Takes digits only, since strtoull alone would accept "-5" and wrap it round. Nineteen digits at
// most stay below 2^64, so the conversion can't overflow; leading zeros count towards the limit.
// `out` is untouched on failure.
bool WholeNumber(const std::string& text, unsigned long long& out)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 19) return false;
    out = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    WorldOptions options;
    options.assets = "assets";
    bool haveSeed = false, verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", kUsage);
            return 0;
        }
        // Handled before the value check below, because this flag takes no value and may stand
        // last.
        if (arg == "--verbose") {
            verbose = true;
            continue;
        }
        if (i + 1 >= argc) return Refuse(kBadInput, "'" + arg + "' needs a value (see --help)");
        // Advancing i here consumes the value, so it is never read as an option itself, even if it
        // starts with dashes.
        const std::string value = argv[++i];
        unsigned long long n = 0;
        if (arg == "--seed") {
            if (!WholeNumber(value, n)) return Refuse(kBadInput, "--seed takes a whole number, not '" + value + "'");
            options.seed = n;
            // Needed because options.seed already holds a default of 1, and 0 is a seed like any
            // other, so the value can't tell whether one was given.
            haveSeed = true;
        } else if (arg == "--out") {
            options.out = value;
        } else if (arg == "--assets") {
            options.assets = value;
        } else if (arg == "--geometry") {
            options.geometry = value;
        } else if (arg == "--pieces") {
            // The range is tested on the wide number, before the cast to int could cut a huge one
            // down to something that looks valid.
            if (!WholeNumber(value, n) || n < 1 || n > 32)
                return Refuse(kBadInput, "--pieces takes 1 to 32, not '" + value + "'");
            options.pieces = int(n);
        } else {
            return Refuse(kBadInput, "unknown option '" + arg + "' (see --help)");
        }
    }
    if (!haveSeed || options.out.empty()) return Refuse(kBadInput, "--seed and --out are required (see --help)");
    // Waits until all arguments are read, as --out may come last. With --out build/assets this is
    // build/assets/../worldgen, beside the output folder.
    if (options.geometry.empty()) options.geometry = options.out + "/../worldgen";

    // A steady clock, so a change of system time can't distort the figure; it covers both
    // generating and writing.
    const auto start = std::chrono::steady_clock::now();
    WorldGenerator world;
    std::string error;
    if (!world.Generate(options, error)) return Refuse(kBadInput, error);
    if (verbose) {
        // Clearings are levelled to the scene's heights; far from the natural ground their banks grow steep.
        auto show = [&](const char* what, const LayoutSpot& s) {
            // Asks Natural, not HeightAt, because the grid may already be levelled here and would
            // hide the difference. Houses print id 0.
            std::printf("worldgen: %s %d at (%.1f, %.2f, %.1f): natural ground %.2f\n", what, s.id, s.position.x,
                        s.position.y, s.position.z, world.ground.Natural(s.position.x, s.position.z));
        };
        for (const LayoutSpot& s : world.layout.savePoints) show("save point", s);
        for (const LayoutSpot& h : world.layout.houses) show("house", h);
    }
    // Runs only after Generate has succeeded, as it writes out the world held in memory.
    if (!world.Write(options, error)) return Refuse(kFailed, error);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("worldgen: seed %llu, %d x %d pieces, %zu plants, %zu roads -> %s (%.1f s)\n",
                (unsigned long long)options.seed, options.pieces, options.pieces, world.vegetation.plants.size(),
                world.roads.roads.size(), options.out.c_str(), seconds);
    return 0;
}
