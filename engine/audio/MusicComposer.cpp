#include "engine/audio/MusicComposer.h"

#include "engine/audio/AudioLibrary.h"
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int R = MusicComposer::kRate;
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// The remainder of a negative number is negative or zero in C++, so 7 is added before the second
// one: -1 gives 6.
int Wrap7(int d) { return ((d % 7) + 7) % 7; }

float NoteOf(const MusicComposer::Track& t, int degree)
{
    const int* scale = t.minor ? kMinor : kMajor;
    // Rounds down for negative degrees too, where plain division would round towards zero. With
    // root 60 in major, degree -1 gives octave -1 and scale step 11, so 60 - 12 + 11 = 59, the
    // note just below the root.
    int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    return float(t.root + 12 * octave + scale[Wrap7(degree)]);
}

// Degrees the melody may walk through: the major pentatonic leaves out the 4th and 7th, the minor
// one the 2nd and 6th.
bool InPentatonic(const MusicComposer::Track& t, int degree)
{
    // Degrees start at 0, so the 4th is 3 and the 7th is 6.
    int d = Wrap7(degree);
    return t.minor ? (d != 1 && d != 5) : (d != 3 && d != 6);
}

bool InChord(int degree, int chord)
{
    // A triad is every other degree counted from the chord's own. Over chord 5, degree 0 wraps
    // from -5 to 2 and so belongs to it.
    int d = Wrap7(degree - chord);
    return d == 0 || d == 2 || d == 4;
}

// Onsets within a bar, in eighths; the melody picks one pattern per bar.
const std::vector<std::vector<int>> kRhythms = {
    {0, 2, 4, 6}, {0, 3, 4, 6}, {0, 2, 3, 4, 6}, {0, 4}, {0, 2, 4}, {0, 3, 6}, {0, 2, 4, 5, 6},
};

}  // namespace

void MusicComposer::Register(const Track& track)
{
    AudioLibrary::RegisterRecipe(
        {track.name, track.description, false, [track](std::uint64_t seed) { return Compose(track, seed); }, false});
}

ClipRef MusicComposer::Compose(const Track& t, std::uint64_t seed)
{
    if (t.progression.empty() || t.bars < 1 || !(t.bpm > 0)) return nullptr;  // nothing to play
    Synth::Random rng(seed * 7919 + std::uint64_t(t.root) * 31 + std::uint64_t(t.bars));
    const float beat = 60.0f / t.bpm;
    const float bar = beat * 4;
    const float tail = 2.5f;
    std::vector<float> pads = Synth::Silence(bar * float(t.bars) + tail, R);
    std::vector<float> mix = pads;

    int melody = 9;  // scale degree, an octave and a third above the root
    for (int b = 0; b < t.bars; ++b) {
        int chord = t.progression[std::size_t(b) % t.progression.size()];
        bool last = b == t.bars - 1;
        float start = bar * float(b);

        // Pad: the triad in the octave above middle C's neighbourhood, overlapping the next bar.
        for (int k = 0; k < 3; ++k) {
            float note = NoteOf(t, chord + 2 * k) + (chord + 2 * k >= 5 ? -12.0f : 0.0f);
            auto pad = Synth::Pad(Synth::Midi(note), bar + (last ? tail : 0.7f), 0.6f, last ? 2.2f : 0.7f, rng, R);
            Synth::Mix(pads, pad, start, 0.11f, R);
        }

        // Bass: the chord's root on beats one and three.
        for (int half = 0; half < (last ? 1 : 2); ++half) {
            float hz = Synth::Midi(NoteOf(t, chord) - 24);
            auto bass = Synth::Bell(hz, last ? 2.5f : beat * 2.2f, 1.0f, 0.6f, R);
            Synth::Mix(mix, bass, start + beat * 2 * float(half), 0.32f, R);
        }

        // Melody from the third bar on; the last bar rests on the root.
        if (b >= 2) {
            const std::vector<int>& onsets =
                last ? kRhythms[3] : kRhythms[std::size_t(rng.Int(0, int(kRhythms.size())))];
            for (std::size_t i = 0; i < onsets.size(); ++i) {
                bool strong = onsets[i] % 4 == 0;
                if (last && i == onsets.size() - 1) {
                    melody = 7 * (melody / 7);
                } else if (strong && !InChord(melody, chord)) {
                    for (int d = 1; d <= 2; ++d) {
                        if (InChord(melody + d, chord)) {
                            melody += d;
                            break;
                        }
                        if (InChord(melody - d, chord)) {
                            melody -= d;
                            break;
                        }
                    }
                } else if (!strong) {
                    int step = rng.Uniform() < 0.5f ? -1 : 1;
                    if (rng.Uniform() < 0.25f) step *= 2;
                    int next = melody + step;
                    while (!InPentatonic(t, next)) next += step > 0 ? 1 : -1;
                    melody = next;
                }
                melody = std::clamp(melody, 5, 15);
                if (!InPentatonic(t, melody) && !InChord(melody, chord)) --melody;
                float at = start + beat * 0.5f * float(onsets[i]);
                float length = (last ? 3.0f : 1.6f);
                auto pluck = Synth::Pluck(Synth::Midi(NoteOf(t, melody)), length, t.minor ? 0.35f : 0.55f, rng, R);
                Synth::Mix(mix, pluck, at, strong ? 0.3f : 0.24f, R);

                // Now and then a bell doubles a strong note two octaves up.
                if (strong && rng.Uniform() < (t.minor ? 0.35f : 0.2f)) {
                    auto bell = Synth::Bell(Synth::Midi(NoteOf(t, melody) + 12), 1.8f, 3.5f, 1.2f, R);
                    Synth::Mix(mix, bell, at + beat * 0.5f, 0.06f, R);
                }
            }
        }

        if (t.shaker && !last)
            for (int e = 0; e < 8; ++e) {
                std::vector<float> shake = Synth::Silence(0.05f, R);
                Synth::Filter hp;
                hp.Set(6000, 0.8f, R);
                for (std::size_t i = 0; i < shake.size(); ++i)
                    shake[i] = hp.High(rng.Noise()) * std::exp(-float(i) / (0.012f * R));
                Synth::Mix(mix, shake, start + beat * 0.5f * float(e), e % 2 ? 0.035f : 0.02f, R);
            }
    }

    // The pad is darkened before it joins the rest; the whole mix then shares one room.
    Synth::Filter dark;
    dark.Set(t.minor ? 1300.0f : 1800.0f, 0.7f, R);
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += dark.Low(pads[i]);
    Synth::Reverb(mix, 2.0f, 0.3f, R);
    Synth::BlockDc(mix, R);
    Synth::Fade(mix, 0.05f, 2.0f, R);
    Synth::Normalize(mix, 0.7f);
    return std::make_shared<AudioClip>(t.name, std::move(mix), R);
}
