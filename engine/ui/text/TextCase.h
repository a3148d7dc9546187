#pragma once
// Upper-casing of game text by a culture's rules, for labels shown in capitals.

#include <string>
#include <string_view>

class TextCase {
public:
    // cultureCode is a language code such as "en", "ru", "uk", "zh" or "zh-Hans". Latin (with Latin-1
    // and Latin Extended-A accents), Cyrillic and full-width Latin letters are mapped one code point
    // to one; everything else, Chinese included, is left as it is. Invalid bytes become U+FFFD.
    static std::string ToUpper(std::string_view utf8, std::string_view cultureCode);
    static char32_t ToUpper(char32_t cp, std::string_view cultureCode);  // one code point
};
