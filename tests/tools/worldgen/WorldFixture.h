#pragma once
// The world the build generated (in <build>/assets), and the same world made again in memory from
// the same seed, for tests that check one against the other.

#include "tools/worldgen/WorldGenerator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

inline const std::string kBuiltAssets = MF_BINARY_DIR "/assets";
inline const std::string kSourceAssets = MF_SOURCE_DIR "/assets";

inline WorldOptions BuildOptions(const std::string& out)
{
    WorldOptions o;
    o.seed = MF_WORLD_SEED;
    o.assets = kSourceAssets;
    o.out = out;
    o.geometry = out + "/geometry";
    return o;
}

// The build's world, generated once per test process.
inline const WorldGenerator& BuiltWorld()
{
    static std::unique_ptr<WorldGenerator> world = [] {
        auto w = std::make_unique<WorldGenerator>();
        std::string error;
        EXPECT_TRUE(w->Generate(BuildOptions(""), error)) << error;
        return w;
    }();
    return *world;
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
