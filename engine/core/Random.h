#pragma once
// The shared, seedable random generator. The same seed gives the same draws on every platform.

#include <cstdint>

class Random {
public:
    static void InitState(uint64_t seed);
    static float Value();                      // [0, 1], both ends reachable
    static float Range(float min, float max);  // between min and max, both ends reachable; min > max allowed
    static int Range(int min, int max);        // min inclusive, max exclusive; reversed draws from (max, min]
    static uint32_t NextU32();

private:
    static inline uint64_t state = 0x853c49e6748fea9bULL;
};
