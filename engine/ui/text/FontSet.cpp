/*
 * Finds font files by family name, opens them through SDL_ttf and hands out faces by pixel size.
 * Open goes through Find to OpenFiles, which closes what was open, starts SDL_ttf and opens one
 * small probe face per file. The probes answer the coverage questions, and the recorded files let
 * Get open further sizes on demand. Close undoes all of this in order, and also serves the
 * destructor and a failed OpenFiles.
 */
#include "engine/ui/text/FontSet.h"

#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/PlatformFiles.h"

#if !defined(__ANDROID__)
#include <fontconfig/fontconfig.h>
#endif

#include <algorithm>
#include <cctype>
#include <string>

namespace {
// Whether a glyph is present does not depend on the size, so one small size answers for all of
// them.
constexpr int probeSize = 16;

bool SameFamily(std::string_view a, std::string_view b)
{
    // The lengths are compared first because std::equal reads as many characters from b as a has.
    // The casts keep bytes above 0x7F from reaching tolower as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Describe(const FontSet::FontFile& file)
{
    return file.path + (file.index ? " #" + std::to_string(file.index) : "");
}
}  // namespace

FontSet::~FontSet() { Close(); }

// Looks the family up in a configuration of our own rather than fontconfig's global one, which
// would stay allocated for the life of the process.
std::optional<FontSet::FontFile> FontSet::Find(std::string_view family) { return Find({family}).front(); }

std::vector<std::optional<FontSet::FontFile>> FontSet::Find(std::initializer_list<std::string_view> families)
{
    std::vector<std::optional<FontFile>> found(families.size());
#if defined(__ANDROID__)
    return found;  // a phone's fonts come packed with the assets
#else
    FcConfig* config = FcInitLoadConfigAndFonts();
    // Without a configuration every family comes back empty, the same as not installed.
    if (!config) return found;
    auto slot = found.begin();
    for (std::string_view family : families) {
        // The slot moves on before any continue below, so results stay lined up with the families
        // asked for.
        std::optional<FontFile>& out = *slot++;
        if (family.empty()) continue;
        // A string_view need not end in a zero byte, which fontconfig expects, hence the copy.
        std::string name(family);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        // Both substitutions have to run before FcFontMatch, which expects a completed pattern.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) continue;

        // fontconfig always offers its closest font; only a face of the family asked for will do.
        bool sameFamily = false;
        FcChar8* value = nullptr;
        // A font may carry several family names, for example in different languages; a match on
        // one of them is enough.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
            if (SameFamily(reinterpret_cast<const char*>(value), family)) sameFamily = true;
        FcChar8* path = nullptr;
        int index = 0;
        if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The path belongs to the match, so it is copied before the pattern is destroyed.
            out = FontFile{reinterpret_cast<const char*>(path), index};
        }
        FcPatternDestroy(match);
    }
    FcConfigDestroy(config);
    return found;
#endif
}

bool FontSet::Open(std::string_view main, std::string_view fallback)
{
    std::vector<std::optional<FontFile>> found = Find({main, fallback});
    if (!found[0]) {
        Log::Error("FontSet: no font of family \"" + std::string(main) + "\" is installed; text cannot be drawn");
        return false;
    }
    if (!found[1])
        Log::Warning("FontSet: no font of family \"" + std::string(fallback) +
                     "\" is installed; characters missing from \"" + std::string(main) + "\" will show as boxes");
    return OpenFiles(*found[0], found[1]);
}

bool FontSet::OpenFiles(const FontFile& main, const std::optional<FontFile>& fallback)
{
    Close();
    if (TTF_Init() != 0) {  // counted: each TTF_Init pairs with one TTF_Quit
        Log::Error(std::string("FontSet: SDL_ttf does not start: ") + TTF_GetError());
        return false;
    }
    // Set before any face is opened, so that Close on the failure path below also calls TTF_Quit.
    ttfStarted = true;
    mainProbe = OpenFace(main, probeSize);
    if (!mainProbe) {
        Log::Error("FontSet: cannot open font " + Describe(main) + ": " + TTF_GetError());
        Close();
        return false;
    }
    // Recorded only once the probe has opened, so IsOpen and Main depend on a file that SDL_ttf
    // accepted.
    mainFile = main;
    if (fallback) {
        fallbackProbe = OpenFace(*fallback, probeSize);
        if (fallbackProbe) fallbackFile = fallback;
        else Log::Warning("FontSet: cannot open fallback font " + Describe(*fallback) + ": " + TTF_GetError());
    }
    return true;
}

bool FontSet::MainCovers(char32_t cp) const { return mainProbe && TTF_GlyphIsProvided32(mainProbe, cp); }

bool FontSet::FallbackCovers(char32_t cp) const { return fallbackProbe && TTF_GlyphIsProvided32(fallbackProbe, cp); }

TTF_Font* FontSet::Main(int size) { return Get(mainFile, mainSizes, size); }

TTF_Font* FontSet::Fallback(int size) { return Get(fallbackFile, fallbackSizes, size); }

TTF_Font* FontSet::Get(const std::optional<FontFile>& file, std::list<Sized>& open, int size)
{
    if (!file || size <= 0) return nullptr;
    auto it = std::find_if(open.begin(), open.end(), [&](const Sized& s) { return s.size == size; });
    if (it != open.end()) {
        // The list runs from most to least recently used; splice moves the entry without copying
        // it.
        open.splice(open.begin(), open, it);
        return it->font;
    }
    TTF_Font* font = OpenFace(*file, size);
    if (!font) return nullptr;
    open.push_front({size, font});
    // The new face sits at the front, so it is not the one closed: a 17th size closes the size
    // unused longest.
    while (open.size() > sizeLimit) {
        TTF_CloseFont(open.back().font);
        open.pop_back();
    }
    return font;
}

// A packed font is read once and opened from memory: the bytes stay while any face of it is open.
TTF_Font* FontSet::OpenFace(const FontFile& file, int size)
{
    if (!PlatformFiles::IsPacked(file.path)) return TTF_OpenFontIndex(file.path.c_str(), size, file.index);
    std::string& bytes = packedBytes[file.path];
    if (bytes.empty()) {
        std::string error;
        if (!DataFile::Read(file.path, bytes, error)) {
            // Passes the read error on through SDL_ttf, where callers look for it. The "%s" keeps
            // percent signs in the message from being taken as formatting.
            TTF_SetError("%s", error.c_str());
            return nullptr;
        }
    }
    // The stream does not copy the bytes, so the string in packedBytes must not change while a
    // face uses it. The 1 makes SDL_ttf free the stream, not the bytes.
    return TTF_OpenFontIndexRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, size, file.index);
}

void FontSet::Close()
{
    // Faces are closed before packedBytes is cleared, since they may still read from it, and
    // before TTF_Quit. Everything is reset afterwards, so a second call does nothing.
    for (auto* sizes : {&mainSizes, &fallbackSizes}) {
        for (Sized& s : *sizes) TTF_CloseFont(s.font);
        sizes->clear();
    }
    if (mainProbe) TTF_CloseFont(mainProbe);
    if (fallbackProbe) TTF_CloseFont(fallbackProbe);
    mainProbe = fallbackProbe = nullptr;
    mainFile.reset();
    fallbackFile.reset();
    packedBytes.clear();
    if (ttfStarted) TTF_Quit();
    ttfStarted = false;
}
