#pragma once
// Writes music from a track's description: calm pieces of pad, bass, plucked melody and bells,
// made from a seed. The tracks themselves are the game's; it registers each under its name.

#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <string>
#include <vector>

// A track is a chord progression played one chord per bar; the melody keeps to chord tones on
// the strong beats and walks the pentatonic scale between them, resting in the first two bars.
class MusicComposer {
public:
    struct Track {
        std::string name;
        std::string description;
        int root;  // MIDI note of the key
        bool minor;
        float bpm;
        int bars;
        std::vector<int> progression;  // scale degrees from 0, one per bar, repeated
        bool shaker;                   // a very soft eighth-note shaker
    };

    static ClipRef Compose(const Track& track, std::uint64_t seed);  // a clip named track.name
    // Makes the track an AudioLibrary recipe of its name and description, composed each time it is
    // wanted and not kept by the library (a track is megabytes of samples): held while it plays.
    static void Register(const Track& track);

    static constexpr int kRate = 22050;
};
