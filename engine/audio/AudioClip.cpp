/*
 * Measures a clip from its samples; an empty clip gives 0 for length, peak and loudness.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>

AudioClip::AudioClip(std::string name_, std::vector<float> samples_, int sampleRate_)
    : name(std::move(name_)), samples(std::move(samples_)), sampleRate(sampleRate_)
{
}

float AudioClip::Length() const { return sampleRate > 0 ? float(double(samples.size()) / sampleRate) : 0.0f; }

float AudioClip::Peak() const
{
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

float AudioClip::Rms() const
{
    if (samples.empty()) return 0;
    // A double total keeps small squares from being rounded away in a long clip.
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    return float(std::sqrt(sum / double(samples.size())));
}
