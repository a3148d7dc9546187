// The game's effect clips: each an algorithm of its own over the engine's synthesiser, seeded by
// its name and the library's seed.

#include "game/sounds/GameSounds.h"

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int R = kEffectRate;
using Samples = std::vector<float>;
using Rng = Synth::Random;

// A burst of noise through a band filter with an exponential decay: the grain of every crunch,
// click and drop.
Samples NoiseBurst(Rng& rng, float seconds, float decay, float hz, float resonance)
{
    Samples out = Synth::Silence(seconds, R);
    Synth::Filter filter;
    filter.Set(hz, resonance, R);
    float fall = float(std::exp(-1.0 / (double(decay) * R)));
    float amp = 1;
    for (float& x : out) {
        x = filter.Band(rng.Noise()) * amp;
        amp *= fall;
    }
    return out;
}

Samples LowThump(Rng& rng, float seconds, float decay, float hz)
{
    Samples out = Synth::Silence(seconds, R);
    Synth::Filter filter;
    filter.Set(hz, 0.8f, R);
    float fall = float(std::exp(-1.0 / (double(decay) * R)));
    float amp = 1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float attack = std::min(1.0f, float(i) / (0.003f * R));
        out[i] = filter.Low(rng.Noise()) * amp * attack;
        amp *= fall;
    }
    return out;
}

// Dry leaves and twigs: many tiny crackles clustered under the heel and then the toe.
Samples LeafCrunch(Rng& rng, float seconds, int grains, float brightness)
{
    Samples out = Synth::Silence(seconds, R);
    for (int g = 0; g < grains; ++g) {
        bool toe = rng.Uniform() < 0.45f;
        float at = (toe ? 0.07f : 0.0f) + 0.09f * std::pow(rng.Uniform(), 1.7f);
        float hz = rng.Range(1400, 5200) * brightness;
        // Draws one statement each, the last argument's first: within one argument list their order
        // is the compiler's (x86-64 and arm64 differ), and these are the sounds as first heard.
        const float resonance = rng.Range(1.5f, 5);
        const float decay = rng.Range(0.0008f, 0.004f);
        Samples grain = NoiseBurst(rng, 0.012f, decay, hz, resonance);
        Synth::Mix(out, grain, at, rng.Range(0.2f, 1.0f), R);
    }
    // A twig now and then: one sharper, lower snap.
    if (rng.Uniform() < 0.6f) {
        Samples snap =
            Synth::Modes({{rng.Range(700, 1300), 0.006f, 1}, {rng.Range(2200, 3200), 0.003f, 0.6f}}, 0.03f, R);
        Synth::Mix(out, snap, rng.Range(0.01f, 0.1f), 0.8f, R);
    }
    return out;
}

Samples FootstepForest(Rng& rng)
{
    const float brightness = rng.Range(0.85f, 1.15f);  // drawn first, see LeafCrunch
    const int grains = rng.Int(26, 40);
    Samples out = LeafCrunch(rng, 0.3f, grains, brightness);
    Synth::Mix(out, LowThump(rng, 0.12f, 0.025f, rng.Range(160, 240)), 0, 1.4f, R);
    Synth::Mix(out, LowThump(rng, 0.1f, 0.02f, rng.Range(180, 260)), 0.07f, 0.6f, R);
    Synth::Fade(out, 0, 0.05f, R);
    Synth::Normalize(out, 0.6f);
    return out;
}

// Heel and toe on floorboards: a click exciting a few low wooden modes.
Samples FootstepHouse(Rng& rng)
{
    Samples out = Synth::Silence(0.38f, R);
    float base = rng.Range(135, 190);
    auto knock = [&](float gain) {
        std::vector<Synth::Mode> modes = {{base, 0.075f, 1},
                                          {base * rng.Range(2.2f, 2.5f), 0.045f, 0.55f},
                                          {base * rng.Range(3.9f, 4.4f), 0.028f, 0.3f},
                                          {base * rng.Range(6.3f, 7.1f), 0.014f, 0.18f}};
        Samples k = Synth::Modes(modes, 0.3f, R);
        Samples click = NoiseBurst(rng, 0.01f, 0.0015f, 2500, 0.7f);
        Synth::Mix(k, click, 0, 0.6f, R);
        for (std::size_t i = 0; i < std::min<std::size_t>(k.size(), 40); ++i) k[i] *= float(i) / 40;
        return std::pair{k, gain};
    };
    auto [heel, heelGain] = knock(1.0f);
    Synth::Mix(out, heel, 0, heelGain, R);
    auto [toe, toeGain] = knock(rng.Range(0.35f, 0.55f));
    Synth::Mix(out, toe, rng.Range(0.05f, 0.075f), toeGain, R);
    Synth::Reverb(out, 0.35f, 0.12f, R);
    Synth::Fade(out, 0, 0.04f, R);
    Synth::Normalize(out, 0.6f);
    return out;
}

Samples Land(Rng& rng)
{
    Samples out = Synth::Silence(0.5f, R);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / R;
        double hz = 40 + 75 * std::exp(-t / 0.06);
        phase += hz / R;
        out[i] = Synth::Sine(phase) * float(std::exp(-t / 0.1)) * std::min(1.0f, float(t / 0.004));
    }
    Synth::Mix(out, LowThump(rng, 0.25f, 0.06f, 320), 0, 0.9f, R);
    Synth::Mix(out, LeafCrunch(rng, 0.3f, 45, 0.9f), 0.005f, 0.45f, R);
    Synth::Fade(out, 0, 0.08f, R);
    Synth::Normalize(out, 0.75f);
    return out;
}

Samples UiClick(Rng& rng)
{
    Samples out = Synth::Modes({{2350, 0.006f, 1}, {4100, 0.003f, 0.5f}, {900, 0.004f, 0.3f}}, 0.05f, R);
    Synth::Mix(out, NoiseBurst(rng, 0.004f, 0.0006f, 6000, 0.7f), 0, 0.5f, R);
    Synth::Fade(out, 0.0005f, 0.01f, R);
    Synth::Normalize(out, 0.5f);
    return out;
}

// A cork-like pop: a sine whose pitch leaps up as it dies away.
Samples Pop(Rng& rng, float fromHz, float toHz, float seconds)
{
    Samples out = Synth::Silence(seconds, R);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / R;
        double hz = toHz + (fromHz - toHz) * std::exp(-t / 0.018);
        phase += hz / R;
        float env = std::min(1.0f, float(t / 0.002)) * float(std::exp(-t / 0.045));
        out[i] = Synth::Sine(phase) * env;
    }
    Synth::Mix(out, LowThump(rng, 0.05f, 0.008f, 900), 0, 0.3f, R);
    return out;
}

Samples PickPop(Rng& rng)
{
    const float top = rng.Range(780, 860);  // drawn first, see LeafCrunch
    const float bottom = rng.Range(240, 280);
    Samples out = Pop(rng, bottom, top, 0.2f);
    Synth::Fade(out, 0, 0.03f, R);
    Synth::Normalize(out, 0.6f);
    return out;
}

Samples PickYes(Rng& rng)
{
    Samples out = Synth::Silence(0.9f, R);
    Synth::Mix(out, Pop(rng, 260, 820, 0.2f), 0, 1, R);
    Synth::Mix(out, Synth::Bell(Synth::Midi(79), 0.6f, 2.0f, 1.4f, R), 0.06f, 0.45f, R);
    Synth::Mix(out, Synth::Bell(Synth::Midi(84), 0.7f, 2.0f, 1.4f, R), 0.14f, 0.45f, R);
    Synth::Reverb(out, 0.9f, 0.22f, R);
    Synth::Fade(out, 0, 0.15f, R);
    Synth::Normalize(out, 0.6f);
    return out;
}

// Two quick bright bell notes a fourth apart over a soft sine: short enough to play on every pick.
Samples MushroomYes(Rng& rng)
{
    Samples out = Synth::Silence(0.4f, R);
    float lift = rng.Range(-0.15f, 0.15f);  // a hair of pitch drift so repeats do not sound pasted
    Synth::Mix(out, Synth::Bell(Synth::Midi(86 + lift), 0.4f, 2.0f, 0.9f, R), 0, 0.5f, R);
    Synth::Mix(out, Synth::Bell(Synth::Midi(91 + lift), 0.3f, 2.0f, 0.9f, R), 0.1f, 0.6f, R);
    Synth::Mix(out, Synth::Modes({{Synth::Midi(79 + lift), 0.08f, 1}}, 0.3f, R), 0.1f, 0.25f, R);
    Synth::Fade(out, 0.002f, 0.08f, R);
    Synth::Normalize(out, 0.6f);
    return out;
}

// Sawtooth made of a few harmonics, gliding and wobbling: the body of the poison and creature voices.
Samples Buzz(Rng& rng, float seconds, const std::function<float(float)>& hzAt, int harmonics, float jitter)
{
    Samples out = Synth::Silence(seconds, R);
    double phase = 0;
    float wobble = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / R;
        wobble = wobble * 0.999f + rng.Noise() * 0.001f * jitter * 40;
        phase += double(hzAt(t) * (1 + wobble)) / R;
        float sum = 0;
        for (int h = 1; h <= harmonics; ++h) sum += Synth::Sine(phase * h) / float(h);
        out[i] = sum;
    }
    return out;
}

Samples PickPoison(Rng& rng)
{
    Samples out = Buzz(
        rng, 0.6f, [](float t) { return 120 + 90 * std::exp(-t / 0.2f) + 8 * std::sin(t * 44); }, 7, 0.2f);
    Synth::Filter lp;
    lp.Set(1100, 1.5f, R);
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / R;
        out[i] = lp.Low(out[i]) * std::min(1.0f, t / 0.01f) * std::exp(-t / 0.22f);
    }
    Synth::Fade(out, 0, 0.08f, R);
    Synth::Normalize(out, 0.55f);
    return out;
}

// A muffled tone sliding down an octave while its filter closes: a dull "bwomp", not an alarm.
Samples MushroomNo(Rng& rng)
{
    float from = rng.Range(215, 235);
    Samples out = Buzz(
        rng, 0.4f, [=](float t) { return from * (0.5f + 0.5f * std::exp(-t / 0.09f)); }, 5, 0.1f);
    Synth::Filter lp;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / R;
        lp.Set(250 + 900 * std::exp(-t / 0.07f), 1.2f, R);
        float env = std::min(1.0f, t / 0.012f) * std::exp(-t / 0.16f);
        out[i] = lp.Low(out[i]) * env;
    }
    Synth::Fade(out, 0.002f, 0.08f, R);
    Synth::Normalize(out, 0.6f);
    return out;
}

// A stem tearing out of moss: a short damp rustle, then a soft woody snap with a low body.
Samples MushroomGrab(Rng& rng)
{
    Samples out = Synth::Silence(0.25f, R);
    for (int g = 0; g < 10; ++g) {
        // Last argument's draw first, see LeafCrunch.
        const float resonance = rng.Range(1, 2.5f);
        const float hz = rng.Range(700, 1800);
        const float decay = rng.Range(0.002f, 0.006f);
        Samples grain = NoiseBurst(rng, 0.03f, decay, hz, resonance);
        const float gain = rng.Range(0.15f, 0.4f);
        const float at = 0.05f * std::pow(rng.Uniform(), 1.5f);
        Synth::Mix(out, grain, at, gain, R);
    }
    float snapAt = rng.Range(0.045f, 0.06f);
    Samples snap = Synth::Modes({{rng.Range(850, 1050), 0.007f, 1}, {rng.Range(1900, 2300), 0.004f, 0.4f}}, 0.05f, R);
    Synth::Mix(out, snap, snapAt, 0.7f, R);
    Samples body = Synth::Pluck(rng.Range(150, 180), 0.18f, 0.25f, rng, R);
    Synth::Fade(body, 0.001f, 0.15f, R);  // a damp stem: the string dies at once instead of ringing
    Synth::Mix(out, body, snapAt, 0.8f, R);
    Synth::Mix(out, LowThump(rng, 0.1f, 0.02f, 300), snapAt, 0.6f, R);
    Synth::Fade(out, 0.003f, 0.06f, R);
    Synth::Normalize(out, 0.55f);
    return out;
}

Samples NewKindChime(Rng&)
{
    Samples out = Synth::Silence(2.0f, R);
    const float notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
        Synth::Mix(out, Synth::Bell(Synth::Midi(notes[i]), 1.3f, 3.0f, 1.8f, R), 0.12f * float(i), i == 3 ? 0.5f : 0.4f,
                   R);
    Synth::Mix(out, Synth::Bell(Synth::Midi(72), 1.6f, 2.0f, 0.8f, R), 0, 0.3f, R);
    Synth::Reverb(out, 1.4f, 0.3f, R);
    Synth::Fade(out, 0, 0.3f, R);
    Synth::Normalize(out, 0.55f);
    return out;
}

// A throat: the buzz through two formant bands, roughened by a fast amplitude flutter.
Samples Voice(Rng& rng, float seconds, const std::function<float(float)>& hzAt, float f1, float f2, float rough,
              float attack, float decay)
{
    Samples source = Buzz(rng, seconds, hzAt, 14, 1.0f);
    Samples out(source.size());
    Synth::Filter a, b, breath;
    a.Set(f1, 4, R);
    b.Set(f2, 5, R);
    breath.Set(f2 * 1.3f, 1.2f, R);
    float flutter = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = float(i) / R;
        flutter += (rng.Noise() - flutter) * 0.02f;
        float am = 1 - rough * (0.5f + 0.5f * Synth::Sine(double(t) * 31 + flutter));
        float x = source[i] * am;
        float y = a.Band(x) + 0.6f * b.Band(x) + 0.15f * breath.Band(rng.Noise());
        float env = std::min(1.0f, t / attack) * std::exp(-std::max(0.0f, t - attack) / decay);
        out[i] = y * env;
    }
    return out;
}

Samples CreatureWalk(Rng& rng)
{
    Samples out = Synth::Silence(1.2f, R);
    for (int step = 0; step < 4; ++step) {
        float at = 0.3f * float(step) + rng.Range(0, 0.03f);
        Synth::Mix(out, LowThump(rng, 0.12f, 0.03f, rng.Range(260, 380)), at, 1, R);
        Synth::Mix(out, LeafCrunch(rng, 0.15f, 8, 0.8f), at, 0.25f, R);
    }
    Synth::Fade(out, 0.002f, 0.06f, R);
    Synth::Normalize(out, 0.5f);
    return out;
}

Samples CreatureGrunt(Rng& rng)
{
    float base = rng.Range(95, 115);
    Samples out = Voice(
        rng, 0.55f, [=](float t) { return base + 20 * std::exp(-t / 0.1f); }, 480, 1150, 0.5f, 0.03f, 0.2f);
    Synth::Fade(out, 0, 0.05f, R);
    Synth::Normalize(out, 0.6f);
    return out;
}

Samples CreatureAttack(Rng& rng)
{
    Samples out = Voice(
        rng, 0.7f, [](float t) { return 130 + 110 * std::sin(std::min(t / 0.5f, 1.0f) * 3.1f); }, 700, 1600, 0.75f,
        0.02f, 0.3f);
    Synth::SoftClip(out, 2.5f);
    Synth::Fade(out, 0, 0.08f, R);
    Synth::Normalize(out, 0.7f);
    return out;
}

Samples CreatureHurt(Rng& rng)
{
    Samples out = Voice(
        rng, 0.4f, [](float t) { return 250 + 150 * std::exp(-t / 0.08f); }, 900, 2200, 0.2f, 0.01f, 0.12f);
    Synth::Fade(out, 0, 0.05f, R);
    Synth::Normalize(out, 0.65f);
    return out;
}

Samples CreatureDeath(Rng& rng)
{
    Samples out = Voice(
        rng, 1.4f, [](float t) { return 55 + 115 * std::exp(-t / 0.45f); }, 520, 1200, 0.6f, 0.05f, 0.55f);
    Synth::Mix(out, LowThump(rng, 0.25f, 0.07f, 220), 1.12f, 0.9f, R);
    Synth::Mix(out, LeafCrunch(rng, 0.25f, 30, 0.9f), 1.12f, 0.35f, R);
    Synth::Fade(out, 0, 0.1f, R);
    Synth::Normalize(out, 0.7f);
    return out;
}

// The forest boss: a beast of a few hundred kilos, so every voice sits an octave or so below the
// small creatures' and the steps are thuds that the ground carries.
Samples BossMove(Rng& rng)
{
    Samples out = Synth::Silence(0.7f, R);
    for (float at : {0.0f, 0.45f}) {
        float when = at + rng.Range(0, 0.02f);
        Synth::Mix(out, LowThump(rng, 0.25f, 0.06f, rng.Range(110, 150)), when, 1, R);
        Synth::Mix(out, LeafCrunch(rng, 0.18f, 10, 0.5f), when + 0.01f, 0.1f, R);
    }
    Synth::Fade(out, 0.002f, 0.08f, R);
    Synth::Normalize(out, 0.6f);
    return out;
}

Samples BossAttack(Rng& rng)
{
    Samples out = Voice(
        rng, 1.0f, [](float t) { return 70 + 60 * std::sin(std::min(t / 0.7f, 1.0f) * 3.1f); }, 420, 950, 0.85f, 0.04f,
        0.45f);
    Synth::SoftClip(out, 3);
    Synth::Fade(out, 0, 0.12f, R);
    Synth::Normalize(out, 0.8f);
    return out;
}

Samples BossDamage(Rng& rng)
{
    Samples out = Voice(
        rng, 0.5f, [](float t) { return 120 + 90 * std::exp(-t / 0.1f); }, 600, 1400, 0.4f, 0.01f, 0.16f);
    Synth::Fade(out, 0, 0.06f, R);
    Synth::Normalize(out, 0.7f);
    return out;
}

Samples BossDie(Rng& rng)
{
    Samples out = Voice(
        rng, 2.0f, [](float t) { return 40 + 80 * std::exp(-t / 0.6f); }, 380, 900, 0.7f, 0.06f, 0.8f);
    Synth::Mix(out, LowThump(rng, 0.4f, 0.12f, 120), 1.45f, 1, R);
    Synth::Mix(out, LeafCrunch(rng, 0.3f, 40, 0.7f), 1.45f, 0.4f, R);
    Synth::Fade(out, 0, 0.15f, R);
    Synth::Normalize(out, 0.75f);
    return out;
}

// A wolf's lope: four heavy paws a stride, two strides a loop, each a dull thump in the leaves
// with a little scuff; evenly spaced so the loop's seam falls between steps.
Samples WolfWalk(Rng& rng)
{
    Samples out = Synth::Silence(0.84f, R);
    for (int step = 0; step < 8; ++step) {
        float at = 0.105f * float(step) + rng.Range(0, 0.012f);
        float weight = step % 2 == 0 ? 1.0f : 0.7f;
        Synth::Mix(out, LowThump(rng, 0.09f, 0.022f, rng.Range(180, 260)), at, weight, R);
        Synth::Mix(out, LeafCrunch(rng, 0.12f, 5, 0.7f), at, 0.18f * weight, R);
    }
    Synth::Fade(out, 0.002f, 0.01f, R);
    Synth::Normalize(out, 0.5f);
    return out;
}

// A low growl rising into a snarl, cut off by the snap of the jaws.
Samples WolfAttack(Rng& rng)
{
    Samples out = Voice(
        rng, 0.75f, [](float t) { return 85 + 70 * std::min(t / 0.45f, 1.0f); }, 420, 1300, 0.85f, 0.04f, 0.45f);
    Synth::SoftClip(out, 3);
    Samples snap = NoiseBurst(rng, 0.05f, 0.006f, 2600, 3);
    Synth::Mix(snap, LowThump(rng, 0.05f, 0.01f, 500), 0, 0.8f, R);
    Synth::Mix(out, snap, 0.5f, 2.2f, R);
    Synth::Fade(out, 0.005f, 0.06f, R);
    Synth::Normalize(out, 0.75f);
    return out;
}

// A hare bounding: a soft double tap (front paws, then the long hind feet) three times a loop.
Samples HareWalk(Rng& rng)
{
    Samples out = Synth::Silence(0.6f, R);
    for (int hop = 0; hop < 3; ++hop) {
        float at = 0.2f * float(hop) + rng.Range(0, 0.01f);
        Synth::Mix(out, LowThump(rng, 0.05f, 0.01f, rng.Range(420, 560)), at, 0.6f, R);
        Synth::Mix(out, LowThump(rng, 0.06f, 0.014f, rng.Range(340, 440)), at + 0.055f, 1, R);
        Synth::Mix(out, LeafCrunch(rng, 0.1f, 4, 1.1f), at + 0.055f, 0.2f, R);
    }
    Synth::Fade(out, 0.002f, 0.01f, R);
    Synth::Normalize(out, 0.45f);
    return out;
}

// Steady hiss with a slow swell, and drops of every size falling on leaves.
Samples RainLoop(Rng& rng)
{
    const float loop = 8.0f, fade = 1.0f;
    Samples out = Synth::Silence(loop + fade, R);
    Synth::Filter low, high;
    low.Set(5200, 0.7f, R);
    high.Set(350, 0.7f, R);
    float swell = 0.5f, target = 0.5f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % (R / 2) == 0) target = rng.Range(0.35f, 0.65f);
        swell += (target - swell) * 0.00002f;
        float x = low.Low(rng.Noise());
        out[i] = (x - high.Low(x)) * 0.35f * (0.7f + swell);
    }
    int drops = int((loop + fade) * 70);
    for (int d = 0; d < drops; ++d) {
        float at = rng.Range(0, loop + fade - 0.02f);
        const float resonance = rng.Range(2, 6);  // last argument's draw first, see LeafCrunch
        const float hz = rng.Range(1800, 7000);
        const float decay = rng.Range(0.001f, 0.004f);
        Samples drop = NoiseBurst(rng, 0.015f, decay, hz, resonance);
        Synth::Mix(out, drop, at, rng.Range(0.1f, 0.6f), R);
    }
    for (int d = 0; d < int(loop * 3); ++d) {
        Samples plink = Synth::Modes({{rng.Range(900, 1900), 0.01f, 1}}, 0.05f, R);
        const float gain = rng.Range(0.05f, 0.2f);  // drawn first, see LeafCrunch
        Synth::Mix(out, plink, rng.Range(0, loop + fade - 0.05f), gain, R);
    }
    Synth::SeamlessLoop(out, fade, R);
    Synth::Normalize(out, 0.5f);
    return out;
}

// A small four-cylinder petrol engine a little above idle at pitch 1, 35 firings a second; the car
// controller's pitch 0.6 brings it down to an idle and 1.8 up to high revs. The loop is
// exactly 56 firing periods of 1260 samples, and everything in it repeats over the loop: the
// firings are laid round the end (the wrap falls halfway between two), the slow sway and the
// crank's half-order tone make whole cycles in it, and the noise is filtered as a ring. So the wrap
// is like any other sample, and the clip is made of the firing rate's harmonics with no DC.
Samples CarEngine(Rng& rng)
{
    const int period = 1260, cycles = 56;  // 35 Hz at 44.1 kHz; 1.6 s
    const std::size_t n = std::size_t(period) * cycles;
    Samples out(n, 0.0f);
    // One firing: the exhaust's thump, its pipe's ring and a little rasp. Long enough to die out.
    Samples bang = Synth::Modes(
        {{70, 0.016f, 1}, {140, 0.011f, 0.7f}, {230, 0.007f, 0.45f}, {520, 0.004f, 0.4f}, {1300, 0.0015f, 0.2f}}, 0.15f,
        R);
    for (int c = 0; c < cycles; ++c) {
        // Cylinders are never quite even: one of each pair a little weaker, each firing a little off.
        float gain = (c % 2 ? 0.86f : 1.0f) * rng.Range(0.93f, 1.07f);
        std::size_t at = std::size_t(c) * std::size_t(period) + std::size_t(period / 2 + rng.Int(0, 24));
        for (std::size_t i = 0; i < bang.size(); ++i) out[(at + i) % n] += bang[i] * gain;
    }
    // Intake and valve hiss: band-passed noise filtered round the loop twice, keeping the second pass,
    // so the filter enters the loop's start already settled from its end.
    Samples noise(n);
    for (float& x : noise) x = rng.Noise();
    Synth::Filter hiss;
    hiss.Set(1100, 1.2f, R);
    for (std::size_t i = 0; i < 2 * n; ++i) {
        float x = hiss.Band(noise[i % n]);
        if (i >= n) noise[i - n] = x;
    }
    for (std::size_t i = 0; i < n; ++i) {
        double firing = double(i) / period;                      // in firing periods
        float pulse = 0.5f + 0.5f * Synth::Sine(firing - 0.35);  // loudest just after each firing
        float sway =
            1 + 0.06f * Synth::Sine(double(i) * 2 / double(n)) + 0.03f * Synth::Sine(double(i) * 5 / double(n));
        out[i] = (out[i] + noise[i] * 0.18f * pulse * pulse) * sway;
        out[i] += Synth::Sine(firing / 2) * 0.12f + Synth::Sine(firing) * 0.2f;
    }
    Synth::SoftClip(out, 1.3f);
    double mean = 0;
    for (float x : out) mean += x;
    mean /= double(n);
    for (float& x : out) x -= float(mean);  // a constant shift keeps the loop seamless
    Synth::Normalize(out, 0.6f);
    return out;
}

Samples CarDoor(Rng& rng)
{
    Samples out = Synth::Silence(0.8f, R);
    Synth::Mix(out, Synth::Modes({{3100, 0.004f, 1}, {5200, 0.002f, 0.5f}}, 0.03f, R), 0, 0.25f, R);
    Samples slam =
        Synth::Modes({{92, 0.12f, 1}, {205, 0.07f, 0.7f}, {640, 0.03f, 0.4f}, {1320, 0.015f, 0.25f}}, 0.5f, R);
    Synth::Mix(slam, LowThump(rng, 0.2f, 0.04f, 600), 0, 0.9f, R);
    Synth::Mix(out, slam, 0.12f, 1, R);
    Synth::Mix(out, Synth::Modes({{2500, 0.005f, 1}, {4300, 0.003f, 0.6f}}, 0.03f, R), 0.135f, 0.4f, R);
    Synth::Reverb(out, 0.4f, 0.15f, R);
    Synth::Fade(out, 0, 0.1f, R);
    Synth::Normalize(out, 0.7f);
    return out;
}

// Each clip draws its own noise: the seed mixed with its name, so clips sharing a recipe differ.
std::uint64_t NameHash(const std::string& name)
{
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h;
}

struct Entry {
    const char* description;
    bool loops;
    Samples (*make)(Rng&);
};

void Register(const std::string& name, const Entry& e)
{
    AudioLibrary::RegisterRecipe({name, e.description, e.loops, [name, make = e.make](std::uint64_t seed) {
                                      Rng rng(NameHash(name) ^ seed);
                                      return std::make_shared<AudioClip>(name, make(rng), R);
                                  }});
}

}  // namespace

void RegisterEffectSounds()
{
    for (int i = 1; i <= 4; ++i)
        Register("footstep_forest_" + std::to_string(i),
                 {"a step on leaves and twigs: crunch and a soft thump", false, FootstepForest});
    for (int i = 1; i <= 4; ++i)
        Register("footstep_house_" + std::to_string(i), {"heel and toe knocking on floorboards", false, FootstepHouse});
    Register("land", {"landing thud on the forest floor", false, Land});
    Register("ui_click", {"the click of every button", false, UiClick});
    Register("pick_pop", {"soft pop of a mushroom coming out of the ground (grab)", false, PickPop});
    Register("pick_yes", {"the pop with two rising bell notes (a good pick)", false, PickYes});
    Register("pick_poison", {"a low, sagging wobble (a poisonous pick)", false, PickPoison});
    Register("mushroom_yes", {"two quick bright rising bell notes (a mushroom worth keeping)", false, MushroomYes});
    Register("mushroom_no", {"a low, dull, falling bwomp (a mushroom to leave)", false, MushroomNo});
    Register("mushroom_grab", {"a damp rustle and a soft snap of a stem pulled out of moss", false, MushroomGrab});
    Register("new_kind_chime", {"four-note bell arpeggio for a kind picked the first time", false, NewKindChime});
    Register("creature_walk", {"four padded paws on leaves; repeats while walking", true, CreatureWalk});
    Register("creature_grunt", {"a short low grunt", false, CreatureGrunt});
    Register("creature_attack", {"a rising, rough snarl", false, CreatureAttack});
    Register("creature_hurt", {"a falling yelp", false, CreatureHurt});
    Register("creature_death", {"a long falling groan ending in a thud", false, CreatureDeath});
    Register("boss_move", {"two heavy paws thudding down, a stride of the forest boss", false, BossMove});
    Register("boss_attack", {"a deep, rough roar rising and falling", false, BossAttack});
    Register("boss_damage", {"a short, deep bark of pain", false, BossDamage});
    Register("boss_die", {"a long, sinking groan and the thud of a heavy body", false, BossDie});
    Register("wolf_walk", {"a wolf's four heavy paws loping on leaves; repeats while it runs", true, WolfWalk});
    Register("wolf_attack", {"a low growl rising to a snarl and the snap of jaws", false, WolfAttack});
    Register("hare_walk", {"a hare's light double taps as it bounds; repeats while it runs", true, HareWalk});
    Register("rain_loop", {"steady rain on leaves, 8 s", true, RainLoop});
    Register("car_engine", {"small four-cylinder petrol engine; loop it, pitch 0.6 idles, 1.8 revs", true, CarEngine});
    Register("car_door", {"handle click, slam and latch", false, CarDoor});
}
