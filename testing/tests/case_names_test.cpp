/*
 * Checks the escaping of case names both directly and through GoogleTest. The rows of one table
 * feed EscapedCaseName with their text, while their own names pass through CaseName when the suite
 * is registered. A further test then reads the registered names back, so changing, adding or
 * moving a row means updating its list as well.
 */
#include "testing/case_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lockvane {
namespace {

struct EscapeCase {
    const char* name;
    // A std::string and not a char pointer, so that a row can hold a zero byte: the control row
    // has four bytes, a, 0, b and 0x7F.
    std::string text;
    std::string escaped;
};

// The rows are named by what they test, in the escaping's own way: gtest
// refuses the whole program at its start if one name is not fit.
const EscapeCase kEscapes[] = {
    {"letters_digits_underscore", "Ab_09", "Ab_09"},
    {"dot and space", "a.txt b", "a_2Etxt_20b"},
    {"\xC4\x88"
     "afe",
     "\xC4\x88"
     "afe",
     "_C4_88afe"},
    {"lone surrogate \xED\xA0\x80", "\xED\xA0\x80", "_ED_A0_80"},
    {"control\n", std::string("a\0b\x7F", 4), "a_00b_7F"},
    {"empty_text", "", ""},
};

class EscapedCaseNameTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapedCaseNameTest, KeepsLettersDigitsAndUnderscoreAndWritesOtherBytesInHex) {
    EXPECT_EQ(EscapedCaseName(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(Texts, EscapedCaseNameTest, ::testing::ValuesIn(kEscapes),
                         CaseName<EscapeCase>);

TEST(CaseNameTest, TheTableGivesEveryRowItsEscapedName) {
    const auto names = ::testing::UnitTest::GetInstance();
    std::vector<std::string> found;
    for (int i = 0; i < names->total_test_suite_count(); ++i) {
        const ::testing::TestSuite* suite = names->GetTestSuite(i);
        // A suite is registered under its instantiation prefix, a slash and the fixture's name.
        if (std::string(suite->name()) != "Texts/EscapedCaseNameTest") {
            continue;
        }
        // The total includes tests left out by a filter, so running this test alone still finds
        // all the rows.
        for (int j = 0; j < suite->total_test_count(); ++j) {
            found.push_back(suite->GetTestInfo(j)->name());
        }
    }
    const std::string test = "KeepsLettersDigitsAndUnderscoreAndWritesOtherBytesInHex/";
    EXPECT_EQ(found, (std::vector<std::string>{test + "letters_digits_underscore",
                                               test + "dot_20and_20space", test + "_C4_88afe",
                                               test + "lone_20surrogate_20_ED_A0_80",
                                               test + "control_0A", test + "empty_text"}));
}

// A row that names itself in `label` is named the same way.
struct LabelledCase {
    const char* label;
};

// Without a `name` member the int overload of RowName drops out, and the 0 that CaseName passes
// converts to long for the `label` one. The hyphen is byte 0x2D, hence x_2Dy.
TEST(CaseNameTest, TakesTheLabelWhereARowHasNoName) {
    const LabelledCase row{"x-y"};
    EXPECT_EQ(CaseName(::testing::TestParamInfo<LabelledCase>(row, 0)), "x_2Dy");
}

}  // namespace
}  // namespace lockvane
