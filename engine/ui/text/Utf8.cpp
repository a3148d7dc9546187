/*
 * Converts between UTF-8 bytes and code points, keeping no state between calls. Next holds all the
 * decoding checks; Decode and IsValid walk a string by calling it until pos reaches the end.
 * Append holds the encoding, and Encode calls it for each code point.
 */
#include "engine/ui/text/Utf8.h"

// Needs pos < s.size(), since the lead byte is read unchecked. Every path moves pos on, so loops
// over it end.
char32_t Utf8::Next(std::string_view s, std::size_t& pos)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t least = 0;
    // C0 and C1 could start only overlong forms, so they keep length 0, as stray continuation
    // bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        least = 0x10000;
    }
    if (length == 0 || pos + length > s.size()) {
        ++pos;
        return replacement;
    }
    for (int i = 1; i < length; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            // Skips the lead alone, so what follows is read afresh: E2 41 42 gives U+FFFD, 'A',
            // 'B'.
            ++pos;
            return replacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // E0 80 80 passes the checks above but yields 0, under its least of 0x800.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return replacement;
    }
    pos += length;
    return cp;
}

std::u32string Utf8::Decode(std::string_view s)
{
    std::u32string out;
    // Each code point uses at least one byte, so this is enough room.
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) out.push_back(Next(s, pos));
    return out;
}

void Utf8::Append(std::string& out, char32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = replacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf8::Encode(std::u32string_view cps)
{
    std::string out;
    out.reserve(cps.size());
    for (char32_t cp : cps) Append(out, cp);
    return out;
}

bool Utf8::IsValid(std::string_view s)
{
    for (std::size_t pos = 0; pos < s.size();) {
        std::size_t before = pos;
        if (Next(s, pos) == replacement && pos - before == 1) return false;  // an encoded U+FFFD takes 3 bytes
    }
    return true;
}
