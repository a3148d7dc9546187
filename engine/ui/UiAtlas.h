#pragma once
// The UI's pictures: one atlas (RGBA8 pixels) and the named sprites in it, each a rectangle with an
// optional nine-slice border. Images name a sprite (`UiImage::sprite`); every sprite shares the
// atlas's picture id, so a screen's pictures go to the renderer as one texture.

#include "engine/ui/UiQuad.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct UiSprite {
    UiRect uv;                       // of the atlas, (0, 0) its top-left
    Vec2 size{0};                    // reference pixels
    float border[4] = {0, 0, 0, 0};  // left, top, right, bottom, reference pixels: nine-slice when any is above 0
    bool Sliced() const { return border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0; }
};

class UiAtlas {
public:
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // straight RGBA8, rows from the top
    std::uint64_t id = 0;            // the picture id its quads carry
    float density = 1;               // atlas pixels per reference pixel
    std::unordered_map<std::string, UiSprite> sprites;

    // From the atlas picture (PNG bytes) and its sprite list (JSON text); nullptr with the reason
    // ("place: what is wrong") in why when either is malformed.
    static std::shared_ptr<const UiAtlas> Parse(const std::string& png, const std::string& json, std::string& why);

    static void Use(std::shared_ptr<const UiAtlas> atlas);  // the atlas images draw from; nullptr: none
    static const UiAtlas* Current();
    const UiSprite* Find(const std::string& name) const;  // nullptr when it has no such sprite
};
