#include "engine/ui/text/TextCase.h"

#include "engine/ui/text/Utf8.h"

#include <cctype>

namespace {
// Turkish and Azeri upper-case i to İ. English, Russian, Ukrainian and Chinese share the default
// rules, so this is the only culture rule there is; it is where the next one would go.
bool DottedCapitalI(std::string_view culture)
{
    auto is = [&](std::string_view lang) {
        return culture.size() >= 2 && std::tolower(static_cast<unsigned char>(culture[0])) == lang[0] &&
               std::tolower(static_cast<unsigned char>(culture[1])) == lang[1] &&
               (culture.size() == 2 || culture[2] == '-' || culture[2] == '_');
    };
    return is("tr") || is("az");
}

// Blocks where capitals and small letters alternate: capital at the even (or odd) code point.
bool PairedLower(char32_t cp, char32_t first, char32_t last, bool capitalEven)
{
    return cp >= first && cp <= last && ((cp % 2 == 1) == capitalEven);
}

char32_t DefaultUpper(char32_t cp)
{
    if (cp >= 'a' && cp <= 'z') return cp - 0x20;
    if (cp < 0x80) return cp;
    // Latin-1: à..þ except ÷; ÿ goes to Ÿ. ß and µ have no single capital and stay.
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
    if (cp == 0xFF) return 0x178;
    // Latin Extended-A.
    if (cp == 0x131) return 'I';
    if (cp == 0x17F) return 'S';
    if (PairedLower(cp, 0x100, 0x12F, true) || PairedLower(cp, 0x132, 0x137, true) ||
        PairedLower(cp, 0x14A, 0x177, true))
        return cp - 1;
    if (PairedLower(cp, 0x139, 0x148, false) || PairedLower(cp, 0x179, 0x17E, false)) return cp - 1;
    // Cyrillic: а..я, then ѐ..џ (ё і ї є ў ...), then the paired extensions (ґ ғ қ ң ү ...).
    if (cp >= 0x430 && cp <= 0x44F) return cp - 0x20;
    if (cp >= 0x450 && cp <= 0x45F) return cp - 0x50;
    if (PairedLower(cp, 0x460, 0x481, true) || PairedLower(cp, 0x48A, 0x4BF, true) ||
        PairedLower(cp, 0x4D0, 0x52F, true))
        return cp - 1;
    if (PairedLower(cp, 0x4C1, 0x4CE, false)) return cp - 1;
    if (cp == 0x4CF) return 0x4C0;
    // Full-width Latin, as it turns up in Chinese text.
    if (cp >= 0xFF41 && cp <= 0xFF5A) return cp - 0x20;
    return cp;
}
}  // namespace

char32_t TextCase::ToUpper(char32_t cp, std::string_view cultureCode)
{
    if (cp == 'i' && DottedCapitalI(cultureCode)) return 0x130;
    return DefaultUpper(cp);
}

std::string TextCase::ToUpper(std::string_view utf8, std::string_view cultureCode)
{
    bool dotted = DottedCapitalI(cultureCode);
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        char32_t cp = Utf8::Next(utf8, pos);
        Utf8::Append(out, cp == 'i' && dotted ? 0x130 : DefaultUpper(cp));
    }
    return out;
}
