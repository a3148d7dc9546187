#pragma once
// A sound device seen as voices (each plays one clip) and one listener; AudioServer builds sources on it.

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

#include <memory>

// Voices are numbered from 1; 0 is never a voice. The world is right-handed, as in GLM:
// a listener's right is cross(forward, up).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // voices
    virtual int CreateVoice() = 0;  // 0 when the device has no more
    virtual void DestroyVoice(int voice) = 0;
    virtual void Play(int voice, const ClipRef& clip, bool loop) = 0;  // from the start
    virtual void Stop(int voice) = 0;
    virtual void SetLoop(int voice, bool loop) = 0;
    virtual void SetGain(int voice, float gain) = 0;    // 0 silences but time runs on
    virtual void SetPitch(int voice, float pitch) = 0;  // playback rate: 2 plays twice as fast, an octave up
    virtual void SetSpatial(int voice, Vec3 position, float spatialBlend, float minDistance, float maxDistance) = 0;
    virtual bool IsPlaying(int voice) const = 0;
    virtual float Time(int voice) const = 0;  // seconds into the clip

    // listener and time
    virtual void SetListener(Vec3 position, Vec3 forward, Vec3 up) = 0;
    virtual void Update(float unscaledDt) = 0;  // once per frame
    // The whole device held (the app in the background): nothing is heard and no voice's time runs
    // until it is let go, when every voice goes on from where it was.
    virtual void SetPaused(bool paused) = 0;
    virtual const char* Name() const = 0;  // "openal" or "null"

    // OpenAL when a device opens, otherwise the null device with one warning.
    static std::unique_ptr<AudioBackend> Open(bool allowDevice = true);
};
