/*
 * Tests how text is wrapped, measured, drawn and cached, with two implementations. The null one
 * has fixed letter widths, so breaks, sizes and cache behaviour can be checked exactly; the real
 * one draws glyphs, so its tests look at the alpha channel and allow some tolerance. A TextStyle
 * goes with each call: WrapLines gives the lines, Measure their size and Rasterize a bitmap that
 * carries its metrics. RealOrSkip returns null when the fonts are missing, and its callers then
 * skip the rest of the test.
 */
#include "engine/ui/text/TextRasterizer.h"

#include "engine/core/Log.h"
#include "engine/ui/text/FontSet.h"
#include "engine/ui/text/NullTextRasterizer.h"
#include "engine/ui/text/TtfTextRasterizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {
using Lines = std::vector<std::string>;

std::unique_ptr<TextRasterizer> RealOrSkip()
{
    auto fonts = std::make_unique<FontSet>();
    // Open alone is not enough of a check, as it also succeeds when the fallback is missing, and
    // these tests need both faces.
    if (!FontSet::Find(FontSet::mainFamily) || !FontSet::Find(FontSet::fallbackFamily) || !fonts->Open())
        return nullptr;
    return std::make_unique<TtfTextRasterizer>(std::move(fonts));
}

// Pixels are RGBA, four bytes each in rows without padding, and alpha is the fourth. The caller
// keeps x and y inside the bitmap.
int Alpha(const TextBitmap& b, int x, int y)
{
    return b.pixels[(static_cast<std::size_t>(y) * b.metrics.width + x) * 4 + 3];
}

// Covered pixels in the columns [x0, x1).
int Ink(const TextBitmap& b, int x0, int x1)
{
    // The column range is clipped to the bitmap, so a limit past its edge reads nothing outside
    // it.
    int ink = 0;
    for (int y = 0; y < b.metrics.height; ++y)
        for (int x = std::max(0, x0); x < std::min(x1, b.metrics.width); ++x) ink += Alpha(b, x, y) > 0;
    return ink;
}

long AlphaSum(const TextBitmap& b)
{
    long sum = 0;
    for (std::size_t i = 3; i < b.pixels.size(); i += 4) sum += b.pixels[i];
    return sum;
}

// The leftmost and rightmost covered columns of the rows [y0, y1).
std::pair<int, int> InkColumns(const TextBitmap& b, int y0, int y1)
{
    // Rows without ink give back {width, -1}, with left greater than right.
    int left = b.metrics.width, right = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < b.metrics.width; ++x)
            if (Alpha(b, x, y) > 0) left = std::min(left, x), right = std::max(right, x);
    return {left, right};
}
}  // namespace

// The null twin measures letters at 0.6 em, spaces at 0.3 em and Chinese at 1 em, so breaks are exact.
TEST(TextRasterizer, WrapsLatinAndCyrillicAtWordsAndChineseAnywhere)
{
    struct Case {
        const char* text;
        int maxWidth;
        Lines lines;
    };
    // At size 10 a letter is 6 wide, a space 3 and a Chinese character 10. "hello world" is 10 * 6
    // + 3 = 63, so it fits 63 and breaks at 60. In "蘑菇，森林。" at 20 two characters fill the line,
    // but the comma may not start the next one, so 菇 moves down with it. A maxWidth of 0 breaks at
    // newlines alone, and a newline at the end leaves an empty last line.
    const Case cases[] = {
        {"hello world", 0, {"hello world"}},
        {"hello world", 63, {"hello world"}},  // exactly the width
        {"hello world", 60, {"hello", "world"}},
        {"a   b", 10, {"a", "b"}},  // spaces at a break vanish
        {"  indented", 0, {"  indented"}},
        {"Привет мир", 40, {"Привет", "мир"}},
        {"abcdefghij", 30, {"abcde", "fghij"}},  // a word wider than the line breaks inside
        {"蘑菇森林很大", 35, {"蘑菇森", "林很大"}},
        {"Go 蘑菇", 30, {"Go 蘑", "菇"}},
        {"蘑菇，森林。", 20, {"蘑", "菇，", "森", "林。"}},  // closing punctuation never starts a line
        {"a\nb", 0, {"a", "b"}},
        {"a\n\nb\n", 0, {"a", "", "b", ""}},
        {"one two\nthree", 35, {"one", "two", "three"}},
        {"tab\there\r", 0, {"tab here"}},
        {"", 50, {}},
    };
    NullTextRasterizer text;
    for (const Case& c : cases) {
        TextStyle style;
        style.size = 10;
        style.maxWidth = c.maxWidth;
        EXPECT_EQ(text.WrapLines(c.text, style), c.lines) << c.text << " at " << c.maxWidth;
        TextMetrics m = text.Measure(c.text, style);
        EXPECT_EQ(m.lines, static_cast<int>(c.lines.size()));
        // A line is 1.2 em high, 12 at size 10.
        EXPECT_EQ(m.height, m.lines * 12);
        if (c.maxWidth > 0) {
            EXPECT_LE(m.width, c.maxWidth) << c.text;
        }
    }
}

TEST(TextRasterizer, BestFitShrinksToTheLargestSizeThatFits)
{
    struct Case {
        int maxWidth, maxHeight, minSize;
        int size;
    };
    // At 31 "hello world" is 6.3 * 31 = 195.3 wide and fits 200; at 32 it would be 201.6.
    const Case cases[] = {
        {100, 60, 10, 25},  // two lines of 30 px at 25; at 26 they are 32 px
        {200, 60, 10, 31},  // one line "hello world" of 6.3 em fits up to 31
        {100, 5, 10, 10},   // nothing fits: the smallest allowed size
        {1000, 1000, 10, 40},
    };
    NullTextRasterizer text;
    for (const Case& c : cases) {
        // With bestFit, size is the upper limit and minSize the lower, which is used even when the
        // text doesn't fit.
        TextStyle style{
            .size = 40, .maxWidth = c.maxWidth, .bestFit = true, .maxHeight = c.maxHeight, .minSize = c.minSize};
        TextMetrics m = text.Measure("hello world", style);
        EXPECT_EQ(m.size, c.size) << c.maxWidth << " x " << c.maxHeight;
        // The bitmap must use the size Measure found, or a layout made from one would not match
        // the other.
        EXPECT_EQ(text.Rasterize("hello world", style)->metrics.size, c.size);
    }
}

TEST(TextRasterizer, WithoutFontsTheNullTwinMeasuresAndDrawsNothing)
{
    // A machine with no fonts at all: fontconfig reads a configuration that lists no folders.
    std::string config = std::string(MF_BINARY_DIR) + "/no-fonts.conf";
    std::FILE* f = std::fopen(config.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n", f);
    std::fclose(f);
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
    LogCapture log;
    // The variable is set just around Create, where the fonts are looked up, and unset again so
    // that later tests see the machine's own fonts.
    std::unique_ptr<TextRasterizer> text = TextRasterizer::Create(true);
    ::unsetenv("FONTCONFIG_FILE");
    EXPECT_EQ(log.Count("DejaVu Sans"), 1);

    EXPECT_FALSE(text->DrawsGlyphs());
    auto bitmap = text->Rasterize("Mushroom Гриб 蘑菇", TextStyle{.size = 20});
    // At size 20 a letter is 12, a space 6 and a Chinese character 20: 96 + 6 + 48 + 6 + 40 = 196.
    EXPECT_EQ(bitmap->metrics.width, 12 * 8 + 6 + 12 * 4 + 6 + 40);
    EXPECT_EQ(bitmap->metrics.height, 24);
    EXPECT_TRUE(bitmap->pixels.empty());
    EXPECT_FALSE(TextRasterizer::Create(false)->DrawsGlyphs());
}

TEST(TextRasterizer, DrawsEveryScriptWithChineseFromTheFallbackFace)
{
    std::unique_ptr<TextRasterizer> text = RealOrSkip();
    if (!text) GTEST_SKIP() << "fonts are not installed";
    TextStyle style{.size = 24};
    auto bitmap = text->Rasterize("Mushroom Гриб 蘑菇", style);
    const TextMetrics& m = bitmap->metrics;
    ASSERT_GT(m.width, 0);
    ASSERT_EQ(bitmap->pixels.size(), static_cast<std::size_t>(m.width) * m.height * 4);
    for (std::size_t i = 0; i < bitmap->pixels.size(); i += 4) ASSERT_EQ(bitmap->pixels[i], 255);  // white, for tinting

    // The columns of the scripts are found by measuring the text up to their end or, for Chinese,
    // by counting back from the right edge. Each part must then hold ink of its own.
    int latinEnd = text->Measure("Mushroom", style).width;
    int cyrillicEnd = text->Measure("Mushroom Гриб", style).width;
    int chineseStart = m.width - text->Measure("蘑菇", style).width;
    EXPECT_GT(Ink(*bitmap, 0, latinEnd), 100);
    EXPECT_GT(Ink(*bitmap, cyrillicEnd - text->Measure("Гриб", style).width, cyrillicEnd), 50);
    EXPECT_GT(Ink(*bitmap, chineseStart, m.width), 100);

    // The Chinese glyphs are the fallback face's, not the main face's missing-glyph boxes.
    FontSet reference;
    ASSERT_TRUE(reference.Open());
    auto chinese = text->Rasterize("蘑菇", style);
    // The same two characters are drawn directly with each face. The rasterizer's result must
    // match the fallback's and differ from the main face's.
    for (auto [font, same] : {std::pair{reference.Fallback(24), true}, std::pair{reference.Main(24), false}}) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, "蘑菇", SDL_Color{255, 255, 255, 255});
        ASSERT_NE(s, nullptr);
        TextBitmap direct;
        direct.metrics = {s->w, s->h, 24, 1};
        for (int y = 0; y < s->h; ++y) {
            // Rows are pitch bytes apart, which can be more than width * 4, so each row is found
            // through pitch.
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                direct.pixels.insert(direct.pixels.end(), {255, 255, 255, static_cast<std::uint8_t>(row[x] >> 24)});
        }
        SDL_FreeSurface(s);
        // Comparing alpha sums ignores where the glyphs sit in their bitmaps, so differing empty
        // margins don't matter.
        EXPECT_EQ(AlphaSum(*chinese) == AlphaSum(direct), same);
    }
}

TEST(TextRasterizer, RealGlyphsWrapWithinTheWidthAndAlignLines)
{
    std::unique_ptr<TextRasterizer> text = RealOrSkip();
    if (!text) GTEST_SKIP() << "fonts are not installed";
    // The last text is one word with no space to break at, so a narrow width has to split it
    // inside.
    const char* texts[] = {"The mushroom forest is deep and full of strange things",
                           "Грибной лес глубок и полон странных вещей", "蘑菇森林很深，充满了奇怪的东西。",
                           "Supercalifragilisticexpialidocious"};
    for (const char* t : texts) {
        for (int width : {60, 150, 400}) {
            TextStyle style{.size = 20, .maxWidth = width};
            Lines lines = text->WrapLines(t, style);
            EXPECT_GT(lines.size(), 0u);
            // Each line is measured again by itself without a maxWidth, so an overlong line can't
            // be hidden by wrapping a second time.
            for (const std::string& line : lines)
                EXPECT_LE(text->Measure(line, TextStyle{.size = 20}).width, width) << line;
            EXPECT_LE(text->Measure(t, style).width, width);
        }
    }

    // "i" over "mmmmmmmm": the short line sits left, centred or right over the long one.
    TextStyle style{.size = 24};
    // One line's height limits the search to the top row, which holds the "i" and not the wide
    // line below.
    int lineHeight = text->Measure("i", style).height;
    for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right}) {
        style.align = align;
        auto b = text->Rasterize("i\nmmmmmmmm", style);
        auto [left, right] = InkColumns(*b, 0, lineHeight);
        int width = b->metrics.width;
        // The few pixels of tolerance allow for the blank margin beside a glyph.
        switch (align) {
        case TextAlign::Left: EXPECT_LT(left, 6); break;
        case TextAlign::Right: EXPECT_GT(right, width - 6); break;
        case TextAlign::Center: EXPECT_NEAR((left + right) / 2.0, width / 2.0, 3); break;
        }
    }
}

TEST(TextRasterizer, CachesByTextAndStyleWithinItsLimits)
{
    NullTextRasterizer text;
    TextStyle left{.size = 20};
    TextStyle right{.size = 20, .align = TextAlign::Right};
    // A cache hit returns the same pointer, so comparing pointers shows whether a bitmap was
    // reused.
    auto first = text.Rasterize("Play", left);
    EXPECT_EQ(text.Rasterize("Play", left), first);
    EXPECT_NE(text.Rasterize("Play", right), first);
    EXPECT_NE(text.Rasterize("Play", TextStyle{.size = 20, .maxWidth = 10}), first);
    // Alignment and maxWidth are part of the key along with the text, hence three entries for one
    // word.
    EXPECT_EQ(text.CachedCount(), 3u);

    text.SetCacheLimits(2, 1 << 20);
    // Lower limits take effect at once, without waiting for the next Rasterize.
    EXPECT_EQ(text.CachedCount(), 2u);
    // Holding first keeps its memory in use, so a new bitmap can't land on the same address and
    // pass for the old one.
    EXPECT_NE(text.Rasterize("Play", left), first);  // the least recently used went first
    EXPECT_EQ(first->metrics.width, 48);             // and a caller's copy outlives eviction

    std::unique_ptr<TextRasterizer> real = RealOrSkip();
    if (!real) GTEST_SKIP() << "fonts are not installed";
    real->SetCacheLimits(100, 20000);
    // Twenty different labels, so each is a new entry and not a hit.
    for (int i = 0; i < 20; ++i) real->Rasterize("Label " + std::to_string(i), TextStyle{.size = 24});
    EXPECT_LE(real->CachedBytes(), 20000u);
    EXPECT_GT(real->CachedCount(), 0u);
}

TEST(TextRasterizer, BadInputGivesOneWarningAndNoCrash)
{
    LogCapture log;
    NullTextRasterizer text;
    // The bad size gives an empty result each time but is logged just once.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(text.Rasterize("Play", TextStyle{.size = 0})->metrics.width, 0);
    EXPECT_EQ(log.Count("font size 0"), 1);
    EXPECT_EQ(text.Measure("Play", TextStyle{.size = 20, .maxWidth = -5}).width, 0);
    EXPECT_EQ(log.Count("negative box"), 1);

    std::unique_ptr<TextRasterizer> real = RealOrSkip();
    if (!real) GTEST_SKIP() << "fonts are not installed";
    // Mixes bytes that never occur in UTF-8, a lead byte without its continuation, an encoded
    // surrogate and two control characters; the text still has to leave some ink.
    const std::string broken = "\xFF\xFE ok \xC3 \xED\xA0\x80 \x01\x7F";
    auto b = real->Rasterize(broken, TextStyle{.size = 16, .maxWidth = 30});
    EXPECT_GT(AlphaSum(*b), 0);
    // 200000 wide letters at size 100 go far beyond the 4096 limit, so the result comes back
    // without pixels.
    EXPECT_TRUE(real->Rasterize(std::string(200000, 'W'), TextStyle{.size = 100})->pixels.empty());
    EXPECT_TRUE(log.Contains("larger than 4096"));
}
