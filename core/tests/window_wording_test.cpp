// Every text the run gives the window, against the exact wording the window
// has always shown, in one table; and names that no sentence may garble.
#include <gtest/gtest.h>

#include <string>

#include "core/batch_run.h"

namespace lockvane {
namespace {

struct WordingCase {
    const char* name;
    FileStep step;
    const char* text;
};

const char kInput[] = "C:\\docs\\a.txt";
const char kOutput[] = "C:\\docs\\a.txt.lkv";

const WordingCase kWordings[] = {
    {"OpenInput", FileStep::kOpenInput, "Could not open \"C:\\docs\\a.txt\" for input."},
    {"SourceIsLink", FileStep::kSourceIsLink, "Could not open \"C:\\docs\\a.txt\" for input."},
    {"OutputLeadsToSource", FileStep::kOutputLeadsToSource,
     "Could not open \"C:\\docs\\a.txt\" for input."},
    {"OpenOutput", FileStep::kOpenOutput, "Could not open \"C:\\docs\\a.txt.lkv\" for output."},
    {"OutputWrittenThisRun", FileStep::kOutputWrittenThisRun,
     "Could not open \"C:\\docs\\a.txt.lkv\" for output."},
    {"AttachStreams", FileStep::kAttachStreams, "Unable to access file streams."},
    {"Transform", FileStep::kTransform, "Unable to process \"C:\\docs\\a.txt\"."},
    {"Read", FileStep::kRead, "Could not read \"C:\\docs\\a.txt\" completely."},
    {"Write", FileStep::kWrite, "Could not write \"C:\\docs\\a.txt.lkv\" completely."},
    {"Place", FileStep::kPlace, "Could not write \"C:\\docs\\a.txt.lkv\" completely."},
    {"SourceChanged", FileStep::kSourceChanged, "Could not delete \"C:\\docs\\a.txt\"."},
    {"Delete", FileStep::kDelete, "Could not delete \"C:\\docs\\a.txt\"."},
};

class WindowWording : public ::testing::TestWithParam<WordingCase> {};

TEST_P(WindowWording, IsTheWindowsOwnText) {
    const FileFact fact{GetParam().step, kInput, kOutput, 5};
    EXPECT_EQ(MessageFor(fact), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Steps, WindowWording, ::testing::ValuesIn(kWordings),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(WindowWording, TheQuestionAndThePasswordRefusals) {
    EXPECT_EQ(OverwriteQuestion(kOutput), "Overwrite file \"C:\\docs\\a.txt.lkv\"?");
    EXPECT_EQ(MessageFor(PasswordVerdict::kEmpty), "Invalid password.\n");
    EXPECT_EQ(MessageFor(PasswordVerdict::kZeroKey),
              "The password reads the same backwards, so it would leave the files "
              "unchanged.\nPlease choose another password.");
    EXPECT_EQ(MessageFor(PasswordVerdict::kAccepted), "");
    EXPECT_STREQ(kErrorCaption, "Error");
    EXPECT_STREQ(kWarningCaption, "Warning");
}

// The name stands between the quotes byte for byte: a quote, a line end or
// a lone surrogate (kept as its own three bytes) is neither lost nor read as
// the end of the name.
TEST(WindowWording, NamesGoThroughAsTheyAre) {
    const std::string names[] = {"a\"b.txt", "two\nlines", "a\xED\xA0\x80" "b"};
    for (const std::string& name : names) {
        const FileFact fact{FileStep::kOpenInput, name, name + ".lkv", 2};
        EXPECT_EQ(MessageFor(fact), "Could not open \"" + name + "\" for input.");
        EXPECT_EQ(OverwriteQuestion(name + ".lkv"), "Overwrite file \"" + name + ".lkv\"?");
    }
}

}  // namespace
}  // namespace lockvane
