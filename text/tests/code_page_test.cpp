#include "text/code_page.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "text/unicode_text.h"

namespace lockvane {
namespace {

constexpr int kTablePages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};

struct EncodeCase {
    const char* label;
    int codePage;
    std::u16string text;
    std::string bytes;  // with '?' for each refused character
    char32_t refused;   // 0 when every character has its form
    bool windowsOnly;   // a code page the system converts to, not known elsewhere
};

// The same typed text gives these bytes, or this refusal, in the window,
// lkv.exe and lkv on Linux alike.
const EncodeCase kCases[] = {
    {"ascii", 1252, u"k9#Tz!", "k9#Tz!", 0, false},
    {"empty", 1252, u"", "", 0, false},
    {"latin1_in_1252", 1252, u"p\u00E4ssw\u00F6rd", "p\xE4ssw\xF6rd", 0, false},
    {"latin1_in_1251", 1251, u"p\u00E4ss", "p?ss", 0xE4, false},
    {"central_european_1250", 1250, u"\u0141\u00F3d\u017A!",
     "\xA3\xF3"
     "d\x9F!",
     0, false},
    {"cyrillic_1251", 1251, u"\u043F\u0430\u0440\u043E\u043B\u044C", "\xEF\xE0\xF0\xEE\xEB\xFC", 0,
     false},
    {"cyrillic_in_1252", 1252, u"\u043F\u0430\u0440\u043E\u043B\u044C", "??????", 0x43F, false},
    {"euro_1252", 1252, u"\u20ACuro\u2122", "\x80uro\x99", 0, false},
    {"euro_1251", 1251, u"\u20AC", "\x88", 0, false},
    {"euro_874", 874, u"\u20AC", "\x80", 0, false},
    // The five bytes that 1252 leaves free stand for the C1 controls.
    {"c1_control_1252", 1252, u"a\u0081\u008D\u008F\u0090\u009D", "a\x81\x8D\x8F\x90\x9D", 0,
     false},
    {"c1_control_taken_by_euro_1252", 1252, u"\u0080", "?", 0x80, false},
    {"c1_control_1251", 1251, u"\u0098", "\x98", 0, false},
    // Tag characters show nothing, so they would hide a difference.
    {"tag_1252", 1252, u"a\U000E0041b", "a?b", 0xE0041, false},
    {"tag_first_1250", 1250, u"\U000E0000", "?", 0xE0000, false},
    {"tag_last_1258", 1258, u"x\U000E007F", "x?", 0xE007F, false},
    {"tag_utf8", 65001, u"a\U000E0041", "a?", 0xE0041, true},
    {"tag_932", 932, u"\U000E0020", "?", 0xE0020, true},
    // Look-alikes that a best fit would give.
    {"minus_1252", 1252, u"1\u22122", "1?2", 0x2212, false},
    {"c_circumflex_1252", 1252, u"\u0108afe12", "?afe12", 0x108, false},
    {"c_circumflex_1250", 1250, u"\u0108apo", "?apo", 0x108, false},
    {"ae_1250", 1250, u"\u00E6sc", "?sc", 0xE6, false},
    {"full_width_1252", 1252, u"\uFF21\uFF0E", "??", 0xFF21, false},
    {"yen_1252", 1252, u"\u00A5", "\xA5", 0, false},
    {"yen_932", 932, u"\u00A5100", "?100", 0xA5, true},
    {"several_refused_1252", 1252, u"a\u0108b\u0109", "a?b?", 0x108, false},
    // Vietnamese: accents as combining marks, never folded into a letter.
    {"vietnamese_marks_1258", 1258, u"\u00E0\u0301\u01B0", "\xE0\xEC\xFD", 0, false},
    {"vietnamese_precomposed_1258", 1258, u"\u1EBF", "?", 0x1EBF, false},
    {"thai_874", 874, u"\u0E01", "\xA1", 0, false},
    {"thai_private_use_874", 874, u"\uF8C1", "\xDB", 0, false},
    {"greek_1253", 1253, u"\u03A9\uF8F9", "\xD9\xAA", 0, false},
    {"turkish_1254", 1254, u"\u011F\u0130", "\xF0\xDD", 0, false},
    {"hebrew_1255", 1255, u"\u05D0\u05BA", "\xE0\xCA", 0, false},
    {"arabic_1256", 1256, u"\u0628", "\xC8", 0, false},
    {"baltic_1257", 1257, u"\u0105", "\xE0", 0, false},
    {"cjk_1252", 1252, u"\u6587", "?", 0x6587, false},
    {"cjk_932", 932, u"\u6587\u30A2\uFF71\\", "\x95\xB6\x83\x41\xB1\\", 0, true},
    {"emoji_is_one_character_1252", 1252, u"pass\U0001F600rd", "pass?rd", 0x1F600, false},
    {"emoji_utf8", 65001, u"\U0001F600", "\xF0\x9F\x98\x80", 0, true},
    {"utf8", 65001, u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC", 0, true},
    {"lone_high_1252", 1252, u"ab\xD800", "ab?", 0xD800, false},
    {"lone_low_1250", 1250,
     u"\xDC00"
     u"a",
     "?a", 0xDC00, false},
    {"lone_high_utf8", 65001,
     u"\xDBFF"
     u"a",
     "?a", 0xDBFF, true},
    {"lone_high_932", 932, u"\xD800", "?", 0xD800, true},
    {"unknown_page", 9, u"ab", "??", u'a', false},
};

void PrintTo(const EncodeCase& c, std::ostream* out) { *out << c.label; }

class EncodeInCodePageTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeInCodePageTest, GivesTheExactBytesOrRefuses) {
    const EncodeCase& c = GetParam();
#ifdef _WIN32
    const bool known = c.codePage != 9;
#else
    const bool known = c.codePage != 9 && !c.windowsOnly;
#endif
    EXPECT_EQ(IsKnownCodePage(c.codePage), known);
    std::string bytes = "left over";
    char32_t refused = 1;
    const bool exact = EncodeInCodePage(c.text, c.codePage, bytes, refused);
    if (known) {
        EXPECT_EQ(exact, c.refused == 0);
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(bytes, c.bytes);
        // Typed as UTF-8, as lkv reads it, where the text is UTF-8 at all.
        const std::string utf8 = Utf16ToUtf8(c.text);
        if (IsValidUtf8(utf8)) {
            std::string fromUtf8 = "left over";
            char32_t refusedFromUtf8 = 1;
            EXPECT_EQ(EncodeInCodePage(utf8, c.codePage, fromUtf8, refusedFromUtf8), exact);
            EXPECT_EQ(refusedFromUtf8, c.refused);
            EXPECT_EQ(fromUtf8, c.bytes);
        }
    } else {
        // Not known here: its first character is refused, and every other.
        EXPECT_EQ(exact, c.text.empty());
        EXPECT_EQ(bytes.find_first_not_of(kRefusedCharacterByte), std::string::npos);
        std::size_t first = 0;
        EXPECT_EQ(refused, c.text.empty() ? 0 : NextCodePoint(c.text, first));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EncodeInCodePageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EncodeCase>& row) {
                             return std::string(row.param.label);
                         });

TEST(EncodeInCodePage, AsciiIsItselfInEveryTablePage) {
    std::u16string ascii;
    std::string expected;
    for (char16_t unit = 1; unit < 0x80; ++unit) {
        ascii += unit;
        expected += static_cast<char>(unit);
    }
    for (int page : kTablePages) {
        std::string bytes;
        char32_t refused = 0;
        EXPECT_TRUE(EncodeInCodePage(ascii, page, bytes, refused)) << page;
        EXPECT_EQ(bytes, expected) << page;
    }
}

TEST(EncodeInCodePage, EveryByteOfATablePageStandsForOneCharacter) {
    for (int page : kTablePages) {
        std::string seen(256, '\0');
        for (char32_t unit = 0; unit < 0x10000; ++unit) {
            std::string bytes;
            char32_t refused = 0;
            if (!EncodeInCodePage(std::u16string(1, static_cast<char16_t>(unit)), page, bytes,
                                  refused)) {
                continue;
            }
            ASSERT_EQ(bytes.size(), 1u) << page << " U+" << std::hex << unit;
            const auto byte = static_cast<unsigned char>(bytes[0]);
            EXPECT_EQ(seen[byte], '\0') << page << " byte " << std::hex << int{byte};
            seen[byte] = 1;
        }
        EXPECT_EQ(seen, std::string(256, '\1')) << page;
    }
}

TEST(EncodeInCodePage, Utf8TextGivesTheSameBytes) {
    std::string bytes;
    char32_t refused = 1;
    EXPECT_TRUE(EncodeInCodePage(std::string("p\xC3\xA4ss\xE2\x82\xAC"), 1252, bytes, refused));
    EXPECT_EQ(bytes, "p\xE4ss\x80");
    EXPECT_EQ(refused, 0u);
    EXPECT_FALSE(EncodeInCodePage(std::string("a\xF3\xA0\x81\x81"), 1252, bytes, refused));
    EXPECT_EQ(bytes, "a?");
    EXPECT_EQ(refused, 0xE0041u);
}

TEST(EncodeInCodePage, BytesThatAreNotUtf8AreRefusedAndGiveNothing) {
    // A stray byte, and the WTF-8 form of a lone surrogate, which is a name's
    // and never a password's.
    for (const std::string& text : {std::string("ab\xFF"), std::string("a\xED\xA0\x80")}) {
        std::string bytes = "left over";
        char32_t refused = 0;
        EXPECT_FALSE(EncodeInCodePage(text, 1252, bytes, refused));
        EXPECT_EQ(refused, 0xFFFDu);
        EXPECT_EQ(bytes, "");
    }
}

TEST(CodePointName, IsUPlusAtLeastFourHexDigits) {
    EXPECT_EQ(CodePointName(0x41), "U+0041");
    EXPECT_EQ(CodePointName(0), "U+0000");
    EXPECT_EQ(CodePointName(0xD800), "U+D800");
    EXPECT_EQ(CodePointName(0xE0041), "U+E0041");
    EXPECT_EQ(CodePointName(0x10FFFF), "U+10FFFF");
}

#ifdef _WIN32
// The system's own conversion held to the same rule: no default character
// and no best fit, and the bytes turn back into the unit and nothing else.
bool SystemRoundTrip(int page, char16_t unit, std::string& bytes) {
    const wchar_t wide = static_cast<wchar_t>(unit);
    char form[8];
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(static_cast<UINT>(page), WC_NO_BEST_FIT_CHARS, &wide, 1,
                                           form, sizeof form, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return false;
    wchar_t back[4];
    const int units = MultiByteToWideChar(static_cast<UINT>(page), 0, form, length, back, 4);
    if (units != 1 || back[0] != wide) return false;
    bytes.assign(form, static_cast<std::size_t>(length));
    return true;
}

// Every BMP code unit, through the tables and through the system: the same
// bytes or the same refusal, so that the tables are the system's.
TEST(EncodeInCodePage, TablesAreTheSystemsConversion) {
    for (int page : kTablePages) {
        int differences = 0;
        for (char32_t unit = 0; unit < 0x10000; ++unit) {
            const auto u = static_cast<char16_t>(unit);
            std::string system;
            const bool systemTakes = SystemRoundTrip(page, u, system);
            std::string bytes;
            char32_t refused = 0;
            const bool taken = EncodeInCodePage(std::u16string(1, u), page, bytes, refused);
            if (taken != systemTakes || (taken && bytes != system)) {
                if (++differences <= 5) {
                    ADD_FAILURE() << page << " U+" << std::hex << unit << ": table "
                                  << (taken ? "takes" : "refuses") << ", system "
                                  << (systemTakes ? "takes" : "refuses");
                }
            }
        }
        EXPECT_EQ(differences, 0) << page;
    }
}

// A byte Python's tables leave undefined reads, in the system, as the
// character the tables give it.
TEST(EncodeInCodePage, UndefinedBytesAreTheSystemsCharacters) {
    const struct {
        int page;
        unsigned char byte;
        wchar_t character;
    } cases[] = {{1252, 0x81, 0x81},  {1252, 0x9D, 0x9D},   {1250, 0x98, 0x98},  {1251, 0x98, 0x98},
                 {874, 0xDB, 0xF8C1}, {1255, 0xCA, 0x05BA}, {1257, 0xA1, 0xF8FC}};
    for (const auto& c : cases) {
        const char byte = static_cast<char>(c.byte);
        wchar_t read = 0;
        EXPECT_EQ(MultiByteToWideChar(static_cast<UINT>(c.page), 0, &byte, 1, &read, 1), 1);
        EXPECT_EQ(read, c.character) << c.page << " " << std::hex << int{c.byte};
    }
}
#endif

}  // namespace
}  // namespace lockvane
