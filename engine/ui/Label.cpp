/*
 * Turns a label's text into a positioned quad. Refresh derives a TextStyle from the fields, the
 * box and the pixel scale, rasterizes only when the text, style or rasterizer has changed, then
 * aligns the cached bitmap in the box. Moving the box or changing the colour reuses the bitmap.
 */
#include "engine/ui/Label.h"

#include "engine/core/FieldCodecs.h"
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <cmath>

void Label::Describe(TypeInfo<Label>& t)
{
    t.Field("text", &Label::text)
        .Field("fontSize", &Label::fontSize)
        .Field("color", &Label::color)
        .Field("align", &Label::align)
        .Field("verticalAlign", &Label::verticalAlign)
        .Field("wrap", &Label::wrap)
        .Field("bestFit", &Label::bestFit)
        .Field("raycastTarget", &Label::raycastTarget)
        .Op("SetText", &Label::SetText);
}

// The text is drawn at the canvas's pixel size but not at the element's own scale, so a pulsing
// label scales its bitmap instead of filling the text cache with one picture per frame.
bool Label::Refresh(TextRasterizer& r, const UiRect& box, float pixelScale, UiQuad& out)
{
    TextStyle style;
    // Font size 20 at scale 1.5 gives 30 pixels.
    style.size = std::clamp(int(std::lround(float(fontSize) * pixelScale)), 1, TextRasterizer::maxSize);
    style.maxWidth = wrap || bestFit ? std::max(1, int(box.w)) : 0;
    style.align = align;
    style.bestFit = bestFit;
    style.maxHeight = bestFit ? std::max(1, int(box.h)) : 0;
    // Never above the wanted size: font size 8 at scale 2 gives 16, not 20.
    style.minSize = std::min(style.size, std::max(1, int(std::lround(10 * pixelScale))));
    if (!bitmap || drawnWith != &r || drawnText != text || !(drawnStyle == style)) {
        bitmap = r.Rasterize(text, style);
        drawnText = text;
        drawnStyle = style;
        drawnWith = &r;
        // A new id goes with each new bitmap, so an unchanged id means unchanged pixels.
        bitmapId = UiTexture::NewId();
    }
    if (!bitmap) return false;
    const TextMetrics& m = bitmap->metrics;
    float x = box.x;
    // An 80-wide text in a 200-wide box at x 100 starts at 160; a text wider than the box sticks
    // out equally on both sides.
    if (align == TextAlign::Center) x = box.x + (box.w - float(m.width)) * 0.5f;
    else if (align == TextAlign::Right) x = box.x + box.w - float(m.width);
    float y = box.y;
    if (verticalAlign == VerticalAlign::Middle) y = box.y + (box.h - float(m.height)) * 0.5f;
    else if (verticalAlign == VerticalAlign::Bottom) y = box.y + box.h - float(m.height);
    out.kind = UiQuadKind::Text;
    out.rect = {x, y, float(m.width), float(m.height)};
    // Points into the label's own bitmap; nothing is copied.
    out.pixels = bitmap->pixels.empty() ? nullptr : bitmap->pixels.data();
    out.pixelWidth = m.width;
    out.pixelHeight = m.height;
    out.pixelsId = bitmapId;
    out.color = color;
    return m.width > 0 && m.height > 0;
}
