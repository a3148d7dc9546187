#pragma once
// The sound service of the world: owns its AudioServer, hands the sources' and the listener's places
// to it every frame after the updates, and advances it on unscaled time, so music and clicks run on
// while the game is paused at a time scale of 0.0001. Install() after Engine::Init().

#include "engine/audio/AudioServer.h"

#include <memory>

class AudioListener;
class AudioSource;

class Audio {
public:
    // null: the null device. Again: nothing; the first device stays (a warning if another was given).
    static void Install(std::unique_ptr<AudioBackend> backend);
    static bool Installed();             // since Install, until Engine::Shutdown
    static AudioServer& Server();        // the installed server; before Install an error and a detached null one
    static void Step(float unscaledDt);  // what the per-frame system runs

private:
    friend class AudioSource;
    friend class AudioListener;
    static void Add(AudioSource* s);
    static void Remove(AudioSource* s);
    static void Add(AudioListener* l);
    static void Remove(AudioListener* l);
};

// Our objects stand in a left-handed space (+Z forward, +X right); the sound device's is
// right-handed, so everything placed in it is mirrored in Z on the way.
inline Vec3 AudioSpace(Vec3 v) { return Vec3(v.x, v.y, -v.z); }

void RegisterAudioComponents();  // AudioSource, AudioListener, and clips named in data
