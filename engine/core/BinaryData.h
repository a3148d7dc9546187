#pragma once
// Helpers for the binary data files (.nav, .terrain): little-endian values in a byte buffer, and
// the checksum the files carry to refuse damaged or truncated copies (64-bit FNV-1a).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little, "data files are written little-endian");

// Metres from the origin along any axis: no point a data file places (a navigation vertex, a
// terrain corner or height) lies further out. Anything beyond is damage, not world.
constexpr float kWorldReach = 100000;

constexpr uint64_t kChecksumSeed = 1469598103934665603ull;

// Folds n bytes into h; start from kChecksumSeed, chain calls to cover several spans.
inline uint64_t Checksum(const void* data, size_t n, uint64_t h = kChecksumSeed)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

template <class T>
void Put(std::vector<uint8_t>& out, T v)  // appends v's bytes
{
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &v, sizeof(T));
}

template <class T>
T Get(const uint8_t* p)  // reads a T from p, aligned or not
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
