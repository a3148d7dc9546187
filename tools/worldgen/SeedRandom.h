#pragma once
// A small seeded generator (splitmix64) for the world's layout: the same seed gives the same world on
// every machine, and each use gets its own stream so adding one kind of thing never moves another.

#include <cstdint>

class SeedRandom {
public:
    explicit SeedRandom(uint64_t seed, uint64_t stream = 0)
        : state(seed * 0x9E3779B97F4A7C15ull + stream * 0xD1B54A32D192ED03ull + 1)
    {
    }

    uint64_t Next()  // 64 fresh bits
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }       // [lo, hi)

    // Hash of a lattice point, for noise that needs no state.
    static uint64_t Hash(uint64_t seed, int64_t a, int64_t b)
    {
        SeedRandom r(seed ^ (uint64_t(a) * 0x8CB92BA72F3D8DD7ull), uint64_t(b) * 0xA24BAED4963EE407ull);
        return r.Next();
    }

private:
    uint64_t state;
};
