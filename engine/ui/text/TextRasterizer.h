#pragma once
// Lays UTF-8 text out and draws it into RGBA bitmaps for the 2D overlay. Two twins, chosen once at
// start-up: one drawing real glyphs through SDL_ttf, and a null one that lays out with approximate
// widths and draws nothing. Both wrap, align and shrink by the same rules.

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class TextAlign { Left, Center, Right };

// How a string is laid out.
struct TextStyle {
    int size = 24;                      // font size in pixels, 1 to maxSize
    int maxWidth = 0;                   // wrap lines wider than this; 0 breaks only at newlines
    TextAlign align = TextAlign::Left;  // of each line within the block
    bool bestFit = false;               // shrink until the block fits maxWidth x maxHeight
    int maxHeight = 0;                  // the height best fit shrinks into; 0 = no height limit
    int minSize = 10;                   // best fit never goes below this

    bool operator==(const TextStyle&) const = default;
};

// A laid-out block: its size in pixels and the font size it was laid out at (smaller after best fit).
struct TextMetrics {
    int width = 0;
    int height = 0;
    int size = 0;
    int lines = 0;
};

// White glyphs with their coverage in alpha, straight RGBA8, rows from the top; the renderer tints
// them. pixels holds width * height * 4 bytes, or nothing when there is nothing to draw.
struct TextBitmap {
    TextMetrics metrics;
    std::vector<std::uint8_t> pixels;
};

class TextRasterizer {
public:
    static constexpr int maxSize = 512;

    virtual ~TextRasterizer() = default;

    // The real twin when drawGlyphs is set and the fonts open, otherwise the null twin.
    static std::unique_ptr<TextRasterizer> Create(bool drawGlyphs);

    std::shared_ptr<const TextBitmap> Rasterize(std::string_view utf8, const TextStyle& style);  // cached
    TextMetrics Measure(std::string_view utf8, const TextStyle& style);                 // the same layout, no pixels
    std::vector<std::string> WrapLines(std::string_view utf8, const TextStyle& style);  // each line's text
    bool DrawsGlyphs() const { return DrawsPixels(); }

    void SetCacheLimits(std::size_t entries, std::size_t bytes);  // least recently used leave first
    std::size_t CachedCount() const { return order.size(); }
    std::size_t CachedBytes() const { return cachedBytes; }
    void ClearCache();

protected:
    enum class Face { Main, Fallback };
    struct LineMetrics {
        int height = 0;  // from one line's top to the next
        int ascent = 0;  // from a line's top to its baseline
    };

private:
    virtual Face FaceFor(char32_t cp) = 0;                                 // which face draws cp
    virtual int RunWidth(std::string_view utf8, Face face, int size) = 0;  // advance of a run of one face
    virtual LineMetrics LinesAt(int size) = 0;
    virtual void DrawRun(TextBitmap& into, int x, int lineTop, const LineMetrics& lines, std::string_view utf8,
                         Face face, int size) = 0;  // white glyphs, alpha combined by maximum
    virtual bool DrawsPixels() const = 0;

    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;  // trailing spaces left out
        int width = 0;
    };
    struct Layout {
        std::u32string text;
        std::vector<Face> faces;
        std::vector<Line> lines;
        LineMetrics lineMetrics;
        TextMetrics metrics;
    };

    Layout LayOut(std::string_view utf8, const TextStyle& style);
    void LayOutAt(Layout& layout, const TextStyle& style, int size);
    int Width(const Layout& layout, std::size_t begin, std::size_t end, int size);
    template <class F>
    void ForEachRun(const Layout& layout, std::size_t begin, std::size_t end, F&& f);
    TextBitmap Draw(const Layout& layout, const TextStyle& style);
    static std::string CacheKey(std::string_view utf8, const TextStyle& style);
    void Evict();

    struct Cached {
        std::string key;
        std::shared_ptr<const TextBitmap> bitmap;
    };
    std::list<Cached> order;  // most recently used first
    std::unordered_map<std::string, std::list<Cached>::iterator> cache;
    std::size_t cachedBytes = 0;
    std::size_t entryLimit = 512;
    std::size_t byteLimit = 32u << 20;
};
