#pragma once
// A text label: a UTF-8 string laid out in its rectangle, drawn through the text rasteriser and
// kept until its text, look or rectangle changes. Text that would run out of the rectangle at
// fontSize is drawn smaller, down to minFontSize: a single line shrinks until it fits (and wraps
// at the width when even minFontSize is too wide), wrapped text shrinks until its lines fit the
// height. Text that fits is drawn at fontSize.

#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiQuad.h"
#include "engine/ui/text/TextRasterizer.h"

#include <memory>
#include <string>

enum class VerticalAlign { Top, Middle, Bottom };

template <>
struct EnumNames<VerticalAlign> {
    static constexpr EnumName<VerticalAlign> values[] = {
        {VerticalAlign::Top, "top"}, {VerticalAlign::Middle, "middle"}, {VerticalAlign::Bottom, "bottom"}};
};
template <>
struct EnumNames<TextAlign> {
    static constexpr EnumName<TextAlign> values[] = {
        {TextAlign::Left, "left"}, {TextAlign::Center, "center"}, {TextAlign::Right, "right"}};
};

class Label : public UiBehaviour {
public:
    Label() : UiBehaviour(Kind::Label) {}

    std::string text;
    int fontSize = 32;     // reference pixels
    int minFontSize = 16;  // reference pixels: the smallest it shrinks to, to fit its rectangle
    Color color;
    TextAlign align = TextAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool wrap = true;      // break lines at the rectangle's width
    bool bestFit = false;  // wrap as well, then shrink to fit the rectangle (as wrap does)
    bool raycastTarget = false;

    static void Describe(TypeInfo<Label>& t);

    void SetText(const std::string& s) { text = s; }
    TextMetrics Metrics() const { return bitmap ? bitmap->metrics : TextMetrics{}; }  // as last drawn

    // For the layout pass: draws again when anything changed since the last call and places the
    // text in box (pixels); false when there is nothing to show.
    bool Refresh(TextRasterizer& r, const UiRect& box, float pixelScale, UiQuad& out);

private:
    // What the bitmap was drawn from: the style asked for and the box it had to fit.
    struct Request {
        TextStyle style;
        int boxWidth = 0, boxHeight = 0;
        bool operator==(const Request&) const = default;
    };
    static TextStyle Fit(TextRasterizer& r, const std::string& text, const Request& want);

    std::string drawnText;
    Request drawnRequest;
    TextRasterizer* drawnWith = nullptr;
    std::shared_ptr<const TextBitmap> bitmap;
    std::uint64_t bitmapId = 0;
};
