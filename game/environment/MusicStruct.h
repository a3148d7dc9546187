#pragma once
// One track of a playlist and its volume at the highest music setting.

#include "engine/core/Registry.h"

#include <memory>
#include <string>

class AudioClip;

// A composed track (a library recipe made when wanted) is held by name only: the playlist composes
// it on a worker shortly before it plays and lets it go once it ended, so the samples of at most
// the playing track and the next one are in memory.
struct MusicStruct {
    std::shared_ptr<AudioClip> audioClip;  // by library name in data ("music_forest_1"); none for a track
    float startVolume = 1;                 // 0..1, the volume factor
    std::string track;                     // the composed track of that name, when audioClip is none
};

template <>
struct FieldCodec<MusicStruct> {
    static bool Load(MusicStruct& v, const Json& j, LoadContext* ctx, std::string& err);
    static void Warm(const Json& j);  // makes a named clip ahead of its first use (never a composed track)
};
