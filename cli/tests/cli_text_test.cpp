#include <gtest/gtest.h>

#include <string>

#include "cli/terminal_prompt.h"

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

INSTANTIATE_TEST_SUITE_P(Texts, MessageLines, ::testing::ValuesIn(kLines),
                         [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace lockvane::cli
