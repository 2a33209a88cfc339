// Names for the cases of a table of test cases (INSTANTIATE_TEST_SUITE_P),
// taken from each row's own name and made fit for GoogleTest, which takes
// only letters, digits and '_', and readable in any terminal: every other
// byte is written as '_' and two hex digits, so "a.txt" becomes "a_2Etxt"
// and no test name carries the raw bytes of a non-ASCII name.
//
// In lockvane itself rather than lockvane::testing, so that the tests that
// call GoogleTest's namespace plain testing:: can use it too.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace lockvane {

inline std::string EscapedCaseName(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '_';
        if (plain) {
            name += c;
        } else {
            name += '_';
            name += kHex[byte >> 4];
            name += kHex[byte & 0x0F];
        }
    }
    return name;
}

namespace case_names {

// A row names itself in `name` or, in some tables, in `label`.
template <class Row>
auto RowName(const Row& row, int) -> decltype(std::string_view(row.name)) {
    return row.name;
}
template <class Row>
auto RowName(const Row& row, long) -> decltype(std::string_view(row.label)) {
    return row.label;
}

}  // namespace case_names

// The name generator of a table whose rows carry their name:
//   INSTANTIATE_TEST_SUITE_P(Paths, NamingTest, ::testing::ValuesIn(kCases), CaseName<Case>);
template <class Row>
std::string CaseName(const ::testing::TestParamInfo<Row>& info) {
    return EscapedCaseName(case_names::RowName(info.param, 0));
}

}  // namespace lockvane
