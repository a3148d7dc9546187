#pragma once
// Smooth seeded value noise and its fractal sum, for the shape of the hills.

#include <cstdint>

class Noise {
public:
    explicit Noise(uint64_t seed) : seed(seed) {}

    double Value(double x, double z) const;                 // -1..1, one lattice cell per unit
    double Fractal(double x, double z, int octaves) const;  // -1..1 roughly; octaves halve in size and weight
    double Ridged(double x, double z, int octaves) const;   // 0..1, sharp crests where the noise crosses zero

private:
    double Lattice(int64_t ix, int64_t iz) const;
    uint64_t seed;
};
