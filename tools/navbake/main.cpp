// navbake INPUT.json OUTPUT.nav: bakes one piece of the world into the tile file its scene loads.

#include "engine/nav/NavBaker.h"
#include "tools/navbake/NavBakeInput.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr int kBadInput = 2;
constexpr int kFailed = 1;

int Refuse(int code, const std::string& message)
{
    std::fprintf(stderr, "navbake: %s\n", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return Refuse(kBadInput, "usage: navbake INPUT.json OUTPUT.nav");
    const std::string inPath = argv[1], outPath = argv[2];
    std::ifstream in(inPath, std::ios::binary);
    if (!in) return Refuse(kBadInput, "cannot open '" + inPath + "'");
    std::stringstream text;
    text << in.rdbuf();

    NavBakeInput input;
    std::string error;
    if (!input.Parse(text.str(), error)) return Refuse(kBadInput, inPath + ": " + error);

    NavTileSet tiles;
    if (!NavBaker(input.settings).Bake(input.geometry, input.bounds, tiles, error))
        return Refuse(kBadInput, inPath + ": " + error);

    // Written beside the target and renamed, so a failed run never leaves half a file behind.
    const std::string tmpPath = outPath + ".tmp";
    if (!tiles.Save(tmpPath, error)) {
        std::filesystem::remove(tmpPath);
        return Refuse(kFailed, error);
    }
    std::error_code ec;
    std::filesystem::rename(tmpPath, outPath, ec);
    if (ec) {
        std::filesystem::remove(tmpPath);
        return Refuse(kFailed, "cannot write '" + outPath + "': " + ec.message());
    }
    std::printf("navbake: %zu tiles -> %s\n", tiles.tiles.size(), outPath.c_str());
    return 0;
}
