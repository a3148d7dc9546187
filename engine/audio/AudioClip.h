#pragma once
// A sound held in memory: one channel of float samples in [-1, 1] at a sample rate.

#include <memory>
#include <string>
#include <vector>

class AudioClip {
public:
    std::string name;
    std::vector<float> samples;  // mono PCM
    int sampleRate = 44100;

    AudioClip() = default;
    AudioClip(std::string name, std::vector<float> samples, int sampleRate);

    float Length() const;  // seconds
    float Peak() const;    // largest absolute sample
    float Rms() const;     // root mean square over the whole clip
};

using ClipRef = std::shared_ptr<const AudioClip>;
