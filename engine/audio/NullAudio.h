#pragma once
// Audio without a device: voices keep time on the frame time they are given, so play is deterministic.

#include "engine/audio/AudioBackend.h"

#include <vector>

// A clip plays for exactly its length of the unscaled time fed to Update, divided by its pitch; a
// looping one wraps.
class NullAudio : public AudioBackend {
public:
    int CreateVoice() override;
    void DestroyVoice(int voice) override;
    void Play(int voice, const ClipRef& clip, bool loop) override;
    void Stop(int voice) override;
    void SetLoop(int voice, bool loop) override;
    void SetGain(int voice, float gain) override;
    void SetPitch(int voice, float pitch) override;
    void SetSpatial(int voice, Vec3 position, float spatialBlend, float minDistance, float maxDistance) override;
    bool IsPlaying(int voice) const override;
    float Time(int voice) const override;
    void SetListener(Vec3 position, Vec3 forward, Vec3 up) override;
    void Update(float unscaledDt) override;
    void SetPaused(bool p) override { paused = p; }
    bool Paused() const { return paused; }
    const char* Name() const override { return "null"; }

    float Gain(int voice) const;   // what the device would hear from the voice (tests)
    float Pitch(int voice) const;  // its playback rate (tests)

private:
    struct Voice {
        bool used = false;
        ClipRef clip;
        bool loop = false;
        bool playing = false;
        double time = 0;
        float gain = 1;
        float pitch = 1;
    };
    bool paused = false;
    Voice* Find(int voice);
    const Voice* Find(int voice) const;
    std::vector<Voice> voices;
};
