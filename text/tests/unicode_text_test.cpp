#include "text/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/case_names.h"

namespace lockvane {
namespace {

struct NameCase {
    const char* label;
    std::string utf8;
    std::u16string utf16;
};

// Each name both ways: what one side holds the other gives back unchanged.
const NameCase kNames[] = {
    {"ascii", "C:\\t\\a.txt", u"C:\\t\\a.txt"},
    {"latin1", "caf\xC3\xA9.txt", u"caf\u00E9.txt"},
    {"outside_1252",
     "\xC4\x88"
     "afe.txt",
     u"\u0108afe.txt"},
    {"cyrillic", "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82", u"\u043E\u0442\u0447\u0451\u0442"},
    {"cjk", "\xE6\x96\x87\xE6\x9B\xB8", u"\u6587\u66F8"},
    {"emoji_pair", "\xF0\x9F\x94\x92.txt", u"\U0001F512.txt"},
    {"combining_mark", "e\xCC\x81.txt", u"e\u0301.txt"},
    {"full_width_traversal", "\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCx", u"\uFF0E\uFF0E\uFF3Cx"},
    {"empty", "", u""},
};

class UnicodeNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(UnicodeNames, ConvertBothWaysUnchanged) {
    const NameCase& c = GetParam();
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_TRUE(IsValidUtf8(c.utf8));
}

INSTANTIATE_TEST_SUITE_P(Table, UnicodeNames, ::testing::ValuesIn(kNames), CaseName<NameCase>);

TEST(UnicodeText, LoneSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800') + u"a"),
              "\xEF\xBF\xBD"
              "a");
    EXPECT_EQ(Utf16ToUtf8(u"a" + std::u16string(1, u'\xDC00')), "a\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDBFF')), "\xEF\xBF\xBD");
}

TEST(UnicodeText, InvalidUtf8BecomesReplacementCharactersAndIsReported) {
    const struct {
        std::string bytes;
        std::u16string expected;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},                                // cut short at the end
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xE6\x96"
         "x",
         u"\uFFFD\uFFFDx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected);
        EXPECT_FALSE(IsValidUtf8(c.bytes));
    }
}

}  // namespace
}  // namespace lockvane
