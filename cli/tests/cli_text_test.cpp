/*
 * Checks the text lkv shows: quoted names, lines about failed steps, usage errors stripped of
 * passwords, and the warning for a password that leaves some bytes unchanged. Names and usage
 * errors are tables with one test a row. The functions are called directly and their returned
 * strings compared, so no terminal is needed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/lkv_options.h"
#include "cli/lkv_password.h"
#include "cli/terminal_prompt.h"
#include "testing/case_names.h"

namespace lockvane::cli {
namespace {

// In `path`, a literal is split where a hexadecimal escape comes before the letter b: unsplit,
// "\xA6b" would be read as one escape with three digits.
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
    // The error number 2 does not reach the line; the reason comes only from FactLine's second
    // argument.
    const FileFact openInput{FileStep::kOpenInput, "a\"b", "a\"b.lkv", 2};
    EXPECT_EQ(FactLine(openInput, "No such file"), "\"a\\\"b\": cannot open for reading: No such file");
    // An empty reason must leave no colon at the end, even though this fact carries an error
    // number.
    const FileFact place{FileStep::kPlace, "a", "a.lkv", 32};
    EXPECT_EQ(FactLine(place, ""), "\"a.lkv\": cannot put the finished file in place");
    const FileFact changed{FileStep::kSourceChanged, "log", "log.lkv", kNoSystemError};
    EXPECT_EQ(FactLine(changed, ""),
              "\"log\": changed during the run; kept, and its output holds what was read");
}

// Guards against a step missing from kStepWords, which would fall back to "failed". Steps may
// share their words, as kAttachStreams and kTransform do. The list is written by hand, so a new
// FileStep is covered only once it is added here.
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

// `args` is the command line, program name first, from which the secrets are found; `message` is
// the error text they are replaced in.
struct SecretCase {
    const char* label;
    std::vector<std::string> args;
    const char* message;
    const char* shown;
};

// What a usage error may repeat of the command line: never what may be a
// password, whichever way it was typed; a plain value of lkv's own, yes.
const SecretCase kSecrets[] = {
    {"after_equals", {"lkv", "--password=hunter2"}, "not expected: --password=hunter2",
     "not expected: --password=(value not shown)"},
    {"after_a_password_option", {"lkv", "--passphrase", "hunter2"}, "bad hunter2 here",
     "bad (value not shown) here"},
    {"of_a_flag", {"lkv", "--quiet=hunter2"}, "Could not convert: --quiet = hunter2",
     "Could not convert: --quiet = (value not shown)"},
    {"code_page_shown", {"lkv", "--code-page=abc"}, "--code-page: Value abc not in range",
     "--code-page: Value abc not in range"},
    {"file_not_a_secret", {"lkv", "hunter2"}, "hunter2", "hunter2"},
};

class UsageMessages : public ::testing::TestWithParam<SecretCase> {};

TEST_P(UsageMessages, NeverRepeatAPassword) {
    EXPECT_EQ(WithoutSecrets(GetParam().message, GetParam().args), GetParam().shown);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Secrets, UsageMessages, ::testing::ValuesIn(kSecrets),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(ZeroKeyWarnings, SayHowManyBytesOfHowManyStayPlain) {
    EXPECT_EQ(ZeroKeyWarning(0, 8), "");
    // rfind with position 0 can match only at the start, so a result of 0 means the warning begins
    // with this text; what follows is left open. The counts 1 and 2 cover the singular and plural
    // wording.
    EXPECT_EQ(ZeroKeyWarning(1, 7).rfind("warning: with this password, 1 of every 7 bytes of the "
                                         "output is the plain byte, unchanged",
                                         0),
              0u);
    EXPECT_EQ(ZeroKeyWarning(2, 6).rfind("warning: with this password, 2 of every 6 bytes of the "
                                         "output are the plain bytes, unchanged",
                                         0),
              0u);
}

}  // namespace
}  // namespace lockvane::cli
