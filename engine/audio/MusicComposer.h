#pragma once
// Writes the game's music: short, calm loops of pad, bass, plucked melody and bells from a seed.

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

    static const std::vector<Track>& Tracks();
    static ClipRef Compose(const std::string& name, std::uint64_t seed);  // null for an unknown name
    static ClipRef Compose(const Track& track, std::uint64_t seed);

    static constexpr int kRate = 22050;
};
