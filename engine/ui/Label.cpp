#include "engine/ui/Label.h"

#include "engine/core/FieldCodecs.h"
#include "engine/ui/UiTexture.h"

#include <algorithm>
#include <cmath>

void Label::Describe(TypeInfo<Label>& t)
{
    t.Field("text", &Label::text)
        .Field("fontSize", &Label::fontSize)
        .Field("minFontSize", &Label::minFontSize)
        .Field("color", &Label::color)
        .Field("align", &Label::align)
        .Field("verticalAlign", &Label::verticalAlign)
        .Field("wrap", &Label::wrap)
        .Field("bestFit", &Label::bestFit)
        .Field("raycastTarget", &Label::raycastTarget)
        .Op("SetText", &Label::SetText);
}

// The largest size from the style's minSize up to its size at which the text fits the box. Wrapped
// text is left to the rasteriser's best fit; a single line is measured, its size estimated from
// how much too wide it is, then stepped to the largest that fits.
TextStyle Label::Fit(TextRasterizer& r, const std::string& text, const Request& want)
{
    TextStyle style = want.style;
    const bool limitW = want.boxWidth >= 1, limitH = want.boxHeight >= 1;
    if (style.maxWidth > 0) {
        if (limitH) {
            style.bestFit = true;
            style.maxHeight = want.boxHeight;
        }
        return style;
    }
    auto fits = [&](int size) {
        TextStyle s = style;
        s.size = size;
        TextMetrics m = r.Measure(text, s);
        return (!limitW || m.width <= want.boxWidth) && (!limitH || m.height <= want.boxHeight);
    };
    if (text.empty() || fits(style.size) || style.minSize >= style.size) return style;
    TextMetrics full = r.Measure(text, style);
    float ratio = 1;
    if (limitW && full.width > 0) ratio = std::min(ratio, float(want.boxWidth) / float(full.width));
    if (limitH && full.height > 0) ratio = std::min(ratio, float(want.boxHeight) / float(full.height));
    int size = std::clamp(int(float(style.size) * ratio), style.minSize, style.size - 1);
    while (size > style.minSize && !fits(size)) --size;
    while (size + 1 < style.size && fits(size + 1)) ++size;
    style.size = size;
    if (!fits(size) && limitW) style.maxWidth = want.boxWidth;  // too wide even at its smallest: wrap
    return style;
}

// The text is drawn at the canvas's pixel size but not at the element's own scale, so a pulsing
// label scales its bitmap instead of filling the text cache with one picture per frame.
bool Label::Refresh(TextRasterizer& r, const UiRect& box, float pixelScale, UiQuad& out)
{
    auto pixels = [pixelScale](int reference) {
        return std::clamp(int(std::lround(float(reference) * pixelScale)), 1, TextRasterizer::maxSize);
    };
    Request want;
    want.style.size = pixels(fontSize);
    want.style.minSize = std::min(want.style.size, pixels(minFontSize));
    want.style.align = align;
    want.style.maxWidth = wrap || bestFit ? std::max(1, int(box.w)) : 0;
    // A box with no width or height (a label placed at a point) has nothing to fit in that way.
    want.boxWidth = int(std::floor(box.w + 0.5f));
    want.boxHeight = int(std::floor(box.h + 0.5f));
    if (!bitmap || drawnWith != &r || drawnText != text || !(drawnRequest == want)) {
        bitmap = r.Rasterize(text, Fit(r, text, want));
        drawnText = text;
        drawnRequest = want;
        drawnWith = &r;
        bitmapId = UiTexture::NewId();
    }
    if (!bitmap) return false;
    const TextMetrics& m = bitmap->metrics;
    float x = box.x;
    if (align == TextAlign::Center) x = box.x + (box.w - float(m.width)) * 0.5f;
    else if (align == TextAlign::Right) x = box.x + box.w - float(m.width);
    float y = box.y;
    if (verticalAlign == VerticalAlign::Middle) y = box.y + (box.h - float(m.height)) * 0.5f;
    else if (verticalAlign == VerticalAlign::Bottom) y = box.y + box.h - float(m.height);
    out.kind = UiQuadKind::Text;
    out.rect = {x, y, float(m.width), float(m.height)};
    out.pixels = bitmap->pixels.empty() ? nullptr : bitmap->pixels.data();
    out.pixelWidth = m.width;
    out.pixelHeight = m.height;
    out.pixelsId = bitmapId;
    out.color = color;
    return m.width > 0 && m.height > 0;
}
