#include <gtest/gtest.h>

#include <string>

#include "cli/console.h"
#include "cli/terminal_prompt.h"
#include "testing/case_names.h"

namespace lockvane::cli {
namespace {

struct LineCase {
    const char* label;
    std::string text;
    std::string line;
};

const LineCase kLines[] = {
    {"plain", "Could not open \"a.txt\" for input.", "Could not open \"a.txt\" for input."},
    {"trailing_line_end", "Invalid password.\n", "Invalid password."},
    {"line_end_in_text", "unchanged.\nPlease choose", "unchanged. Please choose"},
    {"line_end_in_name", "Could not open \"a\nb\" for input.",
     "Could not open \"a\\nb\" for input."},
    {"control_in_name", "Could not open \"a\x01\tb\" for input.",
     "Could not open \"a\\x01\\tb\" for input."},
    {"quote_in_name", "Overwrite file \"a\"\nb\"?", "Overwrite file \"a\"\\nb\"?"},
    {"utf8_name", "Could not open \"caf\xC3\xA9\" for input.",
     "Could not open \"caf\xC3\xA9\" for input."},
    {"raw_byte_name", "Could not open \"caf\xE9\" for input.",
     "Could not open \"caf\xE9\" for input."},
};

class MessageLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(MessageLines, BecomeOneLine) { EXPECT_EQ(OneLine(GetParam().text), GetParam().line); }

INSTANTIATE_TEST_SUITE_P(Texts, MessageLines, ::testing::ValuesIn(kLines), CaseName<LineCase>);

struct CodePageCase {
    const char* label;
    int codePage;
    std::string utf8;
    bool converted;
    std::string bytes;
};

// The window's bytes for the same text typed under each code page.
const CodePageCase kCodePages[] = {
    {"ascii", 1252, "secret", true, "secret"},
    {"western", 1252, "p\xC3\xA4ssw\xC3\xB6rd", true, "p\xE4ssw\xF6rd"},
    {"euro_sign", 1252,
     "\xE2\x82\xAC"
     "uro",
     true, "\x80uro"},
    {"central_european", 1250,
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA!",
     true,
     "\xA3\xF3"
     "d\x9F!"},
    {"cyrillic", 1251, "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", true,
     "\xEF\xE0\xF0\xEE\xEB\xFC"},
    {"cyrillic_in_western", 1252, "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", false, ""},
    // Best fit would make this "Capo", a different key.
    {"no_look_alike", 1252,
     "\xC4\x88"
     "apo",
     false, ""},
    {"no_look_alike_for_ae", 1250, "\xC3\xA6sc", false, ""},
    {"empty", 1252, "", true, ""},
};

class PasswordCodePages : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(PasswordCodePages, GiveTheWindowsBytesOrRefuse) {
    const CodePageCase& c = GetParam();
    ASSERT_TRUE(CodePageKnown(c.codePage));
    std::string bytes = "left over";
    EXPECT_EQ(ToCodePage(c.utf8, c.codePage, bytes), c.converted);
    EXPECT_EQ(bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Passwords, PasswordCodePages, ::testing::ValuesIn(kCodePages),
                         CaseName<CodePageCase>);

TEST(PasswordCodePages, AnUnknownOneIsSaidToBe) { EXPECT_FALSE(CodePageKnown(9)); }

}  // namespace
}  // namespace lockvane::cli
