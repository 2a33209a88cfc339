/*
 * Checks how an output path is derived from an input path: a trailing ".lkv" is removed, and any
 * other path gains one. A single table feeds two parameterized tests, one for the forward result
 * and one for the way back, while StripSuffix is also tried on its own.
 */
#include "core/output_naming.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/case_names.h"

namespace lockvane {
namespace {

struct NamingCase {
    const char* name;
    std::string input;
    std::string output;
};

// The match is exact and only at the very end, dot included: "alkv" gains the suffix, while ".lkv"
// alone becomes an empty path.
const NamingCase kNamingCases[] = {
    {"PlainFileGainsTheSuffix", "C:\\docs\\a.txt", "C:\\docs\\a.txt.lkv"},
    {"EncryptedFileLosesIt", "C:\\docs\\a.txt.lkv", "C:\\docs\\a.txt"},
    {"SuffixTwiceLosesOnlyOne", "C:\\docs\\a.lkv.lkv", "C:\\docs\\a.lkv"},
    {"CapitalSuffixIsNotTheSuffix", "C:\\docs\\a.LKV", "C:\\docs\\a.LKV.lkv"},
    {"PartlyCapitalSuffixIsNotTheSuffix", "C:\\docs\\a.Lkv", "C:\\docs\\a.Lkv.lkv"},
    {"SuffixInAFolderName", "C:\\x.lkv\\a.txt", "C:\\x.lkv\\a.txt.lkv"},
    {"SuffixInTheMiddleOfAName", "C:\\docs\\a.lkv.txt", "C:\\docs\\a.lkv.txt.lkv"},
    {"SuffixWithoutItsDot", "C:\\docs\\alkv", "C:\\docs\\alkv.lkv"},
    {"EmptyPath", "", ".lkv"},
    {"ShorterThanTheSuffix", "lkv", "lkv.lkv"},
    {"JustTheSuffix", ".lkv", ""},
    {"FileNamedOnlyTheSuffix", "C:\\docs\\.lkv", "C:\\docs\\"},
    {"DoubleByteCharacters", "C:\\\x93\xfa\x96\x7b.lkv", "C:\\\x93\xfa\x96\x7b"},
    {"ForwardSlashes", "/home/u/a.lkv", "/home/u/a"},
};

class Naming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(Naming, MakeOutputPath) {
    const std::string input = GetParam().input;
    EXPECT_EQ(MakeOutputPath(input), GetParam().output);
    // The call must leave its argument as it was.
    EXPECT_EQ(input, GetParam().input);
}

TEST_P(Naming, EncryptedNameComesBackToTheFirstName) {
    const std::string& input = GetParam().input;
    const std::string output = MakeOutputPath(input);
    // Only a path that grew gained the suffix. One that lost it need not come back: "a.lkv.lkv"
    // gives "a.lkv", which would next give "a".
    if (output.size() > input.size()) {
        EXPECT_EQ(MakeOutputPath(output), input);
        EXPECT_EQ(StripSuffix(output), input);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, Naming, ::testing::ValuesIn(kNamingCases), CaseName<NamingCase>);

TEST(StripSuffix, LeavesAPathWithoutTheSuffixAsItIs) {
    EXPECT_EQ(StripSuffix("C:\\docs\\a.LKV"), "C:\\docs\\a.LKV");
    // Input shorter than the suffix must come back whole.
    EXPECT_EQ(StripSuffix(""), "");
    EXPECT_EQ(StripSuffix("kv"), "kv");
    EXPECT_EQ(StripSuffix("a.lkv.lkv"), "a.lkv");
}

}  // namespace
}  // namespace lockvane
