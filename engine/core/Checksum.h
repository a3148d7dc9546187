#pragma once
// The checksum binary data files carry to refuse damaged or truncated copies (64-bit FNV-1a).

#include <cstddef>
#include <cstdint>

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
