#pragma once
// The root of a UI tree: scales its reference resolution to the screen and sorts among canvases.

#include "engine/ui/UiBehaviour.h"

class Canvas : public UiBehaviour {
public:
    Canvas() : UiBehaviour(Kind::Canvas) {}

    Vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 1;  // 0 follows the width, 1 the height, between blends them
    int sortOrder = 0;             // higher draws later, on top

    static void Describe(TypeInfo<Canvas>& t);

    float ScaleFactor() const;  // screen pixels per reference pixel for the current screen

protected:
    void OnEnable() override;
    void OnDisable() override;
};
