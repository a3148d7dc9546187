// The game's music: seven tracks, each a key, a tempo, a length and a chord progression.

#include "engine/audio/MusicComposer.h"
#include "game/sounds/GameSounds.h"

// Keeps the tracks as a constant table, built on the first call, and hands its rows to
// MusicComposer one by one in table order.
void RegisterMusicTracks()
{
    // The number after the description is the key note as a MIDI number (60 is C, 57 the A below),
    // and the flag after it marks a minor key. Chords are scale degrees counted from 0, so {0, 4,
    // 5, 3} reads I-V-vi-IV.
    static const MusicComposer::Track tracks[] = {
        {"music_forest_1", "level music: C major, unhurried, I-V-vi-IV", 60, false, 84, 24, {0, 4, 5, 3}, false},
        {"music_forest_2",
         "level music: D major, light steps with a soft shaker",
         62,
         false,
         92,
         28,
         {0, 3, 0, 4, 5, 3, 1, 4},
         true},
        {"music_forest_3", "level music: F major, dreamy, vi-IV-I-V", 65, false, 76, 20, {5, 3, 0, 4}, false},
        {"music_forest_4", "level music: G major, a walk in the sun, I-vi-IV-V", 67, false, 80, 24, {0, 5, 3, 4}, true},
        {"music_rain", "rain music: A minor, slow and wistful, i-VI-III-VII", 57, true, 66, 20, {0, 5, 2, 6}, false},
        {"music_rain_2", "rain music: E minor, drops on the window, i-iv-VI-v", 64, true, 60, 18, {0, 3, 5, 4}, false},
        {"music_rain_3", "rain music: D minor, grey and still, i-VII-VI-VII", 62, true, 70, 22, {0, 6, 5, 6}, false},
    };
    for (const MusicComposer::Track& t : tracks) MusicComposer::Register(t);
}
