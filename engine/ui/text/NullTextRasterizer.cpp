/*
 * Estimates text widths from fixed tenths of the font size per character.
 */
#include "engine/ui/text/NullTextRasterizer.h"

#include "engine/ui/text/Utf8.h"

TextRasterizer::Face NullTextRasterizer::FaceFor(char32_t cp) { return cp >= 0x2E80 ? Face::Fallback : Face::Main; }

int NullTextRasterizer::RunWidth(std::string_view utf8, Face face, int size)
{
    // Scaled once at the end, so rounding happens once: "a b" at size 15 is 15 tenths, 22.5,
    // giving 23.
    int tenths = 0;  // of the size
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = Utf8::Next(utf8, pos);
        tenths += face == Face::Fallback ? 10 : cp == ' ' ? 3 : 6;
    }
    return (tenths * size + 5) / 10;
}

TextRasterizer::LineMetrics NullTextRasterizer::LinesAt(int size) { return LineMetrics{(size * 6 + 4) / 5, size}; }
