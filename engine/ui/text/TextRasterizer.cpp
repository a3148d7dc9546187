/*
 * Turns UTF-8 strings into wrapped, aligned bitmaps and keeps them in a bounded cache. On a miss,
 * Rasterize checks the style, LayOut cleans the text, picks a face per code point and breaks lines
 * at one or more sizes, and Draw paints the result. Measure and WrapLines share that layout but
 * draw nothing, while the twins supply widths, line metrics and glyphs through virtual calls. The
 * order list owns the cached entries and the cache map points into it, so both must change
 * together with cachedBytes.
 */
#include "engine/ui/text/TextRasterizer.h"

#include "engine/core/Log.h"
#include "engine/core/PlatformFiles.h"
#include "engine/ui/text/FontSet.h"
#include "engine/ui/text/NullTextRasterizer.h"
#include "engine/ui/text/TtfTextRasterizer.h"
#include "engine/ui/text/Utf8.h"

#include <algorithm>

namespace {
constexpr int maxBitmapSide = 4096;  // what every phone GPU takes as one texture

// A no-break space is not listed, so it holds the words beside it together.
bool IsSpace(char32_t cp) { return cp == ' ' || cp == 0x3000; }

// Chinese (and other East Asian scripts) may break between any two characters.
bool BreaksAnywhere(char32_t cp)
{
    // The first range also takes in the wide space 0x3000, so callers test IsSpace first.
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Punctuation that never starts a line: it stays with the character before it.
bool IsClosing(char32_t cp)
{
    switch (cp) {
    case ',':
    case '.':
    case '!':
    case '?':
    case ';':
    case ':':
    case ')':
    case ']':
    case '}':
    case 0x3001:
    case 0x3002:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF01:
    case 0xFF1F:
    case 0xFF1B:
    case 0xFF1A:
    case 0xFF09:
    case 0x300D:
    case 0x300F:
    case 0x300B:
    case 0x3009:
    case 0x3011:
    case 0x3015:
    case 0x201D:
    case 0x2019:
    case 0x2026:
    case 0x00BB: return true;
    default: return false;
    }
}

// Punctuation that never ends a line: it stays with the character after it.
bool IsOpening(char32_t cp)
{
    switch (cp) {
    case 0xFF08:
    case 0x300C:
    case 0x300E:
    case 0x300A:
    case 0x3008:
    case 0x3010:
    case 0x3014:
    case 0x201C:
    case 0x2018:
    case 0x00AB: return true;
    default: return false;
    }
}

// Newlines split paragraphs, tabs read as spaces, other control characters are dropped.
std::u32string Clean(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = Utf8::Next(utf8, pos);
        // A carriage return falls among the dropped characters, so "\r\n" makes one break, not
        // two.
        if (cp == '\n' || cp == 0x2028 || cp == 0x2029) out.push_back('\n');
        else if (cp == '\t') out.push_back(' ');
        else if (cp >= 0x20 && !(cp >= 0x7F && cp <= 0x9F)) out.push_back(cp);
    }
    return out;
}

std::string StyleError(const TextStyle& style)
{
    // An empty result means the style is usable. minSize is not checked here because LayOut clamps
    // it.
    if (style.size < 1 || style.size > TextRasterizer::maxSize)
        return "font size " + std::to_string(style.size) + " is outside 1.." + std::to_string(TextRasterizer::maxSize);
    if (style.maxWidth < 0 || style.maxHeight < 0)
        return "negative box " + std::to_string(style.maxWidth) + " x " + std::to_string(style.maxHeight);
    return {};
}

// The smallest piece that wrapping moves as a whole. In "ab  cd" the first segment is begin 0,
// coreEnd 2, end 4.
struct Segment {
    std::size_t begin, coreEnd, end;  // [begin, coreEnd) the text, [coreEnd, end) spaces after it
};

// Cuts a paragraph into opening marks, then a word or one East Asian character, then closing
// marks, then spaces. "Hi, 你好。" gives "Hi, ", "你" and "好。". Each pass takes at least one
// character, so the loop ends; spaces at the start form a segment with an empty core.
std::vector<Segment> Segments(const std::u32string& t, std::size_t begin, std::size_t end)
{
    std::vector<Segment> out;
    for (std::size_t i = begin; i < end;) {
        Segment s{i, i, i};
        while (i < end && IsOpening(t[i])) ++i;
        if (i < end && !IsSpace(t[i])) {
            if (BreaksAnywhere(t[i])) ++i;
            else
                while (i < end && !IsSpace(t[i]) && !BreaksAnywhere(t[i])) ++i;
            while (i < end && IsClosing(t[i])) ++i;
        }
        s.coreEnd = i;
        while (i < end && IsSpace(t[i])) ++i;
        s.end = i;
        out.push_back(s);
    }
    return out;
}
}  // namespace

std::unique_ptr<TextRasterizer> TextRasterizer::Create(bool drawGlyphs)
{
    if (drawGlyphs) {
        auto fonts = std::make_unique<FontSet>();
        // Font files the platform names (a phone's, packed with the assets), or the system's by family.
        const std::vector<std::string>& files = PlatformFiles::Current().fontFiles;
        std::optional<FontSet::FontFile> fallback;
        // The first file is the main face and the second the fallback; further files are not used.
        if (files.size() > 1) fallback = FontSet::FontFile{files[1]};
        const bool open = files.empty() ? fonts->Open() : fonts->OpenFiles(FontSet::FontFile{files[0]}, fallback);
        // When the fonts do not open, control falls through to the null twin, so the caller still
        // gets a working object.
        if (open) return std::make_unique<TtfTextRasterizer>(std::move(fonts));
    }
    return std::make_unique<NullTextRasterizer>();
}

// Calls f once for each stretch of neighbouring code points that share a face: main, main,
// fallback, main makes three runs. The view points into a buffer reused for the next run, so f
// must not keep it.
template <class F>
void TextRasterizer::ForEachRun(const Layout& layout, std::size_t begin, std::size_t end, F&& f)
{
    std::string run;
    for (std::size_t i = begin; i < end;) {
        Face face = layout.faces[i];
        run.clear();
        for (; i < end && layout.faces[i] == face; ++i) Utf8::Append(run, layout.text[i]);
        f(std::string_view(run), face);
    }
}

int TextRasterizer::Width(const Layout& layout, std::size_t begin, std::size_t end, int size)
{
    int width = 0;
    ForEachRun(layout, begin, end, [&](std::string_view run, Face face) { width += RunWidth(run, face, size); });
    return width;
}

// Breaks the text into lines at one size. Only lines and metrics are replaced, so LayOut can call
// this again and again on the same text and faces.
void TextRasterizer::LayOutAt(Layout& layout, const TextStyle& style, int size)
{
    const std::u32string& t = layout.text;
    layout.lines.clear();
    layout.lineMetrics = LinesAt(size);
    int maxWidth = style.maxWidth;
    // A line without content does not break, so a character wider than maxWidth still gets a line
    // of its own. With maxWidth 100, 62 used and 40 to add, the sum of 102 breaks the line.
    auto lineBreaks = [&](int used, int adding, bool hasContent) {
        return maxWidth > 0 && hasContent && used + adding > maxWidth;
    };

    // The bound includes t.size() so that a final newline yields an empty last line: "a\n" has two
    // lines. Empty text has none.
    for (std::size_t paragraph = 0; !t.empty() && paragraph <= t.size();) {
        std::size_t paragraphEnd = std::min(t.find('\n', paragraph), t.size());
        Line line{paragraph, paragraph, 0};
        int used = 0;  // width so far, spaces after the last segment included
        bool hasContent = false;
        for (const Segment& s : Segments(t, paragraph, paragraphEnd)) {
            int core = Width(layout, s.begin, s.coreEnd, size);
            if (lineBreaks(used, core, hasContent)) {
                layout.lines.push_back(line);
                line = Line{s.begin, s.begin, 0};
                used = 0;
                hasContent = false;
            }
            if (maxWidth > 0 && core > maxWidth) {
                // Wider than a whole line on its own: break between its characters.
                for (std::size_t k = s.begin; k < s.coreEnd; ++k) {
                    // With maxWidth 100 and characters 30 wide, three fit (90) and the fourth
                    // (120) starts a new line, so seven characters split 3, 3, 1. The last line
                    // stays open for the segments that follow.
                    int w = Width(layout, k, k + 1, size);
                    if (lineBreaks(used, w, hasContent)) {
                        layout.lines.push_back(line);
                        line = Line{k, k, 0};
                        used = 0;
                    }
                    used += w;
                    hasContent = true;
                    line.end = k + 1;
                }
                used += Width(layout, s.coreEnd, s.end, size);
            } else {
                // Spaces count towards what follows but not towards line.end, so spaces at a
                // line's end neither widen it nor cause a break by themselves.
                used += core + Width(layout, s.coreEnd, s.end, size);
                // An empty core is only leading spaces, which must not count as content.
                if (s.coreEnd > s.begin) {
                    hasContent = true;
                    line.end = s.coreEnd;
                }
            }
        }
        layout.lines.push_back(line);
        paragraph = paragraphEnd + 1;
    }

    layout.metrics = TextMetrics{0, 0, size, static_cast<int>(layout.lines.size())};
    for (Line& line : layout.lines) {
        // Measured over the whole line, in the same runs Draw uses, because a run's advance may
        // differ from the sum of its pieces.
        line.width = Width(layout, line.begin, line.end, size);
        layout.metrics.width = std::max(layout.metrics.width, line.width);
    }
    layout.metrics.height = layout.metrics.lines * layout.lineMetrics.height;
}

TextRasterizer::Layout TextRasterizer::LayOut(std::string_view utf8, const TextStyle& style)
{
    Layout layout;
    layout.text = Clean(utf8);
    layout.faces.reserve(layout.text.size());
    for (char32_t cp : layout.text) layout.faces.push_back(FaceFor(cp));

    // Also leaves the layout at the size it tried, which is why a first size that fits can be
    // returned at once.
    auto fits = [&](int size) {
        LayOutAt(layout, style, size);
        return (style.maxWidth == 0 || layout.metrics.width <= style.maxWidth) &&
               (style.maxHeight == 0 || layout.metrics.height <= style.maxHeight);
    };
    if (!style.bestFit || fits(style.size)) {
        if (!style.bestFit) LayOutAt(layout, style, style.size);
        return layout;
    }
    // Taller blocks come with larger sizes, so the largest size that fits is found by halving.
    int low = std::clamp(style.minSize, 1, style.size);
    // The full size has already failed. From size 24 and minSize 10, the search tries 16 (fits),
    // 20 (too big), 18 (fits) and 19 (too big), and settles on 18. If nothing fits, best stays at
    // the minimum and the block overflows its box.
    int high = style.size - 1;
    int best = low;
    while (low <= high) {
        int mid = (low + high) / 2;
        if (fits(mid)) {
            best = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    // The last size tried may be one that failed, so the layout is made again at the best one.
    LayOutAt(layout, style, best);
    return layout;
}

TextBitmap TextRasterizer::Draw(const Layout& layout, const TextStyle& style)
{
    TextBitmap bitmap;
    bitmap.metrics = layout.metrics;
    const TextMetrics& m = layout.metrics;
    // The metrics are already filled in, so a bitmap without pixels still tells its size.
    if (!DrawsPixels() || m.width == 0 || m.height == 0) return bitmap;
    if (m.width > maxBitmapSide || m.height > maxBitmapSide) {
        Log::Warning("TextRasterizer: a " + std::to_string(m.width) + " x " + std::to_string(m.height) +
                     " text block is larger than " + std::to_string(maxBitmapSide) + " pixels a side; not drawn");
        return bitmap;
    }
    // Every pixel starts white with zero alpha, so drawing only has to raise alpha and soft edges
    // do not darken.
    bitmap.pixels.assign(static_cast<std::size_t>(m.width) * m.height * 4, 255);
    for (std::size_t i = 3; i < bitmap.pixels.size(); i += 4) bitmap.pixels[i] = 0;

    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Line& line = layout.lines[i];
        int x = 0;
        // In a block 200 wide, a line of 150 starts at 25 when centred and at 50 when aligned
        // right.
        if (style.align == TextAlign::Center) x = (m.width - line.width) / 2;
        if (style.align == TextAlign::Right) x = m.width - line.width;
        int top = static_cast<int>(i) * layout.lineMetrics.height;
        ForEachRun(layout, line.begin, line.end, [&](std::string_view run, Face face) {
            // Uses the size in the metrics, not the style's, since best fit may have made it
            // smaller.
            DrawRun(bitmap, x, top, layout.lineMetrics, run, face, m.size);
            x += RunWidth(run, face, m.size);
        });
    }
    return bitmap;
}

std::string TextRasterizer::CacheKey(std::string_view utf8, const TextStyle& style)
{
    // The text comes last, after numbers and separators only, so commas or bars in it cannot make
    // two keys alike. "Hi" in the default style gives "24,0,0,0,0,10|Hi". A new style field that
    // affects the result must be added here.
    std::string key = std::to_string(style.size) + ',' + std::to_string(style.maxWidth) + ',' +
                      std::to_string(static_cast<int>(style.align)) + ',' + (style.bestFit ? '1' : '0') + ',' +
                      std::to_string(style.maxHeight) + ',' + std::to_string(style.minSize) + '|';
    key.append(utf8);
    return key;
}

std::shared_ptr<const TextBitmap> TextRasterizer::Rasterize(std::string_view utf8, const TextStyle& style)
{
    std::string key = CacheKey(utf8, style);
    if (auto it = cache.find(key); it != cache.end()) {
        // Splicing keeps list iterators valid, so the map entry needs no update.
        order.splice(order.begin(), order, it->second);
        return it->second->bitmap;
    }
    std::shared_ptr<const TextBitmap> bitmap;
    if (std::string error = StyleError(style); !error.empty()) {
        Log::Warning("TextRasterizer: " + error + "; text not drawn");
        // The empty bitmap is cached like others, so a bad style is not logged again by Rasterize
        // while its entry lasts.
        bitmap = std::make_shared<const TextBitmap>();
    } else {
        bitmap = std::make_shared<const TextBitmap>(Draw(LayOut(utf8, style), style));
    }
    order.push_front(Cached{key, bitmap});
    cache.emplace(std::move(key), order.begin());
    cachedBytes += order.front().key.size() + bitmap->pixels.size();
    // A bitmap larger than the byte limit is evicted right here; the local pointer keeps it alive
    // for the caller.
    Evict();
    return bitmap;
}

TextMetrics TextRasterizer::Measure(std::string_view utf8, const TextStyle& style)
{
    // Reads a cached result without marking it as recently used, and a miss stores nothing.
    if (auto it = cache.find(CacheKey(utf8, style)); it != cache.end()) return it->second->bitmap->metrics;
    if (std::string error = StyleError(style); !error.empty()) {
        Log::Warning("TextRasterizer: " + error + "; text not measured");
        return {};
    }
    return LayOut(utf8, style).metrics;
}

std::vector<std::string> TextRasterizer::WrapLines(std::string_view utf8, const TextStyle& style)
{
    std::vector<std::string> lines;
    if (std::string error = StyleError(style); !error.empty()) {
        Log::Warning("TextRasterizer: " + error + "; text not laid out");
        return lines;
    }
    Layout layout = LayOut(utf8, style);
    // Spaces at a line's end and the newlines themselves are left out, so joining the lines does
    // not restore the text.
    for (const Line& line : layout.lines)
        lines.push_back(Utf8::Encode(std::u32string_view(layout.text).substr(line.begin, line.end - line.begin)));
    return lines;
}

void TextRasterizer::SetCacheLimits(std::size_t entries, std::size_t bytes)
{
    entryLimit = entries;
    byteLimit = bytes;
    // New limits apply at once; a limit of 0 entries empties the cache.
    Evict();
}

void TextRasterizer::ClearCache()
{
    // Bitmaps already handed out live on through their shared pointers.
    cache.clear();
    order.clear();
    cachedBytes = 0;
}

void TextRasterizer::Evict()
{
    while (!order.empty() && (order.size() > entryLimit || cachedBytes > byteLimit)) {
        const Cached& last = order.back();
        // Must subtract exactly what Rasterize added, the key and the pixels, or cachedBytes
        // drifts.
        cachedBytes -= last.key.size() + last.bitmap->pixels.size();
        // Erased from the map first, because last refers to the list entry that pop_back destroys.
        cache.erase(last.key);
        order.pop_back();
    }
}
