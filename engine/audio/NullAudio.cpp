/*
 * Keeps time for numbered voices without making a sound. Voices sit in a vector of reusable slots,
 * and Find turns a number into its slot or null, so calls with an unknown number change nothing or
 * read a default. Play starts a voice's clock; Update alone moves it on, then ends or wraps the
 * clip.
 */
#include "engine/audio/NullAudio.h"

#include <cmath>

namespace {
// Frame times like 1/60 s do not add up to a clip's length exactly; this keeps "playing for its
// length" true at the frame where the sum reaches it.
constexpr double kEndSlack = 1e-6;
}

NullAudio::Voice* NullAudio::Find(int voice)
{
    if (voice < 1 || voice > int(voices.size()) || !voices[std::size_t(voice - 1)].used) return nullptr;
    return &voices[std::size_t(voice - 1)];
}

const NullAudio::Voice* NullAudio::Find(int voice) const { return const_cast<NullAudio*>(this)->Find(voice); }

int NullAudio::CreateVoice()
{
    for (std::size_t i = 0; i < voices.size(); ++i)
        if (!voices[i].used) {
            // The fresh Voice puts gain and pitch back to 1. The lowest free slot is taken first,
            // so a number kept after DestroyVoice can come to name another voice.
            voices[i] = Voice{.used = true};
            return int(i + 1);
        }
    voices.push_back(Voice{.used = true});
    return int(voices.size());
}

void NullAudio::DestroyVoice(int voice)
{
    if (Voice* v = Find(voice)) *v = Voice{};
}

void NullAudio::Play(int voice, const ClipRef& clip, bool loop)
{
    Voice* v = Find(voice);
    if (!v) return;
    v->clip = clip;
    v->loop = loop;
    v->time = 0;
    // Update relies on this: a playing voice has a clip, and its length is a positive divisor for
    // fmod.
    v->playing = clip && clip->Length() > 0;
}

void NullAudio::Stop(int voice)
{
    if (Voice* v = Find(voice)) {
        v->playing = false;
        v->time = 0;
    }
}

void NullAudio::SetLoop(int voice, bool loop)
{
    if (Voice* v = Find(voice)) v->loop = loop;
}

void NullAudio::SetGain(int voice, float gain)
{
    if (Voice* v = Find(voice)) v->gain = gain;
}

void NullAudio::SetPitch(int voice, float pitch)
{
    if (Voice* v = Find(voice)) v->pitch = pitch;
}

void NullAudio::SetSpatial(int, Vec3, float, float, float) {}

bool NullAudio::IsPlaying(int voice) const
{
    const Voice* v = Find(voice);
    return v && v->playing;
}

float NullAudio::Time(int voice) const
{
    const Voice* v = Find(voice);
    return v ? float(v->time) : 0.0f;
}

float NullAudio::Gain(int voice) const
{
    const Voice* v = Find(voice);
    return v && v->playing ? v->gain : 0.0f;
}

float NullAudio::Pitch(int voice) const
{
    const Voice* v = Find(voice);
    return v ? v->pitch : 1.0f;
}

void NullAudio::SetListener(Vec3, Vec3, Vec3) {}

void NullAudio::Update(float unscaledDt)
{
    if (paused) return;
    for (Voice& v : voices) {
        if (!v.playing) continue;
        double length = v.clip->Length();
        v.time += double(unscaledDt) * double(v.pitch);
        if (v.time < length - kEndSlack) continue;
        if (v.loop) {
            v.time = std::fmod(v.time, length);
            // Within the slack fmod changes nothing: 1.9999995 of a 2 s clip would stay at the
            // end, so it becomes 0, while 2.1 has already wrapped to 0.1.
            if (v.time > length - kEndSlack) v.time = 0;
        } else {
            v.playing = false;
            v.time = 0;
        }
    }
}
