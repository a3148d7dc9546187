#pragma once
// Audio through OpenAL Soft: a source per voice, one buffer per clip shared by every voice playing it.

#include "engine/audio/AudioBackend.h"

#include <AL/alc.h>

#include <memory>
#include <unordered_map>
#include <vector>

// Distances are clamped inverse-distance: full volume within a voice's min distance, falling off
// as 1/d beyond it and held from its max distance on.
class OpenAlAudio : public AudioBackend {
public:
    static std::unique_ptr<OpenAlAudio> Open();  // the default device; null when none opens
    static std::unique_ptr<OpenAlAudio>
    OpenLoopback(int sampleRate);  // renders into memory (tests); null when unsupported
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    std::vector<float> Render(int frames);  // loopback only: interleaved stereo (left, right, ...)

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
    void SetPaused(bool paused) override;
    const char* Name() const override { return "openal"; }

private:
    OpenAlAudio(ALCdevice* device, ALCcontext* context, bool loopback);
    void Use() const;
    unsigned BufferFor(const ClipRef& clip);
    void ApplySpatial(int voice);
    unsigned SourceOf(int voice) const;  // 0 when not a voice; makes the context current

    struct Voice {
        unsigned source = 0;  // 0: free slot
        Vec3 position{0};
        float spatialBlend = 0;
        float minDistance = 1;
        float maxDistance = 50;
    };
    struct Buffer {
        ClipRef clip;  // keeps the samples' owner alive as long as the buffer
        unsigned buffer = 0;
    };

    ALCdevice* device;
    ALCcontext* context;
    bool loopback;
    Vec3 listenerPosition{0};
    std::vector<Voice> voices;
    std::unordered_map<const AudioClip*, Buffer> buffers;
};
