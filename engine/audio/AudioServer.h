#pragma once
// The game's sound sources and listener, played on whichever AudioBackend was opened at start-up.

#include "engine/audio/AudioBackend.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

// A source has a main clip (Play, Stop, IsPlaying, Time, loop) and any number of one-shots that
// overlap it. One-shots never change the clip, never count as playing and never loop; Stop and
// disabling end them too. Volume and mute apply to both. A muted source stays silent but its time
// runs on, so a clip still ends when it would have. Pitch is a playback rate for both: at 2 a clip
// sounds an octave up and ends in half the time. Setting a different clip stops the main clip.
// A disabled source stops and ignores Play and PlayOneShot until enabled again.
// Ids start at 1 and are never reused; calls with an unknown id do nothing.
class AudioServer {
public:
    explicit AudioServer(std::unique_ptr<AudioBackend> backend);
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    // sources
    int CreateSource();              // enabled, volume 1, pitch 1, 2D, not looping
    void DestroySource(int source);  // stops it
    bool Exists(int source) const;

    // playing
    void SetClip(int source, ClipRef clip);
    ClipRef Clip(int source) const;
    void Play(int source);  // the clip from the start, replacing what played
    void PlayOneShot(int source, ClipRef clip, float volumeScale = 1);  // over whatever plays
    void Stop(int source);                                              // the main clip and every one-shot
    bool IsPlaying(int source) const;                                   // the main clip only
    float Time(int source) const;                                       // seconds into the main clip; 0 when stopped
    int OneShotsPlaying(int source) const;
    ClipRef LastOneShot(int source) const;  // the clip of the latest one-shot still playing, or none

    // settings
    void SetVolume(int source, float volume);  // clamped to [0, 1]
    float Volume(int source) const;
    void SetPitch(int source, float pitch);  // clamped to [0.25, 4]; 1 when not a number
    float Pitch(int source) const;
    void SetMute(int source, bool mute);
    bool Mute(int source) const;
    void SetLoop(int source, bool loop);  // applies to the main clip at once
    bool Loop(int source) const;
    void SetEnabled(int source, bool enabled);
    bool Enabled(int source) const;

    // space
    void SetPosition(int source, Vec3 position);
    void SetSpatialBlend(int source, float blend);                        // 0 = 2D (UI, music), 1 = fully 3D
    void SetDistances(int source, float minDistance, float maxDistance);  // 3D fall-off; 1 and 50 by default
    void SetListener(Vec3 position, Vec3 forward, Vec3 up);

    // time
    void Update(float unscaledDt);                // once per frame, after the game's updates
    std::function<void(int source)> onClipEnded;  // the main clip reached its end (not on Stop)

    AudioBackend& Backend() { return *backend; }

private:
    struct OneShot {
        int voice = 0;
        float volumeScale = 1;
        ClipRef clip;
    };
    struct Source {
        ClipRef clip;
        float volume = 1;
        float pitch = 1;
        bool mute = false;
        bool loop = false;
        bool enabled = true;
        Vec3 position{0};
        float spatialBlend = 0;
        float minDistance = 1;
        float maxDistance = 50;
        int mainVoice = 0;
        bool mainPlaying = false;  // as of the last Update or play call, to notice an end
        std::vector<OneShot> oneShots;
    };
    Source* Find(int source);
    const Source* Find(int source) const;
    void ApplyGains(const Source& s);
    void ApplyPitch(const Source& s);
    void ApplySpatial(const Source& s, int voice);
    void StopAll(Source& s);

    std::unique_ptr<AudioBackend> backend;
    std::map<int, Source> sources;
    int nextId = 1;
};
