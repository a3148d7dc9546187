/*
 * Measures and draws text runs with SDL_ttf fonts taken from an owned FontSet. The base class asks
 * for faces, widths and line metrics during layout, then for DrawRun, which renders a run to a
 * temporary surface and merges its alpha into the bitmap.
 */
#include "engine/ui/text/TtfTextRasterizer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <string>

TtfTextRasterizer::TtfTextRasterizer(std::unique_ptr<FontSet> fonts) : fonts(std::move(fonts)) {}

TTF_Font* TtfTextRasterizer::Font(Face face, int size)
{
    return face == Face::Fallback ? fonts->Fallback(size) : fonts->Main(size);
}

TextRasterizer::Face TtfTextRasterizer::FaceFor(char32_t cp)
{
    if (fonts->MainCovers(cp) || !fonts->FallbackCovers(cp)) return Face::Main;  // the main face's box otherwise
    return Face::Fallback;
}

int TtfTextRasterizer::RunWidth(std::string_view utf8, Face face, int size)
{
    TTF_Font* font = Font(face, size);
    int w = 0, h = 0;
    // SDL_ttf needs a terminated string, which a view does not promise, hence the copy. A run that
    // cannot be measured counts as 0 wide.
    if (!font || TTF_SizeUTF8(font, std::string(utf8).c_str(), &w, &h) != 0) return 0;
    return w;
}

TextRasterizer::LineMetrics TtfTextRasterizer::LinesAt(int size)
{
    int ascent = 0, descent = 0, skip = 0;
    for (TTF_Font* font : {fonts->Main(size), fonts->Fallback(size)}) {
        if (!font) continue;
        ascent = std::max(ascent, TTF_FontAscent(font));
        // SDL_ttf gives the descent as a negative number, so it is negated before comparing.
        descent = std::max(descent, -TTF_FontDescent(font));
        skip = std::max(skip, TTF_FontLineSkip(font));
    }
    // With ascent 23, descent 6 and skip 28, the height is 29, so neighbouring lines do not
    // overlap.
    return LineMetrics{std::max(skip, ascent + descent), ascent};
}

void TtfTextRasterizer::DrawRun(TextBitmap& into, int x, int lineTop, const LineMetrics& lines, std::string_view utf8,
                                Face face, int size)
{
    TTF_Font* font = Font(face, size);
    if (!font) return;
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, std::string(utf8).c_str(), SDL_Color{255, 255, 255, 255});
    if (!drawn) return;
    SDL_Surface* argb = drawn->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? drawn
                            : SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb && SDL_LockSurface(argb) == 0) {
        const TextMetrics& m = into.metrics;
        // With a line ascent of 23 and a face ascent of 20, the run moves down 3 pixels.
        int top = lineTop + lines.ascent - TTF_FontAscent(font);  // baselines of both faces line up
        for (int row = 0; row < argb->h; ++row) {
            int y = top + row;
            if (y < 0 || y >= m.height) continue;
            const auto* src =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + row * argb->pitch);
            for (int col = 0; col < argb->w; ++col) {
                int px = x + col;
                if (px < 0 || px >= m.width) continue;
                auto alpha = static_cast<std::uint8_t>(src[col] >> 24);
                std::uint8_t& dst = into.pixels[(static_cast<std::size_t>(y) * m.width + px) * 4 + 3];
                // Taking the maximum keeps coverage from a neighbouring run where the two overlap.
                dst = std::max(dst, alpha);
            }
        }
        SDL_UnlockSurface(argb);
    }
    // Without a conversion both pointers name one surface, which must be freed once.
    if (argb && argb != drawn) SDL_FreeSurface(argb);
    SDL_FreeSurface(drawn);
}
