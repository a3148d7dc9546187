#pragma once
// A text label: a UTF-8 string laid out in its rectangle, drawn through the text rasteriser and
// kept until its text or look changes.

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
    int fontSize = 32;  // reference pixels
    Color color;
    TextAlign align = TextAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Middle;
    bool wrap = true;      // break lines at the rectangle's width
    bool bestFit = false;  // shrink to fit the rectangle
    bool raycastTarget = false;

    static void Describe(TypeInfo<Label>& t);

    void SetText(const std::string& s) { text = s; }
    TextMetrics Metrics() const { return bitmap ? bitmap->metrics : TextMetrics{}; }  // as last drawn

    // For the layout pass: draws again when anything changed since the last call and places the
    // text in box (pixels); false when there is nothing to show.
    bool Refresh(TextRasterizer& r, const UiRect& box, float pixelScale, UiQuad& out);

private:
    std::string drawnText;
    TextStyle drawnStyle;
    TextRasterizer* drawnWith = nullptr;
    std::shared_ptr<const TextBitmap> bitmap;
    std::uint64_t bitmapId = 0;
};
