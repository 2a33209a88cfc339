/*
 * Checks the window's rules on byte strings in an ANSI code page, where one character may take two
 * bytes. A predicate that tells lead bytes goes with each path and buffer in the tables, so the
 * same bytes can be read as a single-byte code page or as code page 932. The hard cases are trail
 * bytes that look like a backslash or a space, which must not split a path. Each table feeds one
 * parameterized test, and the rules for buttons, selection, icon offset and message timing follow
 * the same pattern with plain values.
 */
#include "ui/rules/window_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lockvane {
namespace {

using namespace std::string_literals;

// Gives GoogleTest the readable part of a test's name. It works for any case struct with a `name`
// member; within one table the names must differ and keep to letters, digits and underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

// Lead bytes of code page 932 (Japanese Shift-JIS), whose trail bytes include
// 0x5C, the backslash.
bool IsLeadByte932(unsigned char byte) {
    // The parameter has to be unsigned: as a negative char, 0x83 would fall below both ranges.
    // Bytes from 0xA0 to 0xDF are characters by themselves and so give false.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// U+30BD KATAKANA SO in code page 932: its trail byte is a backslash.
const std::string kSo = "\x83\x5C";
// A lead byte whose trail is a space: stepped over whole all the same.
const std::string kLeadWithSpaceTrail = "\x81\x20";

// The predicate belongs to the case because the expected name depends on it as much as on the
// path.
struct DisplayNameCase {
    const char* name;
    std::string path;
    LeadBytePredicate isLeadByte;
    std::string expected;
};

const DisplayNameCase kDisplayNameCases[] = {
    {"FileInFolder", "C:\\docs\\a.txt", NoLeadBytes, "a.txt"},
    {"NoBackslash", "a.txt", NoLeadBytes, "a.txt"},
    {"Empty", "", NoLeadBytes, ""},
    {"DriveRoot", "C:\\", NoLeadBytes, ""},
    {"FolderWithFinalBackslash", "C:\\docs\\", NoLeadBytes, ""},
    {"ForwardSlashDoesNotSeparate", "C:/docs/a.txt", NoLeadBytes, "C:/docs/a.txt"},
    {"ColonDoesNotSeparate", "C:a.txt", NoLeadBytes, "C:a.txt"},
    {"NetworkShare", "\\\\server\\share\\b.lkv", NoLeadBytes, "b.lkv"},
    {"SingleByteCodePageSeesTrailAsBackslash", "C:\\d\\" + kSo + ".txt", NoLeadBytes, ".txt"},
    {"TrailByteBackslashInName", "C:\\d\\" + kSo + ".txt", IsLeadByte932, kSo + ".txt"},
    {"TrailByteBackslashEndsFolder", "C:\\" + kSo + "\\a.txt", IsLeadByte932, "a.txt"},
    {"TrailByteBackslashLast", "C:\\d\\x" + kSo, IsLeadByte932, "x" + kSo},
    {"StrayLeadByteAtEnd", "C:\\d\\x\x83", IsLeadByte932, "x\x83"},
};

class DisplayNameTest : public testing::TestWithParam<DisplayNameCase> {};

TEST_P(DisplayNameTest, IsThePartAfterTheLastBackslash) {
    const DisplayNameCase& c = GetParam();
    EXPECT_EQ(DisplayName(c.path, c.isLeadByte), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, DisplayNameTest, testing::ValuesIn(kDisplayNameCases),
                         CaseName<DisplayNameCase>);

// One dialog buffer and the paths it must give; the offset counts bytes, so a double-byte
// character moves it by two.
struct OpenFileCase {
    const char* name;
    std::string buffer;  // the whole result buffer, zeros included
    std::size_t fileOffset;
    OpenFileForm form;
    LeadBytePredicate isLeadByte;
    std::vector<std::string> expected;
};

// What follows the text in a real buffer is left over from earlier use; the
// padding shows that nothing past the list's end is read as a name.
const std::string kPadding = "junk\0more\0\0"s;

const OpenFileCase kOpenFileCases[] = {
    {"OnePath", "C:\\docs\\a.txt\0\0"s + kPadding, 8, OpenFileForm::kExplorer, NoLeadBytes,
     {"C:\\docs\\a.txt"}},
    {"OnePathWithSpaces", "C:\\my docs\\a b.txt\0\0"s, 11, OpenFileForm::kExplorer, NoLeadBytes,
     {"C:\\my docs\\a b.txt"}},
    {"OnePathInDriveRoot", "C:\\a.txt\0\0"s, 3, OpenFileForm::kExplorer, NoLeadBytes,
     {"C:\\a.txt"}},
    {"FolderAndNames", "C:\\docs\0a.txt\0b.txt\0c.txt\0\0"s + kPadding, 8,
     OpenFileForm::kExplorer, NoLeadBytes,
     {"C:\\docs\\a.txt", "C:\\docs\\b.txt", "C:\\docs\\c.txt"}},
    {"NamesKeepTheDialogsOrder", "C:\\docs\0z.txt\0a.txt\0\0"s, 8, OpenFileForm::kExplorer,
     NoLeadBytes, {"C:\\docs\\z.txt", "C:\\docs\\a.txt"}},
    {"DriveRootGetsOneBackslash", "C:\\\0a.txt\0b.txt\0\0"s, 4, OpenFileForm::kExplorer,
     NoLeadBytes, {"C:\\a.txt", "C:\\b.txt"}},
    {"FolderWithFinalSlashAndNoBackslash", "C:/docs/\0a.txt\0b.txt\0\0"s, 9,
     OpenFileForm::kExplorer, NoLeadBytes, {"C:/docs/a.txt", "C:/docs/b.txt"}},
    {"FinalSlashAfterABackslashStillGetsOne", "C:\\docs/\0a.txt\0b.txt\0\0"s, 9,
     OpenFileForm::kExplorer, NoLeadBytes, {"C:\\docs/\\a.txt", "C:\\docs/\\b.txt"}},
    {"ListCutOffByTheBufferEnd", "C:\\docs\0a.txt\0b.t"s, 8, OpenFileForm::kExplorer,
     NoLeadBytes, {"C:\\docs\\a.txt", "C:\\docs\\b.t"}},
    {"TrailBackslashEndingTheFolderIsNoSeparator",
     "C:\\" + kSo + "\0a.txt\0b.txt\0\0"s, 6, OpenFileForm::kExplorer, IsLeadByte932,
     {"C:\\" + kSo + "\\a.txt", "C:\\" + kSo + "\\b.txt"}},
    {"TrailBackslashInNames", "C:\\d\0"s + kSo + "\0x"s + kSo + "\0\0"s, 5,
     OpenFileForm::kExplorer, IsLeadByte932, {"C:\\d\\" + kSo, "C:\\d\\x" + kSo}},
    {"OlderFormOnePath", "C:\\DOCS\\A.TXT\0"s + kPadding, 8, OpenFileForm::kOlder,
     NoLeadBytes, {"C:\\DOCS\\A.TXT"}},
    {"OlderFormFolderAndNames", "C:\\DOCS A.TXT B.TXT\0"s + kPadding, 8, OpenFileForm::kOlder,
     NoLeadBytes, {"C:\\DOCS\\A.TXT", "C:\\DOCS\\B.TXT"}},
    {"OlderFormDriveRoot", "C:\\ A.TXT B.TXT\0"s, 4, OpenFileForm::kOlder, NoLeadBytes,
     {"C:\\A.TXT", "C:\\B.TXT"}},
    {"OlderFormSpaceTrailSteppedOverInFolder",
     "C:\\" + kLeadWithSpaceTrail + " A.TXT B.TXT\0"s, 6, OpenFileForm::kOlder, IsLeadByte932,
     {"C:\\" + kLeadWithSpaceTrail + "\\A.TXT", "C:\\" + kLeadWithSpaceTrail + "\\B.TXT"}},
    {"OlderFormSpaceTrailSteppedOverInNames",
     "C:\\D " + kLeadWithSpaceTrail + "A B" + kLeadWithSpaceTrail + "\0"s, 5,
     OpenFileForm::kOlder, IsLeadByte932,
     {"C:\\D\\" + kLeadWithSpaceTrail + "A", "C:\\D\\B" + kLeadWithSpaceTrail}},
    {"OlderFormSingleByteSplitsAtSpaceTrail", "C:\\D X\x81 A\0"s, 5, OpenFileForm::kOlder,
     NoLeadBytes, {"C:\\D\\X\x81", "C:\\D\\A"}},
};

class PathsFromOpenFileResultTest : public testing::TestWithParam<OpenFileCase> {};

TEST_P(PathsFromOpenFileResultTest, GivesTheChosenFullPaths) {
    const OpenFileCase& c = GetParam();
    EXPECT_EQ(PathsFromOpenFileResult(c.buffer, c.fileOffset, c.form, c.isLeadByte), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Buffers, PathsFromOpenFileResultTest, testing::ValuesIn(kOpenFileCases),
                         CaseName<OpenFileCase>);

// The dialog reports where the file name starts; a single path is told from a
// folder-and-names list by whether one step past the first separator lies
// beyond that offset.
TEST(PathsFromOpenFileResultTest, OffsetAtTheFirstNameMeansAList) {
    // The folder takes bytes 0 to 6, its zero is at 7 and the first name starts at 8.
    const std::string buffer = "C:\\docs\0a.txt\0\0"s;
    EXPECT_EQ(PathsFromOpenFileResult(buffer, 8, OpenFileForm::kExplorer),
              std::vector<std::string>{"C:\\docs\\a.txt"});
    // One less in the offset turns the same buffer into a single path, which ends at the first
    // zero.
    EXPECT_EQ(PathsFromOpenFileResult(buffer, 7, OpenFileForm::kExplorer),
              std::vector<std::string>{"C:\\docs"});
}

struct CutOffCase {
    const char* name;
    std::string buffer;
    std::size_t fileOffset;
    bool cutOff;
};

// Two zeros in a row close a list. A buffer that ends inside a name, or with just one zero after
// it, has lost that closing and counts as cut off. A single path is not a list even when no zero
// follows it, and an offset past the end of the buffer gives false.
const CutOffCase kCutOffCases[] = {
    {"WholeList", "C:\\docs\0a.txt\0b.txt\0\0"s, 8, false},
    {"ListRunsToTheBufferEnd", "C:\\docs\0a.txt\0b.t"s, 8, true},
    {"LastNameEndsAtTheBufferEnd", "C:\\docs\0a.txt\0"s, 8, true},
    {"OnePathIsNeverAList", "C:\\docs\\a.txt"s, 8, false},
    {"OffsetBeyondTheBuffer", "C:\\docs\0a"s, 20, false},
};

class IsCutOffSelectionTest : public testing::TestWithParam<CutOffCase> {};

TEST_P(IsCutOffSelectionTest, TellsAListWithoutItsClosingEmptyName) {
    const CutOffCase& c = GetParam();
    EXPECT_EQ(IsCutOffSelection(c.buffer, c.fileOffset), c.cutOff);
}

INSTANTIATE_TEST_SUITE_P(Buffers, IsCutOffSelectionTest, testing::ValuesIn(kCutOffCases),
                         CaseName<CutOffCase>);

// The passwords are the raw bytes of the two fields, and rows is the length of the file list.
struct ButtonCase {
    const char* name;
    std::size_t rows;
    std::string password;
    std::string verify;
    int selectedRow;
    bool run;
    bool removeFile;
};

// Bytes count here, not characters: "ab", one katakana and "d" are four characters but five bytes,
// one short, while three katakana make six and are enough. Run also needs a list with rows in it
// and two equal passwords, case included; Remove file needs only a selected row.
const ButtonCase kButtonCases[] = {
    {"FirstPaint", 0, "", "", -1, false, false},
    {"FiveBytesNotEnough", 2, "abcde", "abcde", -1, false, false},
    {"SixBytesEnough", 2, "abcdef", "abcdef", -1, true, false},
    {"CaseDiffers", 2, "abcdef", "abcdeF", -1, false, false},
    {"VerifyLonger", 2, "abcdef", "abcdefg", -1, false, false},
    {"EmptyList", 0, "abcdef", "abcdef", -1, false, false},
    {"DoubleByteCountsTwice", 1, "ab" + kSo + "d", "ab" + kSo + "d", -1, false, false},
    {"ThreeDoubleBytesAreSix", 1, kSo + kSo + kSo, kSo + kSo + kSo, -1, true, false},
    {"RowSelected", 3, "", "", 0, false, true},
    {"LastRowSelected", 3, "abcdef", "abcdef", 2, true, true},
};

class EnabledButtonsTest : public testing::TestWithParam<ButtonCase> {};

// Both states come from one call, so every row checks that the condition of one button does not
// leak into the other.
TEST_P(EnabledButtonsTest, FollowTheListTheTextsAndTheSelection) {
    const ButtonCase& c = GetParam();
    const ButtonStates states = EnabledButtons(c.rows, c.password, c.verify, c.selectedRow);
    EXPECT_EQ(states.run, c.run);
    EXPECT_EQ(states.removeFile, c.removeFile);
}

INSTANTIATE_TEST_SUITE_P(States, EnabledButtonsTest, testing::ValuesIn(kButtonCases),
                         CaseName<ButtonCase>);

// `removed` is a position in the list as it was before, `rowsLeft` the count after, so the two may
// be equal when the last row went.
struct RemoveCase {
    const char* name;
    int rowsLeft;
    int removed;
    int expected;
};

// Removing row 2 of three leaves rows 0 and 1, so the position no longer exists and the selection
// moves to 1. With nothing left the answer is -1.
const RemoveCase kRemoveCases[] = {
    {"MiddleOfThreeSelectsTheFormerThird", 2, 1, 1},
    {"FirstOfThree", 2, 0, 0},
    {"LastSelectsTheNewLastRow", 2, 2, 1},
    {"OnlyRowLeavesNone", 0, 0, -1},
};

class SelectionAfterRemoveTest : public testing::TestWithParam<RemoveCase> {};

TEST_P(SelectionAfterRemoveTest, SelectsTheSamePositionElseTheLastRow) {
    const RemoveCase& c = GetParam();
    EXPECT_EQ(SelectionAfterRemove(c.rowsLeft, c.removed), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Removals, SelectionAfterRemoveTest, testing::ValuesIn(kRemoveCases),
                         CaseName<RemoveCase>);

struct OffsetCase {
    const char* name;
    int clientExtent;
    int iconExtent;
    int offset;
};

// The added 1 rounds an odd surplus up, so 33 against 32 gives 1, the same as 34. Below the icon's
// size the division drops the fraction toward zero: 31 and 30 both give 0, 29 and 28 both give -1,
// and an empty area gives -31 / 2 = -15.
const OffsetCase kOffsetCases[] = {
    {"SameSize", 32, 32, 0},
    {"OneWiderRoundsUp", 33, 32, 1},
    {"TwoWider", 34, 32, 1},
    {"Wide", 100, 32, 34},
    {"OneNarrowerTruncatesToZero", 31, 32, 0},
    {"TwoNarrowerTruncatesToZero", 30, 32, 0},
    {"ThreeNarrower", 29, 32, -1},
    {"FourNarrowerTruncatesToMinusOne", 28, 32, -1},
    {"FiveNarrower", 27, 32, -2},
    {"NoClientArea", 0, 32, -15},
};

class MinimizedIconOffsetTest : public testing::TestWithParam<OffsetCase> {};

TEST_P(MinimizedIconOffsetTest, CentresTruncatingTowardZero) {
    const OffsetCase& c = GetParam();
    EXPECT_EQ(MinimizedIconOffset(c.clientExtent, c.iconExtent), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Extents, MinimizedIconOffsetTest, testing::ValuesIn(kOffsetCases),
                         CaseName<OffsetCase>);

// Both times are in milliseconds and unsigned, with `now` at or after `lastLook` in the whole
// table.
struct LookCase {
    const char* name;
    std::uint64_t now;
    std::uint64_t lastLook;
    bool look;
};

// A difference of 49 is too soon and 50 is due. The last row shows that a last look at time zero
// has no special meaning: the first look waits for the full interval too.
const LookCase kLookCases[] = {
    {"RightAfterALook", 1000, 1000, false},
    {"OneShortOfTheInterval", 1049, 1000, false},
    {"AtTheInterval", 1050, 1000, true},
    {"LongAfter", 5000, 1000, true},
    {"FirstLookOfARunStartedAtZero", 50, 0, true},
};

class LookAtMessagesTest : public testing::TestWithParam<LookCase> {};

TEST_P(LookAtMessagesTest, NoMoreOftenThanTheInterval) {
    const LookCase& c = GetParam();
    EXPECT_EQ(IsTimeToLookAtMessages(c.now, c.lastLook), c.look);
}

INSTANTIATE_TEST_SUITE_P(Times, LookAtMessagesTest, testing::ValuesIn(kLookCases),
                         CaseName<LookCase>);

}  // namespace
}  // namespace lockvane
