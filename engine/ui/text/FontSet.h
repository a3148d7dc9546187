#pragma once
// The game's typefaces, found by family name through fontconfig or given as files (packed with the
// assets on a phone): a main face for Latin and Cyrillic and a fallback face for what it lacks
// (Chinese). Opened fonts are kept per pixel size.

#include <SDL2/SDL_ttf.h>

#include <initializer_list>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class FontSet {
public:
    struct FontFile {
        std::string path;
        long index = 0;  // face index inside a collection (.ttc)
    };

    static constexpr const char* mainFamily = "DejaVu Sans";
    static constexpr const char* fallbackFamily = "WenQuanYi Micro Hei";

    FontSet() = default;
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    static std::optional<FontFile> Find(std::string_view family);  // installed face of exactly that family
    static std::vector<std::optional<FontFile>> Find(std::initializer_list<std::string_view> families);  // in one pass
    // Finds and opens both families. Without the main face this logs one error and returns false;
    // without the fallback it logs a warning and goes on with the main face alone.
    bool Open(std::string_view main = mainFamily, std::string_view fallback = fallbackFamily);
    bool OpenFiles(const FontFile& main, const std::optional<FontFile>& fallback);  // e.g. fonts packed with assets
    bool IsOpen() const { return mainFile.has_value(); }
    bool HasFallback() const { return fallbackFile.has_value(); }

    bool MainCovers(char32_t cp) const;      // the main face has a glyph for cp
    bool FallbackCovers(char32_t cp) const;  // false without a fallback face

    // The face at a pixel size, opened on first use; nullptr when that face is absent or fails to
    // open. A pointer stays valid until sizeLimit other sizes of the same face have been asked for.
    TTF_Font* Main(int size);
    TTF_Font* Fallback(int size);

    static constexpr int sizeLimit = 16;  // sizes kept open per face, least recently used closed first

private:
    struct Sized {
        int size;
        TTF_Font* font;
    };
    TTF_Font* Get(const std::optional<FontFile>& file, std::list<Sized>& open, int size);
    TTF_Font* OpenFace(const FontFile& file, int size);
    void Close();

    std::optional<FontFile> mainFile;
    std::optional<FontFile> fallbackFile;
    TTF_Font* mainProbe = nullptr;  // kept open for glyph coverage questions
    TTF_Font* fallbackProbe = nullptr;
    std::list<Sized> mainSizes;
    std::list<Sized> fallbackSizes;
    bool ttfStarted = false;
    std::map<std::string, std::string> packedBytes;  // packed font files read, by path
};
