#pragma once
// A coloured rectangle, optionally showing a picture, that also catches presses.

#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiTexture.h"

#include <memory>
#include <string>

class UiImage : public UiBehaviour {
public:
    UiImage() : UiBehaviour(Kind::Image) {}

    Color color;
    std::string sprite;                       // a picture of the UI's atlas (UiAtlas); wins over texture
    std::string texture;                      // a picture the renderer knows by name; "" = none
    Vec4 uvRect{0, 0, 1, 1};                  // x, y, width, height of the part shown
    bool raycastTarget = true;                // catches presses (even when fully transparent)
    std::shared_ptr<const UiTexture> bitmap;  // a picture made in code; wins over texture

    static void Describe(TypeInfo<UiImage>& t);
};
