#include "engine/core/Random.h"

void Random::InitState(uint64_t seed)
{
    state = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    NextU32();
}

// PCG32: small, fast and the same everywhere.
uint32_t Random::NextU32()
{
    uint64_t old = state;
    state = old * 6364136223846793005ULL + 1442695040888963407ULL;
    auto xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    auto rot = uint32_t(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

float Random::Value()
{
    constexpr uint32_t kSteps = (1u << 24) - 1;
    return float(NextU32() >> 8) / float(kSteps);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max)
{
    if (min == max) return min;
    // A reversed range draws from (max, min], mirroring the usual half-open range.
    bool reversed = min > max;
    int64_t lo = reversed ? int64_t(max) + 1 : min;
    int64_t span = reversed ? int64_t(min) - max : int64_t(max) - min;
    return int(lo + int64_t(NextU32() % uint64_t(span)));
}
