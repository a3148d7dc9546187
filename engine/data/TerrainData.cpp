/*
 * Samples a terrain grid at world positions, and writes it to and reads it from its binary file.
 * Save and Load must agree field by field, since Load reads the header at literal offsets that
 * follow the order of Save's Put calls. Sampling indexes by rows and cols without checking them
 * against the heights' size; a grid from Load has them matched. The asset loader finds a file by
 * name, goes through Load and shares one live grid between its users.
 */
#include "engine/data/TerrainData.h"

#include "engine/core/BinaryData.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/data/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace {
constexpr char kMagic[4] = {'M', 'F', 'T', 'R'};
constexpr uint32_t kVersion = 2;       // heights only
constexpr uint32_t kCoverVersion = 3;  // heights and cover
}  // namespace

float TerrainData::HeightAt(float x, float z) const
{
    if (rows < 1 || cols < 1) return origin.y;
    // Clamping in grid units gives positions off the grid the height of the nearest edge.
    float fc = std::clamp((x - origin.x) / cellSize, 0.f, float(cols - 1));
    float fr = std::clamp((z - origin.z) / cellSize, 0.f, float(rows - 1));
    // The base sample stops one short of the last, so the far edge is reached by weight: with 5
    // columns and fc = 4, c0 is 3 and tc is 1, which takes column 4 whole. A single row or column
    // gives base 0, and the min on the next line makes both neighbours the same sample.
    int c0 = std::min(int(fc), cols - 2 < 0 ? 0 : cols - 2), r0 = std::min(int(fr), rows - 2 < 0 ? 0 : rows - 2);
    int c1 = std::min(c0 + 1, cols - 1), r1 = std::min(r0 + 1, rows - 1);
    float tc = fc - float(c0), tr = fr - float(r0);
    float h0 = At(r0, c0) * (1 - tc) + At(r0, c1) * tc;
    float h1 = At(r1, c0) * (1 - tc) + At(r1, c1) * tc;
    return origin.y + h0 * (1 - tr) + h1 * tr;
}

Vec2 TerrainData::CoverAt(float x, float z) const
{
    // Stricter than HeightAt: a grid without a full cell, or a cover that is not two bytes per
    // height, reads as zero. Past this test c0 + 1 and r0 + 1 are valid indices.
    if (rows < 2 || cols < 2 || cover.size() != heights.size() * 2) return Vec2(0);
    const float fc = std::clamp((x - origin.x) / cellSize, 0.f, float(cols - 1));
    const float fr = std::clamp((z - origin.z) / cellSize, 0.f, float(rows - 1));
    const int c0 = std::min(int(fc), cols - 2), r0 = std::min(int(fr), rows - 2);
    const float tc = fc - float(c0), tr = fr - float(r0);
    auto at = [&](int r, int c) {
        const size_t i = (size_t(r) * size_t(cols) + size_t(c)) * 2;
        return Vec2(cover[i], cover[i + 1]) / 255.0f;
    };
    const Vec2 a = at(r0, c0) * (1 - tc) + at(r0, c0 + 1) * tc;
    const Vec2 b = at(r0 + 1, c0) * (1 - tc) + at(r0 + 1, c0 + 1) * tc;
    return a * (1 - tr) + b * tr;
}

namespace {
constexpr size_t kFixedSize = 4 + 4 * 7;        // magic, version, rows, cols, cell size, origin
constexpr size_t kHeaderSize = kFixedSize + 8;  // then the checksum

// The checksum covers every byte of the file but its own eight.
uint64_t FileChecksum(const uint8_t* bytes, size_t size)
{
    // The sum of the first 32 bytes is passed into the sum of everything from byte 40 on, skipping
    // the stored checksum between them. The size must be at least kHeaderSize, or the subtraction
    // wraps.
    return Checksum(bytes + kHeaderSize, size - kHeaderSize, Checksum(bytes, kFixedSize));
}
}  // namespace

bool TerrainData::Save(const std::string& path, std::string& error) const
{
    std::vector<uint8_t> bytes(kMagic, kMagic + 4);
    // The empty test matters for a grid without heights, where 0 == 0 would pass as cover. A cover
    // of any other size is left out and the file is written as version 2.
    const bool withCover = !cover.empty() && cover.size() == heights.size() * 2;
    Put<uint32_t>(bytes, withCover ? kCoverVersion : kVersion);
    Put<uint32_t>(bytes, uint32_t(rows));
    Put<uint32_t>(bytes, uint32_t(cols));
    Put<float>(bytes, cellSize);
    Put<float>(bytes, origin.x);
    Put<float>(bytes, origin.y);
    Put<float>(bytes, origin.z);
    // Holds the checksum's place until the rest of the bytes are there to be summed.
    Put<uint64_t>(bytes, 0);
    const auto* h = reinterpret_cast<const uint8_t*>(heights.data());
    bytes.insert(bytes.end(), h, h + heights.size() * 4);
    if (withCover) bytes.insert(bytes.end(), cover.begin(), cover.end());
    const uint64_t sum = FileChecksum(bytes.data(), bytes.size());
    std::memcpy(bytes.data() + kFixedSize, &sum, 8);
    std::ofstream out(path, std::ios::binary);
    if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

std::shared_ptr<TerrainData> TerrainData::Load(const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!DataFile::Read(path, bytes, error)) return nullptr;
    auto refuse = [&](const std::string& why) {
        error = path + ": " + why;
        return nullptr;
    };
    const uint8_t* p = bytes.data();
    // Each check makes the next read valid: 4 bytes for the magic, 8 for the version, then the
    // full header before the grid fields.
    if (bytes.size() < 4 || std::memcmp(p, kMagic, 4) != 0) return refuse("not a terrain file");
    if (bytes.size() < 8) return refuse("truncated header");
    const uint32_t version = Get<uint32_t>(p + 4);
    if (version != kVersion && version != kCoverVersion)
        return refuse("terrain version " + std::to_string(version) + ", expected " + std::to_string(kVersion) + " or " +
                      std::to_string(kCoverVersion));
    if (bytes.size() < kHeaderSize) return refuse("truncated header");
    const uint32_t rows = Get<uint32_t>(p + 8), cols = Get<uint32_t>(p + 12);
    const float cell = Get<float>(p + 16);
    // Written as !(cell > 0) so that NaN is refused too. The limit of 8192 a side also bounds the
    // size computed next.
    if (rows < 2 || cols < 2 || rows > 8192 || cols > 8192 || !(cell > 0) || !std::isfinite(cell))
        return refuse("bad grid " + std::to_string(rows) + " x " + std::to_string(cols));
    // Four bytes of height per sample, plus two of cover in version 3: a 3 x 3 grid takes 40 + 36
    // = 76 bytes, or 94 with cover.
    const size_t expected = kHeaderSize + size_t(rows) * cols * (version == kCoverVersion ? 6 : 4);
    if (bytes.size() != expected)
        return refuse(std::to_string(bytes.size()) + " bytes, expected " + std::to_string(expected) + " for a " +
                      std::to_string(rows) + " x " + std::to_string(cols) + " grid (truncated or damaged)");
    if (Get<uint64_t>(p + kFixedSize) != FileChecksum(p, bytes.size())) return refuse("checksum mismatch (damaged)");
    auto t = std::make_shared<TerrainData>();
    t->rows = int(rows);
    t->cols = int(cols);
    t->cellSize = cell;
    t->origin = Vec3(Get<float>(p + 20), Get<float>(p + 24), Get<float>(p + 28));
    t->heights.resize(size_t(rows) * cols);
    std::memcpy(t->heights.data(), p + kHeaderSize, t->heights.size() * 4);
    if (version == kCoverVersion) {
        const uint8_t* c = p + kHeaderSize + t->heights.size() * 4;
        t->cover.assign(c, c + t->heights.size() * 2);
    }
    // Everything the grid places lies within the world's reach: a checksum only says the bytes
    // are the ones written, not that what wrote them was sane.
    auto inWorld = [](double v) { return std::isfinite(v) && std::abs(v) <= double(kWorldReach); };
    // Tested before the heights, since a NaN origin.y would otherwise be reported as a height
    // outside the world.
    if (!std::isfinite(t->origin.x) || !std::isfinite(t->origin.y) || !std::isfinite(t->origin.z))
        return refuse("the origin is not a point");
    for (float h : t->heights)
        if (!std::isfinite(h)) return refuse("a height is not a number");
        else if (!inWorld(double(t->origin.y) + h)) return refuse("a height lies outside the world");
    // The far corner is cols - 1 cells away, not cols: 101 columns of size 2 from -100 end at 100.
    // As the cell size is positive, checking both corners covers every sample between them.
    const double farX = double(t->origin.x) + double(cell) * (cols - 1);
    const double farZ = double(t->origin.z) + double(cell) * (rows - 1);
    if (!inWorld(t->origin.x) || !inWorld(t->origin.y) || !inWorld(t->origin.z) || !inWorld(farX) || !inWorld(farZ))
        return refuse("the grid (cell size " + std::to_string(cell) + ") reaches outside the world");
    return t;
}

void TerrainData::RegisterAssetLoader()
{
    Assets::RegisterLoader<TerrainData>([](const std::string& name) -> std::shared_ptr<TerrainData> {
        // Weak pointers let a grid go with its last user; the next request then reads the file
        // again. Failures are not kept, so each later request tries again.
        static std::map<std::string, std::weak_ptr<TerrainData>> cache;
        if (auto live = cache[name].lock()) return live;
        std::string path = Resources::Find("terrain/" + name + ".terrain"), error;
        // No file found gives nullptr without a log line here, while a file that Load refuses is
        // logged.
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
