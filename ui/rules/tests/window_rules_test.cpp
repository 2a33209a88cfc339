/*
 * Checks the main window's rules as plain functions, with no window, dialog or list box behind
 * them. Apart from the wiping of a password, each rule has a table of inputs with expected results
 * and one parameterized test that runs over it, so a new row in a table is a new test. Paths go in
 * as UTF-8 for the displayed name and as UTF-16 units for the dialog's buffer. Passwords pass
 * through a Windows-1252 encoder or are put together by hand, which fixes both their typed text
 * and their bytes without asking the system for its code page.
 */
#include "ui/rules/window_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/code_page.h"
#include "text/unicode_text.h"
#include "testing/case_names.h"

namespace lockvane {
namespace {

using namespace std::string_literals;

struct DisplayNameCase {
    const char* name;
    std::string path;  // UTF-8
    std::string expected;
};

// The rule searches for the byte 0x5C, and these rows show that this is enough in UTF-8: U+30BD is
// E3 82 BD there, with no backslash in it. A path that ends in a backslash gives an empty name: in
// "C:\docs\" the last one is at 7, and the part from 8, the string's size, is empty. Some literals
// are split after an escape because \x takes every hex digit that follows, so the "afe" of
// "afe.txt" would otherwise become part of the number.
const DisplayNameCase kDisplayNameCases[] = {
    {"FileInFolder", "C:\\docs\\a.txt", "a.txt"},
    {"NoBackslash", "a.txt", "a.txt"},
    {"Empty", "", ""},
    {"DriveRoot", "C:\\", ""},
    {"FolderWithFinalBackslash", "C:\\docs\\", ""},
    {"ForwardSlashDoesNotSeparate", "C:/docs/a.txt", "C:/docs/a.txt"},
    {"ColonDoesNotSeparate", "C:a.txt", "C:a.txt"},
    {"NetworkShare", "\\\\server\\share\\b.lkv", "b.lkv"},
    {"Latin1", "C:\\D\xC3\xA9j\xC3\xA0\\caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
    {"LatinExtendedLookAlike",
     "C:\\t\\\xC4\x88"
     "afe.txt",
     "\xC4\x88"
     "afe.txt"},
    {"Cyrillic", "C:\\\xD0\x94\xD0\xBE\xD0\xBA\\\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt",
     "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt"},
    // U+30BD, whose code page 932 form ends in the byte 0x5C.
    {"Cjk", "C:\\\xE6\x96\x87\xE6\x9B\xB8\\\xE3\x82\xBD\xE6\x96\x87.txt",
     "\xE3\x82\xBD\xE6\x96\x87.txt"},
    {"CjkLast", "C:\\d\\x\xE3\x82\xBD", "x\xE3\x82\xBD"},
    {"EmojiSurrogatePair", "C:\\d\\\xF0\x9F\x98\x80.txt", "\xF0\x9F\x98\x80.txt"},
    {"CombiningMark", "C:\\d\\e\xCC\x81t\xC3\xA9.txt", "e\xCC\x81t\xC3\xA9.txt"},
    {"FullWidthReverseSolidusIsAName", "C:\\d\\\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCx.txt",
     "\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCx.txt"},
    {"DivisionSlashIsAName",
     "C:\\d\\a\xE2\x88\x95"
     "b.txt",
     "a\xE2\x88\x95"
     "b.txt"},
};

class DisplayNameTest : public testing::TestWithParam<DisplayNameCase> {};

// Runs once for each row of the table, with the whole row as its parameter.
TEST_P(DisplayNameTest, IsThePartAfterTheLastBackslash) {
    const DisplayNameCase& c = GetParam();
    EXPECT_EQ(DisplayName(c.path), c.expected);
}

// GoogleTest builds the test names from the last argument, so the names within one table must
// differ and hold only letters, digits and underscores. The prefix makes this suite
// Paths/DisplayNameTest, which keeps it apart from the plain DisplayNameTest suite below.
INSTANTIATE_TEST_SUITE_P(Paths, DisplayNameTest, testing::ValuesIn(kDisplayNameCases),
                         CaseName<DisplayNameCase>);

// A name the shell hands over with a lone surrogate reaches the list with
// that surrogate, so that its row shows the name it is, not its U+FFFD twin.
TEST(DisplayNameTest, NameWithALoneSurrogateAfterConversion) {
    // The literal is split because "b" is a hex digit and would be read into \xD800.
    const std::string path = Utf16ToUtf8(
        u"C:\\d\\a\xD800"
        u"b.txt");
    const std::string name = DisplayName(path);
    // Compared after the way back to UTF-16, since what matters is that the unit D800 survives
    // both conversions and the cut at the backslash.
    EXPECT_EQ(Utf8ToUtf16(name),
              u"a\xD800"
              u"b.txt");
    // A conversion that replaced the surrogate with U+FFFD would make these two names equal, and
    // two different files would look the same in the list.
    EXPECT_NE(name, DisplayName(Utf16ToUtf8(u"C:\\d\\a\uFFFDb.txt")));
    // The same for a low surrogate that is the whole name, with no other character before or after
    // it.
    EXPECT_EQ(Utf8ToUtf16(DisplayName(Utf16ToUtf8(u"C:\\d\\\xDC00"))),
              std::u16string(1, u'\xDC00'));
}

// One result buffer and the paths it must give. The offset counts UTF-16 units from the start of
// the buffer, as the rule expects it, and not bytes.
struct OpenFileCase {
    const char* name;
    std::u16string buffer;  // the whole result buffer, zeros included
    std::size_t fileOffset;
    OpenFileForm form;
    std::vector<std::u16string> expected;
};

// What follows the text in a real buffer is left over from earlier use; the
// padding shows that nothing past the list's end is read as a name.
const std::u16string kPadding = u"junk\0more\0\0"s;

// Units whose low byte is a zero, a backslash or a space, and a surrogate
// pair: a reader of bytes would take them for separators.
const std::u16string kLowZero = u"\u0100";       // Ā
const std::u16string kLowBackslash = u"\u305C";  // ぜ
const std::u16string kLowSpace = u"\u3020";
// Two units in UTF-16, D83D DE00; the low byte of the second is zero as well.
const std::u16string kEmoji = u"\U0001F600";

// The s suffix keeps the zeros inside a literal, where a plain pointer would end at the first one.
// In FolderAndNames the first zero is at 7, and 7 + 1 is not beyond the offset 8, so it is a list:
// names start at 8, 14 and 20, and the empty name at 26 ends it before the padding. In OnePath the
// first zero is at 13, and 14 is beyond 8, so the text is one path. The strings used here must be
// defined above the table, as they are initialized in the order they stand in.
const OpenFileCase kOpenFileCases[] = {
    {"OnePath",
     u"C:\\docs\\a.txt\0\0"s + kPadding,
     8,
     OpenFileForm::kExplorer,
     {u"C:\\docs\\a.txt"}},
    {"OnePathWithSpaces",
     u"C:\\my docs\\a b.txt\0\0"s,
     11,
     OpenFileForm::kExplorer,
     {u"C:\\my docs\\a b.txt"}},
    {"OnePathInDriveRoot", u"C:\\a.txt\0\0"s, 3, OpenFileForm::kExplorer, {u"C:\\a.txt"}},
    {"OnePathNonAscii",
     u"C:\\t\\\u0108afe.txt\0\0"s,
     5,
     OpenFileForm::kExplorer,
     {u"C:\\t\\\u0108afe.txt"}},
    {"FolderAndNames",
     u"C:\\docs\0a.txt\0b.txt\0c.txt\0\0"s + kPadding,
     8,
     OpenFileForm::kExplorer,
     {u"C:\\docs\\a.txt", u"C:\\docs\\b.txt", u"C:\\docs\\c.txt"}},
    {"NamesKeepTheDialogsOrder",
     u"C:\\docs\0z.txt\0a.txt\0\0"s,
     8,
     OpenFileForm::kExplorer,
     {u"C:\\docs\\z.txt", u"C:\\docs\\a.txt"}},
    {"DriveRootGetsOneBackslash",
     u"C:\\\0a.txt\0b.txt\0\0"s,
     4,
     OpenFileForm::kExplorer,
     {u"C:\\a.txt", u"C:\\b.txt"}},
    {"FolderWithFinalSlashAndNoBackslash",
     u"C:/docs/\0a.txt\0b.txt\0\0"s,
     9,
     OpenFileForm::kExplorer,
     {u"C:/docs/a.txt", u"C:/docs/b.txt"}},
    {"FinalSlashAfterABackslashStillGetsOne",
     u"C:\\docs/\0a.txt\0b.txt\0\0"s,
     9,
     OpenFileForm::kExplorer,
     {u"C:\\docs/\\a.txt", u"C:\\docs/\\b.txt"}},
    {"ListCutOffByTheBufferEnd",
     u"C:\\docs\0a.txt\0b.t"s,
     8,
     OpenFileForm::kExplorer,
     {u"C:\\docs\\a.txt", u"C:\\docs\\b.t"}},
    {"NonAsciiFolderAndNames",
     u"C:\\\u0414\u043E\u043A\0\u0444\u0430\u0439\u043B.txt\0\u6587.txt\0"s + kEmoji +
         u".txt\0e\u0301.txt\0\0"s,
     7,
     OpenFileForm::kExplorer,
     {u"C:\\\u0414\u043E\u043A\\\u0444\u0430\u0439\u043B.txt",
      u"C:\\\u0414\u043E\u043A\\\u6587.txt", u"C:\\\u0414\u043E\u043A\\" + kEmoji + u".txt",
      u"C:\\\u0414\u043E\u043A\\e\u0301.txt"}},
    {"UnitsWithSeparatorLowBytesAreWhole",
     u"C:\\"s + kLowBackslash + u"\0"s + kLowZero + u"a\0b"s + kLowSpace + u"\0\0"s,
     5,
     OpenFileForm::kExplorer,
     {u"C:\\" + kLowBackslash + u"\\" + kLowZero + u"a",
      u"C:\\" + kLowBackslash + u"\\b" + kLowSpace}},
    {"OlderFormOnePath",
     u"C:\\DOCS\\A.TXT\0"s + kPadding,
     8,
     OpenFileForm::kOlder,
     {u"C:\\DOCS\\A.TXT"}},
    {"OlderFormFolderAndNames",
     u"C:\\DOCS A.TXT B.TXT\0"s + kPadding,
     8,
     OpenFileForm::kOlder,
     {u"C:\\DOCS\\A.TXT", u"C:\\DOCS\\B.TXT"}},
    {"OlderFormDriveRoot",
     u"C:\\ A.TXT B.TXT\0"s,
     4,
     OpenFileForm::kOlder,
     {u"C:\\A.TXT", u"C:\\B.TXT"}},
    {"OlderFormLowSpaceIsNoSeparator",
     u"C:\\"s + kLowSpace + u" A"s + kLowSpace + u" B" + kEmoji + u"\0"s,
     5,
     OpenFileForm::kOlder,
     {u"C:\\" + kLowSpace + u"\\A" + kLowSpace, u"C:\\" + kLowSpace + u"\\B" + kEmoji}},
};

class PathsFromOpenFileResultTest : public testing::TestWithParam<OpenFileCase> {};

// Compares whole vectors, so a missing path, an extra one or a changed order fails as well as a
// wrong text.
TEST_P(PathsFromOpenFileResultTest, GivesTheChosenFullPaths) {
    const OpenFileCase& c = GetParam();
    EXPECT_EQ(PathsFromOpenFileResult(c.buffer, c.fileOffset, c.form), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Buffers, PathsFromOpenFileResultTest, testing::ValuesIn(kOpenFileCases),
                         CaseName<OpenFileCase>);

// The dialog reports where the file name starts; a single path is told from a
// folder-and-names list by whether one step past the first separator lies
// beyond that offset.
TEST(PathsFromOpenFileResultTest, OffsetAtTheFirstNameMeansAList) {
    // The first zero is at 7 and the name starts at 8, so one buffer serves for both sides of the
    // comparison.
    const std::u16string buffer = u"C:\\docs\0a.txt\0\0"s;
    EXPECT_EQ(PathsFromOpenFileResult(buffer, 8, OpenFileForm::kExplorer),
              std::vector<std::u16string>{u"C:\\docs\\a.txt"});
    // With the offset 7, 7 + 1 lies beyond it, so the text up to the first zero is taken as a
    // single path and a.txt is not read.
    EXPECT_EQ(PathsFromOpenFileResult(buffer, 7, OpenFileForm::kExplorer),
              std::vector<std::u16string>{u"C:\\docs"});
}

struct CutOffCase {
    const char* name;
    std::u16string buffer;
    std::size_t fileOffset;
    bool cutOff;
};

// A list is whole when two zeros in a row stand at or after the offset; in WholeList they are at
// 19 and 20. LastNameEndsAtTheBufferEnd has one zero after the name and no room for the second, so
// it counts as cut off although the name itself is complete. OnePathIsNeverAList has a backslash,
// not a zero, just before the offset. The offset 20 is past the nine units of its buffer and must
// be turned down before the buffer is indexed with it.
const CutOffCase kCutOffCases[] = {
    {"WholeList", u"C:\\docs\0a.txt\0b.txt\0\0"s, 8, false},
    {"ListRunsToTheBufferEnd", u"C:\\docs\0a.txt\0b.t"s, 8, true},
    {"LastNameEndsAtTheBufferEnd", u"C:\\docs\0a.txt\0"s, 8, true},
    {"LowZeroByteIsNoEnd", u"C:\\docs\0a.txt\0\u0100\u0100"s, 8, true},
    {"OnePathIsNeverAList", u"C:\\docs\\a.txt"s, 8, false},
    {"OffsetBeyondTheBuffer", u"C:\\docs\0a"s, 20, false},
};

class IsCutOffSelectionTest : public testing::TestWithParam<CutOffCase> {};

TEST_P(IsCutOffSelectionTest, TellsAListWithoutItsClosingEmptyName) {
    const CutOffCase& c = GetParam();
    EXPECT_EQ(IsCutOffSelection(c.buffer, c.fileOffset), c.cutOff);
}

INSTANTIATE_TEST_SUITE_P(Buffers, IsCutOffSelectionTest, testing::ValuesIn(kCutOffCases),
                         CaseName<CutOffCase>);

// Windows-1252 by the conversion the window makes: ASCII and Latin-1 as
// they are, the 0x80-0x9F row by its table (its five unassigned bytes stand
// for the C1 controls), and one default character for any other character,
// a surrogate pair included.
class Cp1252Encoder final : public CodePageEncoder {
public:
    void Encode(const std::u16string& text, std::string& bytes, bool& usedDefault) const override {
        char32_t refused = 0;
        // EncodeInCodePage returns true when the whole text fits, the opposite sense of
        // usedDefault.
        usedDefault = !EncodeInCodePage(text, 1252, bytes, refused);
    }
};

// Builds a password the way the window does, but with a known code page. The typed text has to be
// set first, because PutIntoCodePage derives the bytes and the flag from it: U+0108 followed by
// "afe12" gives "?afe12" and a cleared fitsCodePage.
PasswordText Cp1252(const std::u16string& typed) {
    PasswordText text;
    text.typed = typed;
    PutIntoCodePage(text, Cp1252Encoder());
    return text;
}

struct CodePageCase {
    const char* name;
    std::u16string typed;
    std::string bytes;
    bool fits;
};

// U+20AC and U+2122 sit in the 0x80 row, at 0x80 and 0x99, and so fit. The emoji is two units but
// one character and gives a single "?", while a combining mark is a character of its own: the "e"
// keeps its byte and only the mark becomes "?". U+0108 must not turn into a plain "C", or two
// different passwords could share their bytes.
const CodePageCase kCodePageCases[] = {
    {"Ascii", u"k9#Tz!", "k9#Tz!", true},
    {"Latin1KeepsItsBytes", u"p\u00E4ssw\u00F6rd", "\x70\xE4\x73\x73\x77\xF6\x72\x64", true},
    {"EuroRow", u"\u20ACuro\u2122", "\x80uro\x99", true},
    {"UnassignedByteRoundTrips", u"a\u0081b",
     "a\x81"
     "b",
     true},
    {"Empty", u"", "", true},
    {"LatinExtendedIsNotACp1252Letter", u"\u0108afe12", "?afe12", false},
    {"Cyrillic", u"\u043F\u0430\u0440\u043E\u043B\u044C", "??????", false},
    {"EmojiIsOneDefaultCharacter", u"pass\U0001F600rd", "pass?rd", false},
    {"CombiningMarkHasNoByte", u"e\u0301tude", "e?tude", false},
};

class ToCodePageTest : public testing::TestWithParam<CodePageCase> {};

TEST_P(ToCodePageTest, KeepsTheCodePagesBytesAndTellsALackingCharacter) {
    const CodePageCase& c = GetParam();
    const PasswordText text = Cp1252(c.typed);
    // The typed text must come through unchanged, since the later checks compare passwords by it
    // and not by the bytes.
    EXPECT_EQ(text.typed, c.typed);
    EXPECT_EQ(text.ansi, c.bytes);
    EXPECT_EQ(text.fitsCodePage, c.fits);
}

INSTANTIATE_TEST_SUITE_P(Passwords, ToCodePageTest, testing::ValuesIn(kCodePageCases),
                         CaseName<CodePageCase>);

// Checks that both texts end up empty. The zeros written before that lie outside the strings' new
// size, where a test may not read them.
TEST(WipePasswordTextTest, EmptiesBothTexts) {
    PasswordText text = Cp1252(u"p\u00E4ssw\u00F6rd");
    WipePasswordText(text);
    EXPECT_TRUE(text.typed.empty());
    EXPECT_TRUE(text.ansi.empty());
}

// Both passwords are given as typed; the test itself puts them into the code page.
struct RunEntryCase {
    const char* name;
    std::size_t entries;
    std::u16string password;
    std::u16string verification;
    RunEntry expected;
};

// The order of the checks decides several rows. With no entries even a password outside the code
// page ends silently, since the list is looked at first. U+0108 and U+015C both become "?", so
// those two passwords have equal bytes and only the typed texts show that they differ; they must
// end silently and not reach the refusal.
const RunEntryCase kRunEntryCases[] = {
    {"EmptyListEndsSilentlyFirst", 0, u"\u0108afe12", u"\u0108afe12", RunEntry::kEndSilently},
    {"DifferingTextsEndSilently", 2, u"\u0108afe12", u"\u015Cafe12", RunEntry::kEndSilently},
    {"DifferingOnlyInCaseEndSilently", 2, u"p\u00E4ssw\u00F6rd", u"P\u00E4ssw\u00F6rd",
     RunEntry::kEndSilently},
    {"SameTextOutsideTheCodePageIsRefused", 2, u"\u0108afe12", u"\u0108afe12",
     RunEntry::kRefuseCodePage},
    {"EmojiIsRefused", 1, u"\U0001F600\U0001F600\U0001F600", u"\U0001F600\U0001F600\U0001F600",
     RunEntry::kRefuseCodePage},
    {"Latin1Runs", 1, u"p\u00E4ssw\u00F6rd", u"p\u00E4ssw\u00F6rd", RunEntry::kRun},
    // The batch run has its own word for an empty password.
    {"BothEmptyRun", 1, u"", u"", RunEntry::kRun},
};

class CheckRunEntryTest : public testing::TestWithParam<RunEntryCase> {};

TEST_P(CheckRunEntryTest, RefusesOnlyAfterTheSilentChecks) {
    const RunEntryCase& c = GetParam();
    EXPECT_EQ(CheckRunEntry(c.entries, Cp1252(c.password), Cp1252(c.verification)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Clicks, CheckRunEntryTest, testing::ValuesIn(kRunEntryCases),
                         CaseName<RunEntryCase>);

// A text as the code page gives it, whole: the field read its bytes one
// character each.
PasswordText Bytes(const std::string& ansi) {
    PasswordText text;
    // The cast matters where char is signed: the byte 0x83 would otherwise widen to the unit FF83
    // and not to 0083.
    for (char byte : ansi) text.typed.push_back(static_cast<unsigned char>(byte));
    text.ansi = ansi;
    return text;
}

// U+30BD KATAKANA SO in code page 932: two bytes, one character.
PasswordText So932(int count) {
    // Fills both texts by hand, as code page 1252 has no such character. The lengths drift apart:
    // a count of 3 gives three typed units but six bytes. The flag keeps its default, true.
    PasswordText text;
    for (int i = 0; i < count; ++i) {
        text.typed += u"\u30BD";
        text.ansi += "\x83\x5C";
    }
    return text;
}

// The inputs of one repaint of the buttons; a selectedRow of -1 means that no row is selected.
struct ButtonCase {
    const char* name;
    std::size_t rows;
    PasswordText password;
    PasswordText verify;
    int selectedRow;
    bool run;
    bool removeFile;
};

// The length that counts is the number of bytes: two katakana are four and not enough, three are
// six and enough. A password outside the code page counts its "?" too, so "?afe12" enables Run
// with six bytes, and the click can then refuse it with a message. The two rows with a selection
// show that Remove file depends on neither the passwords nor on Run.
const ButtonCase kButtonCases[] = {
    {"FirstPaint", 0, Bytes(""), Bytes(""), -1, false, false},
    {"FiveBytesNotEnough", 2, Bytes("abcde"), Bytes("abcde"), -1, false, false},
    {"SixBytesEnough", 2, Bytes("abcdef"), Bytes("abcdef"), -1, true, false},
    {"CaseDiffers", 2, Bytes("abcdef"), Bytes("abcdeF"), -1, false, false},
    {"VerifyLonger", 2, Bytes("abcdef"), Bytes("abcdefg"), -1, false, false},
    {"EmptyList", 0, Bytes("abcdef"), Bytes("abcdef"), -1, false, false},
    {"DoubleByteCountsTwice", 1, So932(2), So932(2), -1, false, false},
    {"ThreeDoubleBytesAreSix", 1, So932(3), So932(3), -1, true, false},
    {"Latin1CountsItsBytes", 1, Cp1252(u"p\u00E4ss\u00F6"), Cp1252(u"p\u00E4ss\u00F6"), -1, false,
     false},
    {"OutsideTheCodePageCountsItsDefaultCharacter", 1, Cp1252(u"\u0108afe12"),
     Cp1252(u"\u0108afe12"), -1, true, false},
    {"OutsideTheCodePageFiveAreNotEnough", 1, Cp1252(u"\u0108afe1"), Cp1252(u"\u0108afe1"), -1,
     false, false},
    {"SameBytesButDifferentTextsAreNotTheSame", 1, Cp1252(u"\u0108afe12"), Cp1252(u"\u015Cafe12"),
     -1, false, false},
    {"RowSelected", 3, Bytes(""), Bytes(""), 0, false, true},
    {"LastRowSelected", 3, Bytes("abcdef"), Bytes("abcdef"), 2, true, true},
};

class EnabledButtonsTest : public testing::TestWithParam<ButtonCase> {};

TEST_P(EnabledButtonsTest, FollowTheListTheTextsAndTheSelection) {
    const ButtonCase& c = GetParam();
    const ButtonStates states = EnabledButtons(c.rows, c.password, c.verify, c.selectedRow);
    EXPECT_EQ(states.run, c.run);
    EXPECT_EQ(states.removeFile, c.removeFile);
}

INSTANTIATE_TEST_SUITE_P(States, EnabledButtonsTest, testing::ValuesIn(kButtonCases),
                         CaseName<ButtonCase>);

// The number of rows is the one after the removal, while the removed position was counted before
// it.
struct RemoveCase {
    const char* name;
    int rowsLeft;
    int removed;
    int expected;
};

// With rows 0, 1 and 2, taking out row 1 leaves two; 1 is below 2, so position 1 stays selected
// and now holds the former row 2. Taking out row 2 falls back to 2 - 1 = 1. Taking out the only
// row gives 0 - 1 = -1, which is also the value for no selection.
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

// Each offset is (client - icon + 1) / 2. For 33 it is 2 / 2 = 1, for 30 it is -1 / 2 = 0 and for
// 28 it is -3 / 2 = -1. The narrow rows guard the rounding: an arithmetic shift in place of the
// division would round down and give -1 and -2 for the last two.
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

struct LookCase {
    const char* name;
    std::uint64_t now;
    std::uint64_t lastLook;
    bool look;
};

// The limit is inclusive: 1049 - 1000 = 49 is too soon, 1050 - 1000 = 50 is due. The times are
// unsigned, so the current time must not be earlier than the last look; the difference would wrap
// to a huge number and count as due.
const LookCase kLookCases[] = {
    {"RightAfterALook", 1000, 1000, false},        {"OneShortOfTheInterval", 1049, 1000, false},
    {"AtTheInterval", 1050, 1000, true},           {"LongAfter", 5000, 1000, true},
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
