#pragma once
// A sound emitter on an object: its clip, and any one-shots over it, heard from the object's place.

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

#include <memory>

// Fields may be changed at any time; the source picks them up at its next call or at the end of the
// frame. A disabled source, or one on an inactive object, stops and ignores Play and PlayOneShot.
class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;  // by library name in data (a registered recipe or an added clip)
    float volume = 1;                 // 0..1, the clip and one-shots alike
    float pitch = 1;                  // 0.25..4, playback rate of the clip and one-shots alike
    bool mute = false;                // silent, but its time runs on
    bool loop = false;
    bool playOnAwake = true;  // plays the clip each time the source is enabled
    float spatialBlend = 0;   // 0 = 2D (music, clicks), 1 = fully 3D at the object
    float minDistance = 1;    // full volume inside, 1/d beyond
    float maxDistance = 50;   // the fall-off holds from here on

    static void Describe(TypeInfo<AudioSource>& t);

    // playing
    void Play();  // the clip from the start, replacing what played
    void PlayOneShot(const std::shared_ptr<AudioClip>& shot, float volumeScale = 1);  // over whatever plays
    void Stop();                                                                      // the clip and every one-shot
    bool isPlaying() const;                                                           // the clip only, not one-shots
    float time() const;                      // seconds into the clip; 0 when stopped
    int SourceId() const { return source; }  // in Audio::Server(); 0 before creation

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Audio;
    bool Sync() const;  // hands changed fields to the server; false without a source

    struct Applied {
        std::shared_ptr<AudioClip> clip;
        float volume = 1, pitch = 1, spatialBlend = 0, minDistance = 1, maxDistance = 50;
        bool mute = false, loop = false;
        Vec3 position{0};
    };
    int source = 0;
    mutable Applied applied;
};
