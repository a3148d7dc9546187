/*
 * Builds smooth noise from hashed lattice values: Value blends the four corners round a point,
 * Fractal sums Value at ever finer scales, and Ridged folds that sum into crests.
 */
#include "tools/worldgen/Noise.h"

#include "tools/worldgen/SeedRandom.h"

#include <cmath>

namespace {

double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

double Noise::Lattice(int64_t ix, int64_t iz) const
{
    return double(SeedRandom::Hash(seed, ix, iz) >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

double Noise::Value(double x, double z) const
{
    // Floor, not a cast, so negative positions work: -0.25 lies in cell -1 at offset 0.75, where a
    // cast would give cell 0.
    const double fx = std::floor(x), fz = std::floor(z);
    const int64_t ix = int64_t(fx), iz = int64_t(fz);
    const double tx = Fade(x - fx), tz = Fade(z - fz);
    const double a = Lattice(ix, iz), b = Lattice(ix + 1, iz);
    const double c = Lattice(ix, iz + 1), d = Lattice(ix + 1, iz + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

double Noise::Fractal(double x, double z, int octaves) const
{
    double sum = 0, weight = 1, total = 0, scale = 1;
    for (int i = 0; i < octaves; ++i) {
        // Each octave is shifted so that lattice corners of different octaves never line up.
        sum += weight * Value(x * scale + 17.31 * i, z * scale - 9.77 * i);
        total += weight;
        weight *= 0.5;
        scale *= 2.03;
    }
    // Dividing by the summed weights (1.75 for three octaves) keeps the result within Value's
    // range. octaves must be at least 1, or this is 0 / 0.
    return sum / total;
}

double Noise::Ridged(double x, double z, int octaves) const
{
    const double v = 1.0 - std::fabs(Fractal(x, z, octaves));
    return v * v;
}
