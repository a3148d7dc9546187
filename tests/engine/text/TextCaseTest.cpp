/*
 * Checks the upper-casing of UTF-8 text with tables of input and expected output, first for
 * several scripts and cultures and then for malformed bytes, where the result must be valid UTF-8
 * again.
 */
#include "engine/ui/text/TextCase.h"
#include "engine/ui/text/Utf8.h"

#include <gtest/gtest.h>

TEST(TextCase, UpperCasesEachLanguageOfTheGame)
{
    struct Case {
        const char* culture;
        const char* text;
        const char* upper;
    };
    // Latin Extended-A pairs its letters in two ways: Ŝ is U+015C with ŝ right after it, the
    // capital on the even code, while Ł is U+0141 with ł after it, the capital on the odd one.
    const Case cases[] = {
        {"en", "Mushroom forest, level 2!", "MUSHROOM FOREST, LEVEL 2!"},
        {"en", "café crème à la façon", "CAFÉ CRÈME À LA FAÇON"},
        {"en", "ÿ þ ø ß µ ÷", "Ÿ Þ Ø ß µ ÷"},      // ß and µ have no one-letter capital
        {"en", "łódź żółć ŝ ĳ", "ŁÓDŹ ŻÓŁĆ Ŝ Ĳ"},  // Latin Extended-A, both pairings
        {"ru", "Съешь ещё этих мягких французских булок", "СЪЕШЬ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК"},
        {"uk", "ґанок, їжак, єнот, і ще", "ҐАНОК, ЇЖАК, ЄНОТ, І ЩЕ"},
        {"uk", "Гриби й ягоди", "ГРИБИ Й ЯГОДИ"},
        {"ru", "ўѕјљњћџ ѣ ӏ ӂ", "ЎЅЈЉЊЋЏ Ѣ Ӏ Ӂ"},
        {"zh", "蘑菇森林：第２关", "蘑菇森林：第２关"},
        {"zh-Hans", "蘑菇 ｍｕｓｈｒｏｏｍ abc", "蘑菇 ＭＵＳＨＲＯＯＭ ABC"},
        {"en", "", ""},
        {"en", "i ı", "I I"},
        {"tr", "i ı", "İ I"},  // the one rule that differs by culture
    };
    for (const Case& c : cases) EXPECT_EQ(TextCase::ToUpper(c.text, c.culture), c.upper) << c.culture << ": " << c.text;
}

TEST(TextCase, InvalidBytesBecomeReplacementCharacters)
{
    struct Case {
        std::string text;
        std::string upper;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // Each undecodable byte gives its own U+FFFD, so the three bytes of a surrogate give three.
    // Some literals are split because a hex escape would take a following a or b as another digit.
    const Case cases[] = {
        {"a\xFF"
         "b",
         "A" + fffd + "B"},  // a byte no sequence starts with
        {"\xD0", fffd},      // truncated at the end
        {"\xD0"
         "a",
         fffd + "A"},                                     // a lead byte without its continuation
        {"\xC0\xAF", fffd + fffd},                        // overlong '/'
        {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // beyond U+10FFFF
        {"\x80\x80я", fffd + fffd + "Я"},                 // stray continuations
    };
    for (const Case& c : cases) {
        std::string upper = TextCase::ToUpper(c.text, "ru");
        EXPECT_EQ(upper, c.upper);
        EXPECT_TRUE(Utf8::IsValid(upper));
        EXPECT_FALSE(Utf8::IsValid(c.text));
    }
    // The length is passed because the constructor would otherwise stop at the NUL, which has to
    // come through unchanged.
    EXPECT_EQ(TextCase::ToUpper(std::string("a\0b", 3), "en"), std::string("A\0B", 3));
    EXPECT_TRUE(Utf8::IsValid("ok " + fffd + " 蘑菇 😀"));
}
