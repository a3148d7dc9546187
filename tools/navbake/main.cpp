// navbake INPUT.json OUTPUT.nav: bakes one piece of the world into the tile file its scene loads.
// navbake --compare A.nav B.nav: whether two bakes of a piece hold the same tiles.

#include "engine/nav/NavBaker.h"
#include "engine/nav/NavTileSet.h"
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

// navbake --compare A.nav B.nav: exit 0 when the two are the same navigation (NavTileSet::SameWithin:
// the polygons' vertices within 1 mm; the detail meshes' ground within two cell heights, as each
// lies within one of the ground it was sampled from), 1 with the first difference.
int Compare(const std::string& a, const std::string& b)
{
    NavTileSet sa, sb;
    std::string error;
    if (!NavTileSet::Load(a, sa, error) || !NavTileSet::Load(b, sb, error)) return Refuse(kBadInput, error);
    float delta = 0;
    if (!NavTileSet::SameWithin(sa, sb, 0.001f, 2 * NavBakeSettings{}.cellHeight, error, &delta)) {
        std::fprintf(stderr, "navbake: %s and %s differ: %s\n", a.c_str(), b.c_str(), error.c_str());
        return 1;
    }
    std::printf("navbake: %s and %s are the same navigation (at most %g apart)\n", a.c_str(), b.c_str(), double(delta));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--compare") return Compare(argv[2], argv[3]);
    if (argc != 3) return Refuse(kBadInput, "usage: navbake INPUT.json OUTPUT.nav, or navbake --compare A.nav B.nav");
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
