/*
 * Checks the form in which a UTF-8 path is handed to the Windows calls. Each table row goes
 * through WindowsPathForCall, and its UTF-16 result must match exactly, whether or not it gained
 * the long prefix. The comparison is on strings alone, so the paths need not exist.
 */
#include "core/platform_files.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/case_names.h"

namespace lockvane {
namespace {

struct PathCase {
    const char* label;
    std::string utf8;
    // For a share, "\\?\UNC\" takes the place of the two leading backslashes:
    // "\\server\share\a.txt" becomes "\\?\UNC\server\share\a.txt". A path that does not qualify is
    // still converted to UTF-16, with its separators and dots kept.
    std::u16string forCall;
};

// Only a path the system would take as it stands gets the long form: that
// form also turns off the system's own reading of '/', "." and "..".
const PathCase kPaths[] = {
    {"drive", "C:\\t\\a.txt", u"\\\\?\\C:\\t\\a.txt"},
    {"lower_case_drive", "d:\\a", u"\\\\?\\d:\\a"},
    {"dots_inside_a_name", "C:\\t\\a..b.txt", u"\\\\?\\C:\\t\\a..b.txt"},
    {"full_width_look_alikes", "C:\\t\\\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCx.txt",
     u"\\\\?\\C:\\t\\\uFF0E\uFF0E\uFF3Cx.txt"},
    {"outside_1252",
     "C:\\t\\\xC4\x88"
     "afe.txt",
     u"\\\\?\\C:\\t\\\u0108afe.txt"},
    {"server_share", "\\\\server\\share\\a.txt", u"\\\\?\\UNC\\server\\share\\a.txt"},
    {"parent_part", "C:\\t\\..\\x.txt", u"C:\\t\\..\\x.txt"},
    {"current_part", "C:\\t\\.\\x.txt", u"C:\\t\\.\\x.txt"},
    {"forward_slashes", "C:/t/a.txt", u"C:/t/a.txt"},
    {"mixed_slashes", "C:\\t/a.txt", u"C:\\t/a.txt"},
    {"trailing_separator", "C:\\t\\", u"C:\\t\\"},
    {"doubled_separator", "C:\\t\\\\a.txt", u"C:\\t\\\\a.txt"},
    {"drive_root", "C:\\", u"C:\\"},
    {"server_alone", "\\\\server", u"\\\\server"},
    {"already_long", "\\\\?\\C:\\a.txt", u"\\\\?\\C:\\a.txt"},
    {"device", "\\\\.\\pipe\\x", u"\\\\.\\pipe\\x"},
    {"relative", "t\\a.txt", u"t\\a.txt"},
    {"drive_relative", "C:a.txt", u"C:a.txt"},
    {"root_of_current_drive", "\\t\\a.txt", u"\\t\\a.txt"},
    {"empty", "", u""},
};

class PathsForTheWindowsCalls : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathsForTheWindowsCalls, LongFormOnlyForPlainAbsolutePaths) {
    // Look-alikes must not count as dots or separators: the bytes EF BC 8E become U+FF0E, an
    // ordinary name character, so that row still gets the prefix.
    EXPECT_EQ(WindowsPathForCall(GetParam().utf8), GetParam().forCall);
}

INSTANTIATE_TEST_SUITE_P(Table, PathsForTheWindowsCalls, ::testing::ValuesIn(kPaths),
                         CaseName<PathCase>);

}  // namespace
}  // namespace lockvane
