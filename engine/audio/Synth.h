#pragma once
// Building blocks for making sounds in code: seeded noise, oscillators, filters, envelopes and mixing.

#include <cstdint>
#include <vector>

// Everything here is deterministic: the same calls with the same seed give the same samples.
class Synth {
public:
    // A small, fast generator (xorshift*) with its own sequence on every platform.
    class Random {
    public:
        explicit Random(std::uint64_t seed);
        std::uint32_t Next();
        float Uniform();                  // [0, 1)
        float Range(float lo, float hi);  // [lo, hi)
        int Int(int lo, int hiExclusive);
        float Noise() { return Uniform() * 2 - 1; }  // white, [-1, 1)
    private:
        std::uint64_t state;
    };

    // Chamberlin state-variable filter: low, band and high pass from one state.
    class Filter {
    public:
        void Set(float cutoffHz, float resonance, int sampleRate);  // resonance 0.5 (soft) .. 20 (ringing)
        float Low(float in);
        float Band(float in);
        float High(float in);

    private:
        void Step(float in);
        float f = 0.1f, q = 1, low = 0, band = 0, high = 0;
    };

    // One damped sine mode: what a struck piece of wood or metal rings with.
    struct Mode {
        float hz;
        float decaySeconds;  // time to fall to 1/e
        float gain;
    };

    static float Sine(double phase);  // phase in turns; table lookup
    static float Midi(float note);    // note number to Hz (69 = 440)
    static std::vector<float> Silence(float seconds, int sampleRate);
    static int Samples(float seconds, int sampleRate);

    // shaping whole buffers
    static void Mix(std::vector<float>& into, const std::vector<float>& part, float atSeconds, float gain,
                    int sampleRate);
    static void Normalize(std::vector<float>& s, float peak);
    static void Fade(std::vector<float>& s, float inSeconds, float outSeconds, int sampleRate);
    static void SeamlessLoop(std::vector<float>& s, float crossfadeSeconds, int sampleRate);  // shortens by the fade
    static void Reverb(std::vector<float>& s, float roomSeconds, float wet, int sampleRate);
    static void SoftClip(std::vector<float>& s, float drive);
    static void BlockDc(std::vector<float>& s, int sampleRate);  // a gentle high pass at 20 Hz

    // sources
    static std::vector<float> Modes(const std::vector<Mode>& modes, float seconds, int sampleRate);
    static std::vector<float> Pluck(float hz, float seconds, float brightness, Random& rng, int sampleRate);
    static std::vector<float> Bell(float hz, float seconds, float ratio, float index, int sampleRate);
    static std::vector<float> Pad(float hz, float seconds, float attack, float release, Random& rng, int sampleRate);
};
