/*
 * Computes sounds as vectors of float samples and shapes them. Modes, Pluck, Bell and Pad return
 * new buffers whose length comes from Samples, while the shaping functions work in place and Mix
 * adds one buffer into another. Random and Filter carry state from call to call, so the order of
 * calls on them changes the result: Pluck and Pad draw from the caller's generator and so shift
 * what it yields next.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {
constexpr double kTau = 2 * std::numbers::pi;
constexpr int kTableSize = 4096;

const std::array<float, kTableSize + 1>& SineTable()
{
    static const auto table = [] {
        std::array<float, kTableSize + 1> t{};
        // The entry past the end repeats the start of the cycle, so interpolating in the last
        // cell, 4095, can read its right-hand neighbour without wrapping.
        for (int i = 0; i <= kTableSize; ++i) t[std::size_t(i)] = float(std::sin(kTau * i / kTableSize));
        return t;
    }();
    return table;
}

// tanh from additions, multiplications and divisions alone, in double and rounded once to float, so
// that every processor gives the same samples: the C library's tanhf need not round alike on two
// processors, and the sounds are compared sample for sample.
float Tanh(float x)
{
    const double a = std::fabs(double(x));
    // Written as a negated comparison so that NaN enters this branch too and is passed through;
    // infinities give 1 or -1.
    if (!(a < 20)) return std::isnan(x) ? x : std::copysign(1.0f, x);  // 1 to float precision
    double t;
    // Near zero, e - 1 would subtract two almost equal numbers and lose digits, so the first two
    // terms of the series for tanh are used.
    if (a < 1e-4) {
        t = a - a * a * a / 3;
    } else {
        // e^(2a) = 2^k e^r with |r| <= ln 2 / 2, e^r from its series, which has converged by the 14th term.
        const double y = 2 * a;
        // For x = 1, y is 2, k is 3 and r is about -0.079. The series gives 0.9236, ldexp scales
        // it by 8 to 7.389, and t is 6.389 / 8.389 = 0.7616.
        const double k = std::floor(y / std::numbers::ln2 + 0.5);
        const double r = y - k * std::numbers::ln2;
        double term = 1, sum = 1;
        for (int n = 1; n <= 14; ++n) {
            term = term * r / n;
            sum += term;
        }
        const double e = std::ldexp(sum, int(k));
        t = (e - 1) / (e + 1);
    }
    return float(std::copysign(t, double(x)));
}
}  // namespace

Synth::Random::Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull)
{
    // A state of zero would stay zero through the shifts and xors of Next. The four discarded
    // draws then stir the seed's bits.
    if (state == 0) state = 1;
    for (int i = 0; i < 4; ++i) Next();
}

std::uint32_t Synth::Random::Next()
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return std::uint32_t((state * 0x2545F4914F6CDD1Dull) >> 32);
}

// Keeps 24 bits, which a float holds exactly, so the largest result is just below 1 and cannot
// round up to it.
float Synth::Random::Uniform() { return float(Next() >> 8) / float(1u << 24); }
float Synth::Random::Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
int Synth::Random::Int(int lo, int hiExclusive)
{
    // Int(3, 7) takes the remainder by 4 and gives 3 to 6. An empty range returns lo without
    // drawing, which leaves the sequence where it was.
    return hiExclusive <= lo ? lo : lo + int(Next() % std::uint32_t(hiExclusive - lo));
}

void Synth::Filter::Set(float cutoffHz, float resonance, int sampleRate)
{
    // At 44100 Hz the cutoff stops at about 6785 Hz, where f is about 0.93. The filter's low and
    // band values are left alone, so the cutoff can be moved while a sound is running.
    float c = std::clamp(cutoffHz, 10.0f, float(sampleRate) / 6.5f);
    f = float(2 * std::sin(std::numbers::pi * c / sampleRate));
    q = 1.0f / std::max(resonance, 0.5f);
}

void Synth::Filter::Step(float in)
{
    // The order matters: low uses the old band, high uses the new low, and band uses the new high.
    // Low, Band and High each advance the filter by one sample, so call one of them once per input
    // sample.
    low += f * band;
    high = in - low - q * band;
    band += f * high;
}

float Synth::Filter::Low(float in)
{
    Step(in);
    return low;
}
float Synth::Filter::Band(float in)
{
    Step(in);
    return band;
}
float Synth::Filter::High(float in)
{
    Step(in);
    return high;
}

float Synth::Sine(double phase)
{
    double turns = phase - std::floor(phase);
    double x = turns * kTableSize;
    int i = int(x);
    float frac = float(x - i);
    const auto& t = SineTable();
    return t[std::size_t(i)] + (t[std::size_t(i) + 1] - t[std::size_t(i)]) * frac;
}

float Synth::Midi(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

int Synth::Samples(float seconds, int sampleRate)
{
    // Rounds to the nearest sample, so 0.0297 s at 44100 Hz is 1310. Negative times become 0,
    // which makes Mix start such a part at the beginning.
    return std::max(0, int(std::lround(double(seconds) * sampleRate)));
}

std::vector<float> Synth::Silence(float seconds, int sampleRate)
{
    return std::vector<float>(std::size_t(Samples(seconds, sampleRate)), 0.0f);
}

void Synth::Mix(std::vector<float>& into, const std::vector<float>& part, float atSeconds, float gain, int sampleRate)
{
    std::size_t at = std::size_t(Samples(atSeconds, sampleRate));
    if (at >= into.size()) return;
    std::size_t n = std::min(part.size(), into.size() - at);
    for (std::size_t i = 0; i < n; ++i) into[at + i] += part[i] * gain;
}

void Synth::Normalize(std::vector<float>& s, float peak)
{
    float most = 0;
    for (float x : s) most = std::max(most, std::fabs(x));
    // Silence has no peak to scale by and is left as it is.
    if (most <= 0) return;
    for (float& x : s) x *= peak / most;
}

void Synth::Fade(std::vector<float>& s, float inSeconds, float outSeconds, int sampleRate)
{
    std::size_t in = std::min(s.size(), std::size_t(Samples(inSeconds, sampleRate)));
    std::size_t out = std::min(s.size(), std::size_t(Samples(outSeconds, sampleRate)));
    // The first and last samples become exactly 0. A fade of zero samples skips its loop, so there
    // is no division by zero.
    for (std::size_t i = 0; i < in; ++i) s[i] *= float(i) / float(in);
    for (std::size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= float(i) / float(out);
}

// The tail is faded over the head with equal-power curves, so the loop point has neither a click
// nor a dip in loudness.
void Synth::SeamlessLoop(std::vector<float>& s, float crossfadeSeconds, int sampleRate)
{
    std::size_t n = std::min(s.size() / 2, std::size_t(Samples(crossfadeSeconds, sampleRate)));
    if (n == 0) return;
    std::size_t tail = s.size() - n;
    // With 1000 samples and a fade of 100, tail is 900. The new s[0] is the old s[900], which
    // follows the new last sample s[899] just as it did before the cut.
    for (std::size_t i = 0; i < n; ++i) {
        double t = double(i) / double(n);
        float in = float(std::sin(t * std::numbers::pi / 2));
        float out = float(std::cos(t * std::numbers::pi / 2));
        s[i] = s[i] * in + s[tail + i] * out;
    }
    s.resize(tail);
}

// Schroeder's reverberator: four parallel combs and two allpasses, mixed under the dry sound.
void Synth::Reverb(std::vector<float>& s, float roomSeconds, float wet, int sampleRate)
{
    const float combTimes[] = {0.0297f, 0.0371f, 0.0411f, 0.0437f};
    std::vector<float> out(s.size(), 0.0f);
    for (float time : combTimes) {
        std::size_t delay = std::size_t(std::max(1, Samples(time, sampleRate)));
        // Chosen so that the echoes fall to a thousandth, -60 dB, after roomSeconds. With a room
        // of 1 s the 0.0297 s comb feeds back about 0.81 per pass.
        float feedback = float(std::pow(0.001, double(time) / std::max(roomSeconds, 0.05f)));
        std::vector<float> line(delay, 0.0f);
        float damp = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            float y = line[i % delay];
            // A one-pole low pass inside the loop makes high frequencies die away faster than low
            // ones.
            damp = damp * 0.3f + y * 0.7f;
            line[i % delay] = s[i] + damp * feedback;
            out[i] += y * 0.25f;
        }
    }
    for (float time : {0.005f, 0.0017f}) {
        std::size_t delay = std::size_t(std::max(1, Samples(time, sampleRate)));
        std::vector<float> line(delay, 0.0f);
        for (std::size_t i = 0; i < out.size(); ++i) {
            float delayed = line[i % delay];
            float x = out[i] + delayed * 0.7f;
            line[i % delay] = x;
            out[i] = delayed - x * 0.7f;
        }
    }
    // A wet of 0.4 keeps 0.8 of the dry sound. The buffer does not grow, so a tail that should
    // ring out needs silence after the sound beforehand.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = s[i] * (1 - wet * 0.5f) + out[i] * wet;
}

void Synth::SoftClip(std::vector<float>& s, float drive)
{
    // Dividing by this keeps full scale at full scale: with a drive of 2, an input of 1 stays 1
    // and 0.5 rises to about 0.79. The drive must not be 0.
    float norm = Tanh(drive);
    for (float& x : s) x = Tanh(x * drive) / norm;
}

void Synth::BlockDc(std::vector<float>& s, int sampleRate)
{
    // Differencing the input removes a constant offset, and the feedback r, about 0.997 at 44100
    // Hz, gives the lower frequencies back.
    float r = float(1 - kTau * 20 / sampleRate), previousIn = 0, previousOut = 0;
    for (float& x : s) {
        float y = x - previousIn + r * previousOut;
        previousIn = x;
        previousOut = y;
        x = y;
    }
}

std::vector<float> Synth::Modes(const std::vector<Mode>& modes, float seconds, int sampleRate)
{
    std::vector<float> out = Silence(seconds, sampleRate);
    for (const Mode& m : modes) {
        double step = double(m.hz) / sampleRate;
        float fall = float(std::exp(-1.0 / (double(m.decaySeconds) * sampleRate)));
        float amp = m.gain;
        // A mode is dropped once it is inaudible, which for a gain of 1 comes after about 11.5
        // decay times. This saves work on short modes in long buffers.
        for (std::size_t i = 0; i < out.size() && amp > 1e-5f; ++i) {
            out[i] += Sine(step * double(i)) * amp;
            amp *= fall;
        }
    }
    return out;
}

// Karplus-Strong: a burst of noise circulating in a delay line one period long, losing its
// brightness on every pass like a plucked string.
std::vector<float> Synth::Pluck(float hz, float seconds, float brightness, Random& rng, int sampleRate)
{
    std::vector<float> out = Silence(seconds, sampleRate);
    double period = double(sampleRate) / hz;
    std::size_t length = std::size_t(std::max(2.0, std::floor(period)));
    float frac = float(period - double(length));
    std::vector<float> line(length);
    Filter shape;
    shape.Set(hz * (2 + 10 * brightness), 0.7f, sampleRate);
    // Draws one number per sample of the delay line, 100 for 440 Hz at 44100 Hz, so a change of
    // pitch also changes what the caller's generator yields afterwards.
    for (float& x : line) x = shape.Low(rng.Noise());
    float previous = 0;
    // Brightness 0 averages neighbouring samples equally and dulls the string quickly; 1 gives the
    // current sample 0.95 of the weight and keeps the highs longer.
    float blend = 0.5f + 0.45f * brightness;
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::size_t at = i % length;
        float current = line[at];
        float next = line[(at + 1) % length];
        float sample = current + (next - current) * frac * 0.5f;
        out[i] = sample;
        line[at] = 0.996f * (blend * sample + (1 - blend) * previous);
        previous = sample;
    }
    return out;
}

// Two-operator FM with a decaying index: bright at the strike, mellow as it rings out.
std::vector<float> Synth::Bell(float hz, float seconds, float ratio, float index, int sampleRate)
{
    std::vector<float> out = Silence(seconds, sampleRate);
    double step = double(hz) / sampleRate;
    float env = 1, modEnv = index;
    // The loudness ends at e^-3, about 5% of the start, so the last sample is not silent. The
    // modulation falls twice as fast.
    const float fall = float(std::exp(-3.0 / (double(seconds) * sampleRate)));
    const float modFall = float(std::exp(-6.0 / (double(seconds) * sampleRate)));
    const std::size_t strike = std::size_t(std::max(1, Samples(0.002f, sampleRate)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Modulation is in radians while Sine takes turns, hence the division by kTau below.
        float mod = Sine(step * ratio * double(i)) * modEnv;
        float attack = i < strike ? float(i) / float(strike) : 1.0f;
        out[i] = Sine(step * double(i) + mod / kTau) * env * attack;
        env *= fall;
        modEnv *= modFall;
    }
    return out;
}

// Three slightly detuned voices of a few soft harmonics: a warm, slowly breathing chord tone. The
// harmonics are summed once into a one-cycle table that every voice reads.
std::vector<float> Synth::Pad(float hz, float seconds, float attack, float release, Random& rng, int sampleRate)
{
    constexpr int kCycle = 2048;
    std::array<float, kCycle + 1> wave{};
    const float harmonics[] = {1.0f, 0.35f, 0.18f, 0.07f};
    for (int i = 0; i <= kCycle; ++i)
        for (int h = 0; h < 4; ++h) wave[std::size_t(i)] += float(std::sin(kTau * (h + 1) * i / kCycle)) * harmonics[h];

    std::vector<float> out = Silence(seconds, sampleRate);
    // The offsets are uneven on purpose of beating: at 440 Hz the outer voices lie about 2.6 Hz
    // below and 2.9 Hz above the middle one.
    for (float detune : {-0.006f, 0.0f, 0.0065f}) {
        double step = double(hz) * (1 + detune) / sampleRate;
        double phase = rng.Uniform();
        for (float& x : out) {
            double at = phase * kCycle;
            int i = int(at);
            float frac = float(at - i);
            x += (wave[std::size_t(i)] + (wave[std::size_t(i) + 1] - wave[std::size_t(i)]) * frac) / 3;
            phase += step;
            // One subtraction is enough as long as step is below 1, that is, while the voice's
            // pitch is below the sample rate.
            if (phase >= 1) phase -= 1;
        }
    }
    std::size_t a = std::size_t(Samples(attack, sampleRate)), r = std::size_t(Samples(release, sampleRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        float env = 1;
        if (i < a) env = float(i) / float(a);
        // When attack and release overlap in a short pad, the smaller of the two ramps counts. The
        // cubic below then rounds the corners of the ramp.
        if (out.size() - i < r) env = std::min(env, float(out.size() - i) / float(r));
        out[i] *= env * env * (3 - 2 * env);
    }
    return out;
}
