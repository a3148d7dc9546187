#pragma once
// Where a UI element sits in its parent's rectangle, in the canvas's reference pixels (y down).
// The offset from the anchor point to the pivot is the Transform's local position (x, y) and the
// scale about the pivot is its local scale (x, y), so move and scale tweens animate UI as well.

#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiQuad.h"

class RectTransform : public UiBehaviour {
public:
    RectTransform() : UiBehaviour(Kind::Rect) {}

    Vec2 anchorMin{0.5f};  // fractions of the parent's rectangle, (0, 0) its top-left
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};     // fraction of this rectangle that the position and scale refer to
    Vec2 size{100, 100};  // added to the span between the anchors

    static void Describe(TypeInfo<RectTransform>& t);

    void Stretch();                                          // fill the parent: anchors 0..1, size 0
    void Place(Vec2 anchor, Vec2 position, Vec2 size);       // anchors and pivot at one point
    UiRect ScreenRect() const { return screenRect; }         // pixels, as the last layout found it
    void SetScreenRect(const UiRect& r) { screenRect = r; }  // the layout pass's result

private:
    UiRect screenRect;
};
