#pragma once
// One track of a playlist and its volume at the highest music setting.

#include "engine/core/Registry.h"

#include <memory>

class AudioClip;

struct MusicStruct {
    std::shared_ptr<AudioClip> audioClip;  // by library name in data ("music_forest_1")
    float startVolume = 1;                 // 0..1, the volume factor
};

template <>
struct FieldCodec<MusicStruct> {
    static bool Load(MusicStruct& v, const Json& j, LoadContext* ctx, std::string& err);
    static void Warm(const Json& j);  // makes the named track ahead of its first use
};
