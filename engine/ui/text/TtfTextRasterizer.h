#pragma once
// The real text twin: glyphs drawn by SDL_ttf from a FontSet, each character by the main face when
// it has the glyph and by the fallback face otherwise.

#include "engine/ui/text/FontSet.h"
#include "engine/ui/text/TextRasterizer.h"

#include <memory>

class TtfTextRasterizer : public TextRasterizer {
public:
    explicit TtfTextRasterizer(std::unique_ptr<FontSet> fonts);  // an open set

private:
    Face FaceFor(char32_t cp) override;
    int RunWidth(std::string_view utf8, Face face, int size) override;
    LineMetrics LinesAt(int size) override;
    void DrawRun(TextBitmap& into, int x, int lineTop, const LineMetrics& lines, std::string_view utf8, Face face,
                 int size) override;
    bool DrawsPixels() const override { return true; }

    TTF_Font* Font(Face face, int size);

    std::unique_ptr<FontSet> fonts;
};
