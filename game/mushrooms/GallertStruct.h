#pragma once
// The text ids of one mushroom kind in the gallery: its name, its description and its reference
// address (a text too, so that each language can point to a page in that language).

#include "engine/core/Registry.h"

struct GallertStruct {
    int mooshroomNameId = 0;
    int mushroomDescriptionId = 0;
    int wikiLinkId = 0;
};

template <>
struct FieldCodec<GallertStruct> {
    static bool Load(GallertStruct& v, const Json& j, LoadContext* ctx, std::string& err);
};
