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

struct LoneCase {
    const char* label;
    std::u16string utf16;
    std::string wtf8;
};

// A lone half of a pair, which a Windows name may hold, keeps its own three
// bytes, and those bytes give the unit back.
const LoneCase kLoneSurrogates[] = {
    {"high_inside",
     u"a\xD800"
     u"b",
     "a\xED\xA0\x80"
     "b"},
    {"low_inside",
     u"a\xDC00"
     u"b",
     "a\xED\xB0\x80"
     "b"},
    {"high_at_start", u"\xDBFFz", "\xED\xAF\xBFz"},
    {"low_at_end", u"z\xDFFF", "z\xED\xBF\xBF"},
    {"high_at_end", u"z\xD800", "z\xED\xA0\x80"},
    {"only_a_low", u"\xDC00", "\xED\xB0\x80"},
    {"low_before_high", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
    {"two_highs", u"\xD800\xD800", "\xED\xA0\x80\xED\xA0\x80"},
    {"beside_a_pair", u"\xD800\U0001F512", "\xED\xA0\x80\xF0\x9F\x94\x92"},
};

class LoneSurrogates : public ::testing::TestWithParam<LoneCase> {};

TEST_P(LoneSurrogates, KeepTheirOwnBytesBothWays) {
    const LoneCase& c = GetParam();
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.wtf8);
    EXPECT_EQ(Utf8ToUtf16(c.wtf8), c.utf16);
    // Not UTF-8: no password may hold one.
    EXPECT_FALSE(IsValidUtf8(c.wtf8));
}

INSTANTIATE_TEST_SUITE_P(Table, LoneSurrogates, ::testing::ValuesIn(kLoneSurrogates),
                         [](const ::testing::TestParamInfo<LoneCase>& name) {
                             return std::string(name.param.label);
                         });

TEST(UnicodeText, ALoneSurrogateAndTheReplacementCharacterAreTwoNames) {
    const std::string lone = Utf16ToUtf8(
        u"a\xD800"
        u"b");
    const std::string replaced = Utf16ToUtf8(u"a\uFFFDb");
    EXPECT_NE(lone, replaced);
    EXPECT_EQ(Utf8ToUtf16(replaced), u"a\uFFFDb");
    EXPECT_TRUE(IsValidUtf8(replaced));
}

// Never written so, but read as the pair the two halves make, which is then
// written in its one four-byte form.
TEST(UnicodeText, APairWrittenAsTwoSurrogateFormsIsReadAsThePair) {
    const std::string halves = "\xED\xA0\x80\xED\xB0\x80";
    EXPECT_EQ(Utf8ToUtf16(halves), u"\U00010000");
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(halves)), "\xF0\x90\x80\x80");
    EXPECT_FALSE(IsValidUtf8(halves));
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
        {"\xED\xA0", u"\uFFFD\uFFFD"},                      // a surrogate cut short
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
