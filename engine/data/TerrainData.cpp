#include "engine/data/TerrainData.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/data/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>

namespace {
constexpr char kMagic[4] = {'M', 'F', 'T', 'R'};
constexpr uint32_t kVersion = 1;
} // namespace

float TerrainData::HeightAt(float x, float z) const
{
    if (rows < 1 || cols < 1) return origin.y;
    float fc = std::clamp((x - origin.x) / cellSize, 0.f, float(cols - 1));
    float fr = std::clamp((z - origin.z) / cellSize, 0.f, float(rows - 1));
    int c0 = std::min(int(fc), cols - 2 < 0 ? 0 : cols - 2), r0 = std::min(int(fr), rows - 2 < 0 ? 0 : rows - 2);
    int c1 = std::min(c0 + 1, cols - 1), r1 = std::min(r0 + 1, rows - 1);
    float tc = fc - float(c0), tr = fr - float(r0);
    float h0 = At(r0, c0) * (1 - tc) + At(r0, c1) * tc;
    float h1 = At(r1, c0) * (1 - tc) + At(r1, c1) * tc;
    return origin.y + h0 * (1 - tr) + h1 * tr;
}

bool TerrainData::Save(const std::string& path, std::string& error) const
{
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto f32 = [&](float v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    out.write(kMagic, 4);
    u32(kVersion);
    u32(uint32_t(rows));
    u32(uint32_t(cols));
    f32(cellSize);
    f32(origin.x);
    f32(origin.y);
    f32(origin.z);
    out.write(reinterpret_cast<const char*>(heights.data()), std::streamsize(heights.size() * 4));
    return bool(out);
}

std::shared_ptr<TerrainData> TerrainData::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return nullptr;
    }
    char magic[4] = {};
    uint32_t version = 0, rows = 0, cols = 0;
    float cell = 0, o[3] = {};
    in.read(magic, 4);
    in.read(reinterpret_cast<char*>(&version), 4);
    in.read(reinterpret_cast<char*>(&rows), 4);
    in.read(reinterpret_cast<char*>(&cols), 4);
    in.read(reinterpret_cast<char*>(&cell), 4);
    in.read(reinterpret_cast<char*>(o), 12);
    if (!in || std::memcmp(magic, kMagic, 4) != 0) {
        error = path + ": not a terrain file";
        return nullptr;
    }
    if (version != kVersion) {
        error = path + ": terrain version " + std::to_string(version) + ", expected " + std::to_string(kVersion);
        return nullptr;
    }
    if (rows < 2 || cols < 2 || rows > 8192 || cols > 8192 || !(cell > 0) || !std::isfinite(cell)) {
        error = path + ": bad grid " + std::to_string(rows) + " x " + std::to_string(cols);
        return nullptr;
    }
    auto t = std::make_shared<TerrainData>();
    t->rows = int(rows);
    t->cols = int(cols);
    t->cellSize = cell;
    t->origin = Vec3(o[0], o[1], o[2]);
    t->heights.resize(size_t(rows) * cols);
    in.read(reinterpret_cast<char*>(t->heights.data()), std::streamsize(t->heights.size() * 4));
    if (!in) {
        error = path + ": truncated";
        return nullptr;
    }
    for (float h : t->heights)
        if (!std::isfinite(h)) {
            error = path + ": a height is not a number";
            return nullptr;
        }
    return t;
}

void TerrainData::RegisterAssetLoader()
{
    Assets::RegisterLoader<TerrainData>([](const std::string& name) -> std::shared_ptr<TerrainData> {
        static std::map<std::string, std::weak_ptr<TerrainData>> cache;
        if (auto live = cache[name].lock()) return live;
        std::string path = Resources::Find("terrain/" + name + ".terrain"), error;
        if (path.empty()) return nullptr;
        auto t = Load(path, error);
        if (!t) {
            Log::Error(error);
            return nullptr;
        }
        t->name = name;
        cache[name] = t;
        return t;
    });
}
