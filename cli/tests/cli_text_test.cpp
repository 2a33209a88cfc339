#include <gtest/gtest.h>

#include <string>

#include "cli/terminal_prompt.h"
#include "testing/case_names.h"

namespace lockvane::cli {
namespace {

struct NameCase {
    const char* label;
    const char* path;
    const char* shown;
};

// However a name is made, it shows as one quoted piece of one line that
// reads in order.
const NameCase kNames[] = {
    {"plain", "a.txt", "\"a.txt\""},
    {"line_end", "a\nb", "\"a\\nb\""},
    {"controls", "a\x01\tb\x7F", "\"a\\x01\\tb\\x7F\""},
    {"quote", "a\"b", "\"a\\\"b\""},
    {"utf8", "caf\xC3\xA9", "\"caf\xC3\xA9\""},
    {"raw_byte", "caf\xE9", "\"caf\\xE9\""},
    {"right_to_left_override", "evil\xE2\x80\xAEtxt.exe", "\"evil\\u202Etxt.exe\""},
    {"isolate", "a\xE2\x81\xA6" "b", "\"a\\u2066b\""},
    {"c1_control", "a\xC2\x9B" "b", "\"a\\x9Bb\""},
    {"lone_surrogate_bytes", "a\xED\xA0\x80" "b", "\"a\\xED\\xA0\\x80b\""},
};

class ShownNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ShownNames, AreOneQuotedPieceOfOneLine) {
    EXPECT_EQ(ShownName(GetParam().path), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Names, ShownNames, ::testing::ValuesIn(kNames), CaseName<NameCase>);

TEST(FactLines, NameTheFileTheStepConcernsAndTheSystemsReason) {
    const FileFact openInput{FileStep::kOpenInput, "a\"b", "a\"b.lkv", 2};
    EXPECT_EQ(FactLine(openInput, "No such file"), "\"a\\\"b\": cannot open for reading: No such file");
    const FileFact place{FileStep::kPlace, "a", "a.lkv", 32};
    EXPECT_EQ(FactLine(place, ""), "\"a.lkv\": cannot put the finished file in place");
    const FileFact changed{FileStep::kSourceChanged, "log", "log.lkv", kNoSystemError};
    EXPECT_EQ(FactLine(changed, ""),
              "\"log\": changed during the run; kept, and its output holds what was read");
}

TEST(FactLines, EveryStepHasWordsOfItsOwn) {
    const FileStep steps[] = {
        FileStep::kOpenInput,  FileStep::kSourceIsLink,         FileStep::kOutputLeadsToSource,
        FileStep::kOpenOutput, FileStep::kOutputWrittenThisRun, FileStep::kAttachStreams,
        FileStep::kTransform,  FileStep::kRead,                 FileStep::kWrite,
        FileStep::kPlace,      FileStep::kSourceChanged,        FileStep::kDelete,
    };
    for (const FileStep step : steps) {
        const std::string line = FactLine(FileFact{step, "in", "out", kNoSystemError}, "");
        EXPECT_NE(line, "\"in\": failed") << static_cast<int>(step);
    }
}

}  // namespace
}  // namespace lockvane::cli
