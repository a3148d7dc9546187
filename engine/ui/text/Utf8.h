#pragma once
// UTF-8 decoding and encoding that never fails: a byte that starts no valid sequence reads as U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>

struct Utf8 {
    static constexpr char32_t replacement = 0xFFFD;

    static char32_t Next(std::string_view s, std::size_t& pos);  // code point at pos; pos moves past it
    static std::u32string Decode(std::string_view s);            // invalid bytes become U+FFFD, one each
    static void Append(std::string& out, char32_t cp);           // encodes; non-characters become U+FFFD
    static std::string Encode(std::u32string_view cps);
    static bool IsValid(std::string_view s);  // well-formed, no overlongs or surrogates
};
