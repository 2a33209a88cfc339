/*
 * Runs RunBatch over real files in a temporary folder and compares what it leaves on disk, what it
 * asked or reported, and which list entries it removed. The BatchRun fixture holds the list and
 * options, hands the run callbacks that record removals and updates, and keeps a copy of the list
 * that shrinks as entries leave. Device faults, refused deletions and inputs that close early come
 * from FileAccess subclasses built on the real file operations. Monitors cover progress and
 * stopping. A test sets options, answers and faults before it calls the run, then reads the
 * records.
 */
#include "core/batch_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "core/file_cipher.h"
#include "core/file_streams.h"
#include "core/tests/test_support.h"
#include "testing/case_names.h"

namespace lockvane {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using ::testing::ElementsAre;
using testing::Error;
using testing::ExpectedTransform;
using testing::FileExists;
using ::testing::IsEmpty;
using testing::NamesIn;
using testing::PatternBytes;
using testing::PromptCall;
using testing::Question;
using testing::ReadFile;
using testing::WriteFile;

const char kPassword[] = "secret";

std::string Quoted(const std::string& path) { return '"' + path + '"'; }
// The helpers from here to DeleteError spell the expected texts in full, since the tests compare
// whole messages; a change of wording has to be made here too.
std::string InputError(const std::string& path) {
    return "Could not open " + Quoted(path) + " for input.";
}
std::string OutputError(const std::string& path) {
    return "Could not open " + Quoted(path) + " for output.";
}
std::string OverwriteQuestion(const std::string& path) {
    return "Overwrite file " + Quoted(path) + "?";
}
std::string IncompleteError(const std::string& path) {
    return "Could not write " + Quoted(path) + " completely.";
}
std::string ReadError(const std::string& path) {
    return "Could not read " + Quoted(path) + " completely.";
}
std::string DeleteError(const std::string& path) {
    return "Could not delete " + Quoted(path) + ".";
}

// What a folder holds, by name: nothing of a run may be left over in it.
std::vector<std::string> Names(std::initializer_list<std::string> names) {
    std::vector<std::string> sorted(names);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
// u8string gives a std::string up to C++17; C++20 makes it a std::u8string, and this return would
// no longer compile.
std::string NameOf(const std::string& path) {
    return testing::NativePath(path).filename().u8string();
}

// Takes away the write bits of owner, group and others and leaves the rest, so the file can still
// be read back for comparison. On Windows the library turns this into the read-only attribute.
void MakeReadOnly(const std::string& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

class BatchRun : public ::testing::Test {
protected:
    // Writes a file into the folder and appends its path to the list.
    std::string Add(const std::string& name, const Bytes& content) {
        const std::string path = folder.Path(name);
        WriteFile(path, content);
        files.push_back(path);
        return path;
    }
    std::string AddMissing(const std::string& name) {
        files.push_back(folder.Path(name));
        return files.back();
    }

    // The shorter overloads fill in kPassword, an equal verification and the real file access, and
    // all end in the one with three parameters. Inside the tests these names hide the free
    // RunFiles of the run itself.
    BatchResult RunFiles(const std::string& password = kPassword) {
        return RunFiles(password, password);
    }
    BatchResult RunFiles(const std::string& password, const std::string& verification) {
        return RunFiles(password, verification, RealFileAccess());
    }
    BatchResult RunFiles(FileAccess& access) { return RunFiles(kPassword, kPassword, access); }
    BatchResult RunFiles(const std::string& password, const std::string& verification,
                         FileAccess& access) {
        // A fresh copy for every run: files stays as the test built it, so a second run goes over
        // the same entries. removals and updates are not reset here and add up over several runs.
        remaining = files;
        return RunBatch(
            files, password, verification, options, prompt, busy,
            [this](std::size_t position) {
                // Recorded before the check, so that a wrong position still shows in removals.
                // ASSERT_LT leaves the lambda on failure, which keeps erase from being called with
                // an iterator past the end. Positions count in the list as already shortened.
                removals.push_back(position);
                ASSERT_LT(position, remaining.size());
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(position));
            },
            [this] { ++updates; }, NoRunMonitor(), access);
    }

    // Holds only after RunFiles has been called, since remaining is empty until then. It states
    // that the run ended before its finishing steps: no entry removed, no button update.
    void ExpectUntouchedRun() {
        EXPECT_THAT(removals, IsEmpty());
        EXPECT_EQ(updates, 0);
        EXPECT_EQ(remaining, files);
    }

    testing::TempFolder folder;
    PendingFileList files;
    // Both off, unlike the defaults of RunOptions, which ask before overwriting. A test that
    // leaves this alone gets no question about an existing output and keeps its sources.
    RunOptions options{false, false};
    testing::ScriptedPrompt prompt;
    testing::RecordingBusy busy;
    PendingFileList remaining;  // the list as RemoveFileAt leaves it
    std::vector<std::size_t> removals;
    int updates = 0;
};

// --- Entry checks -----------------------------------------------------------

TEST_F(BatchRun, EmptyListDoesNothingAtAll) {
    // An empty list ends the run before the busy indicator is shown, so even Show and Hide are
    // missing from the events.
    EXPECT_THAT(RunFiles().processed, IsEmpty());
    EXPECT_THAT(busy.events, IsEmpty());
    EXPECT_THAT(prompt.calls, IsEmpty());
    ExpectUntouchedRun();
}

struct MismatchCase {
    const char* name;
    const char* password;
    const char* verification;
};
// Differences at the edges of a comparison: the last byte, one byte more or less, and an empty
// text on either side. TrailingSpace shows that nothing is trimmed before comparing. PasswordEmpty
// shows the order of the checks, for an empty password judged first would bring up its own error.
const MismatchCase kMismatches[] = {
    {"OneByte", "secret", "secreT"}, {"Longer", "secret", "secret1"},
    {"Shorter", "secret", "secre"},  {"VerificationEmpty", "secret", ""},
    {"PasswordEmpty", "", "secret"}, {"TrailingSpace", "secret", "secret "},
};

class BatchRunMismatch : public BatchRun, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(BatchRunMismatch, PasswordsThatDifferDoNothingAndShowNothing) {
    const Bytes plain = PatternBytes(10);
    const std::string path = Add("a.txt", plain);
    EXPECT_THAT(RunFiles(GetParam().password, GetParam().verification).processed, IsEmpty());
    EXPECT_THAT(busy.events, IsEmpty());
    EXPECT_THAT(prompt.calls, IsEmpty());
    ExpectUntouchedRun();
    EXPECT_FALSE(FileExists(path + ".lkv"));
}

INSTANTIATE_TEST_SUITE_P(Texts, BatchRunMismatch, ::testing::ValuesIn(kMismatches),
                         CaseName<MismatchCase>);

struct RefusedPasswordCase {
    const char* name;
    const char* password;
    const char* message;
};
const char kSameBackwards[] =
    "The password reads the same backwards, so it would leave the files unchanged.\n"
    "Please choose another password.";
// Empty has a message of its own, although an empty text also reads the same backwards, so that
// check has to come first. The palindromes cover a single byte, equal bytes, and both an even
// length (abc, cba) and an odd one, where the middle e of racecar has no partner.
const RefusedPasswordCase kRefusedPasswords[] = {
    {"Empty", "", "Invalid password.\n"},         {"OneByte", "x", kSameBackwards},
    {"SameDigits", "111111", kSameBackwards},     {"EvenPalindrome", "abccba", kSameBackwards},
    {"OddPalindrome", "racecar", kSameBackwards},
};

class BatchRunRefusedPassword : public BatchRun,
                                public ::testing::WithParamInterface<RefusedPasswordCase> {};

TEST_P(BatchRunRefusedPassword, OneErrorAndNoFileTouched) {
    // Switched on so that a run that went past the check would also remove the source; the later
    // reads of the source and of the output's name would show it.
    options.deleteSourceFiles = true;
    const Bytes plain = PatternBytes(10);
    const std::string path = Add("a.txt", plain);
    EXPECT_THAT(RunFiles(GetParam().password).processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Error(GetParam().message)));
    EXPECT_THAT(busy.events, ElementsAre("Show", "Hide"));
    ExpectUntouchedRun();
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_FALSE(FileExists(path + ".lkv"));
}

INSTANTIATE_TEST_SUITE_P(Passwords, BatchRunRefusedPassword, ::testing::ValuesIn(kRefusedPasswords),
                         CaseName<RefusedPasswordCase>);

// One log of all that a run does on the window's side, so that the order of
// its steps shows.
class OrderLog : public UserPrompt, public BusyIndicator {
public:
    void ShowError(const std::string& text, const std::string&) override {
        events.push_back("ShowError " + text);
    }
    bool AskYesNo(const std::string& text, const std::string&) override {
        events.push_back("AskYesNo " + text);
        return true;
    }
    void Show() override { events.push_back("Show"); }
    void Hide() override { events.push_back("Hide"); }

    BatchResult Run(const PendingFileList& files, const std::string& password) {
        // One object serves as prompt and busy indicator, so their calls land in one sequence. The
        // removal callback only logs the position and leaves the list alone; positions still come
        // out shifted, which shows that the run does the shifting itself.
        return RunBatch(
            files, password, password, RunOptions{false, false}, *this, *this,
            [this](std::size_t position) {
                events.push_back("RemoveFileAt " + std::to_string(position));
            },
            [this] { events.push_back("UpdateButtons"); });
    }

    std::vector<std::string> events;
};

TEST(BatchRunOrder, RefusedPasswordIsReportedWhileTheCursorIsShown) {
    testing::TempFolder folder;
    const std::string path = folder.Path("a.txt");
    WriteFile(path, PatternBytes(10));
    for (const RefusedPasswordCase& refused : kRefusedPasswords) {
        OrderLog log;
        log.Run({path}, refused.password);
        EXPECT_THAT(log.events,
                    ElementsAre("Show", std::string("ShowError ") + refused.message, "Hide"))
            << refused.name;
    }
}

TEST(BatchRunOrder, ErrorsWhileBusyThenRemovalsThenHideThenUpdateButtons) {
    testing::TempFolder folder;
    // Entries 0 and 2 succeed. Removing entry 0 moves entry 2 down to position 1, which is why the
    // log has RemoveFileAt 1. The error for the missing file comes before both removals, so entry
    // 0 is not removed at once when its own file is done.
    const PendingFileList files = {folder.Path("a"), folder.Path("missing"), folder.Path("c")};
    WriteFile(files[0], PatternBytes(10));
    WriteFile(files[2], PatternBytes(10));
    OrderLog log;
    EXPECT_THAT(log.Run(files, kPassword).processed, ElementsAre(0u, 2u));
    EXPECT_THAT(log.events,
                ElementsAre("Show", "ShowError " + InputError(files[1]), "RemoveFileAt 0",
                            "RemoveFileAt 1", "Hide", "UpdateButtons"));
}

TEST_F(BatchRun, PasswordShorterThanSixBytesIsUsed) {
    const Bytes plain = PatternBytes(100);
    const std::string path = Add("a.txt", plain);
    EXPECT_THAT(RunFiles("abc").processed, ElementsAre(0u));
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, "abc"));
}

// --- The road of a file -----------------------------------------------------

TEST_F(BatchRun, EncryptsThenDecryptsByteForByte) {
    const Bytes plain = PatternBytes(300000);
    const std::string path = Add("a.txt", plain);
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, IsEmpty());
    EXPECT_THAT(busy.events, ElementsAre("Show", "Hide"));
    EXPECT_THAT(removals, ElementsAre(0u));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(ReadFile(path), plain) << "the source stays without the delete option";
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));

    // With the original gone, the last comparison can succeed only if the second run wrote the
    // file anew from the suffixed one. The suffix on the entry makes that run strip it, so
    // a.txt.lkv leads back to a.txt.
    fs::remove(path);
    files = {path + ".lkv"};
    removals.clear();
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_EQ(ReadFile(path), plain);
}

TEST_F(BatchRun, EmptyFileGivesEmptyOutput) {
    // No bytes at all is a complete transform: the output is still created under its name, and the
    // source is deleted as for a file with contents.
    const std::string path = Add("empty", Bytes{});
    options.deleteSourceFiles = true;
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, IsEmpty());
    EXPECT_TRUE(FileExists(path + ".lkv"));
    EXPECT_THAT(ReadFile(path + ".lkv"), IsEmpty());
    EXPECT_FALSE(FileExists(path));
}

TEST_F(BatchRun, KeyRestartsAtEveryFile) {
    // Equal contents must give equal outputs. If the second file went on where the first left off
    // in the key, its output would differ from ExpectedTransform, which knows nothing of an
    // earlier file.
    const Bytes plain = PatternBytes(1001);
    const std::string first = Add("first", plain);
    const std::string second = Add("second", plain);
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u, 1u));
    EXPECT_EQ(ReadFile(first + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_EQ(ReadFile(second + ".lkv"), ExpectedTransform(plain, kPassword));
}

TEST_F(BatchRun, ProcessedEntriesLeaveTheListInOrder) {
    AddMissing("one");
    Add("two", PatternBytes(10));
    AddMissing("three");
    Add("four", PatternBytes(10));
    AddMissing("five");
    // processed holds positions in the original list, removals those at the moment of erasing.
    // Erasing 1 leaves one, three, four, five, so four, once at 3, is erased at 2.
    EXPECT_THAT(RunFiles().processed, ElementsAre(1u, 3u));
    EXPECT_THAT(removals, ElementsAre(1u, 2u));
    EXPECT_THAT(remaining, ElementsAre(files[0], files[2], files[4]));
    EXPECT_THAT(prompt.calls, ElementsAre(Error(InputError(files[0])), Error(InputError(files[2])),
                                          Error(InputError(files[4]))));
    EXPECT_EQ(updates, 1);
}

TEST_F(BatchRun, EmptyEntryIsSkippedSilently) {
    files.push_back("");
    const std::string path = Add("a", PatternBytes(10));
    EXPECT_THAT(RunFiles().processed, ElementsAre(1u));
    EXPECT_THAT(prompt.calls, IsEmpty());
    EXPECT_THAT(remaining, ElementsAre(""));
}

TEST_F(BatchRun, OutputThatCannotBeOpenedIsReportedAndTheNextFileIsDone) {
    options.deleteSourceFiles = true;
    const Bytes plain = PatternBytes(5000);
    const std::string blocked = Add("blocked", plain);
    fs::create_directory(blocked + ".lkv");  // a folder cannot be opened for writing
    const std::string good = Add("good", plain);
    EXPECT_THAT(RunFiles().processed, ElementsAre(1u));
    EXPECT_THAT(prompt.calls, ElementsAre(Error(OutputError(blocked + ".lkv"))));
    EXPECT_EQ(ReadFile(blocked), plain);
    EXPECT_EQ(ReadFile(good + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_FALSE(FileExists(good));
    EXPECT_THAT(remaining, ElementsAre(blocked));
}

TEST_F(BatchRun, FileNamedOnlyTheSuffixGetsTheOutputErrorForItsFolder) {
    options.deleteSourceFiles = true;
    const Bytes plain = PatternBytes(10);
    const std::string path = Add(".lkv", plain);
    // Without its four-character suffix the output's name is the bare folder path with the
    // separator at its end: /t/.lkv becomes /t/. That names a folder, which cannot be written as a
    // file.
    const std::string folderWithSeparator = path.substr(0, path.size() - 4);
    EXPECT_THAT(RunFiles().processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Error(OutputError(folderWithSeparator))));
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_EQ(remaining, files);
}

TEST_F(BatchRun, SuffixedFileThatWasNeverEncryptedIsDecryptedAndComesBack) {
    const Bytes plain = PatternBytes(1000);
    const std::string path = Add("notes.lkv", plain);
    // The name alone chooses the direction: the suffix is taken off although the contents were
    // never transformed. The second run puts it on again and overwrites notes.lkv, and since the
    // transform undoes itself, the file holds its first bytes again.
    const std::string stripped = folder.Path("notes");
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_EQ(ReadFile(stripped), ExpectedTransform(plain, kPassword));

    files = {stripped};
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_THAT(prompt.calls, IsEmpty());
}

TEST_F(BatchRun, AnsweringNoLeavesEverythingAsItWas) {
    // With deletion on as well, a No has to protect the source too, not just the output. The
    // update still comes once, as the run got past the password check.
    options = {true, true};
    const Bytes plain = PatternBytes(100);
    const Bytes existing = PatternBytes(7, 2);
    const std::string path = Add("a.txt", plain);
    WriteFile(path + ".lkv", existing);
    prompt.AnswerNo();
    EXPECT_THAT(RunFiles().processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Question(OverwriteQuestion(path + ".lkv"))));
    EXPECT_EQ(ReadFile(path + ".lkv"), existing);
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_EQ(remaining, files);
    EXPECT_EQ(updates, 1);
}

TEST_F(BatchRun, MissingInputIsReportedBeforeAnyQuestionAboutItsOutput) {
    // No answer is queued, and the one expected call is the input error: the source has to be
    // opened before the user is asked about the output.
    options = {true, true};
    const std::string path = AddMissing("a.txt");
    const Bytes existing = PatternBytes(7, 2);
    WriteFile(path + ".lkv", existing);
    EXPECT_THAT(RunFiles().processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Error(InputError(path))));
    EXPECT_EQ(ReadFile(path + ".lkv"), existing);
}

TEST_F(BatchRun, AnsweringYesOverwrites) {
    options = {true, false};
    const Bytes plain = PatternBytes(100);
    const std::string path = Add("a.txt", plain);
    // The old output is longer than the new one, 5000 bytes against 100, so bytes left over from
    // it would make the comparison fail.
    WriteFile(path + ".lkv", PatternBytes(5000, 2));
    prompt.AnswerYes();
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, ElementsAre(Question(OverwriteQuestion(path + ".lkv"))));
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
}

TEST_F(BatchRun, WithoutTheAskOptionAnExistingOutputIsOverwrittenSilently) {
    const Bytes plain = PatternBytes(100);
    const std::string path = Add("a.txt", plain);
    WriteFile(path + ".lkv", PatternBytes(5000, 2));
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, IsEmpty());
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
}

TEST_F(BatchRun, ReadOnlyExistingOutputAfterYesGivesTheOutputError) {
    options = {true, true};
    const Bytes plain = PatternBytes(100);
    const Bytes existing = PatternBytes(7, 2);
    const std::string path = Add("a.txt", plain);
    WriteFile(path + ".lkv", existing);
    MakeReadOnly(path + ".lkv");
    prompt.AnswerYes();
    // A read-only file counts as such even for a user whom the system would
    // let write to it (Unix as root), as it does on Windows.
    EXPECT_THAT(RunFiles().processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Question(OverwriteQuestion(path + ".lkv")),
                                          Error(OutputError(path + ".lkv"))));
    EXPECT_EQ(ReadFile(path + ".lkv"), existing);
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_EQ(remaining, files);
    EXPECT_EQ(NamesIn(folder.Root()), Names({"a.txt", "a.txt.lkv"}));
}

TEST_F(BatchRun, DeleteOptionDeletesOnlyTheSourcesOfProcessedFiles) {
    options.deleteSourceFiles = true;
    const Bytes plain = PatternBytes(100);
    const std::string done = Add("done", plain);
    const std::string blocked = Add("blocked", plain);
    fs::create_directory(blocked + ".lkv");
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_FALSE(FileExists(done));
    EXPECT_EQ(ReadFile(done + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_EQ(ReadFile(blocked), plain);
}

TEST_F(BatchRun, SamePathTwiceWithDeleteProcessesItOnce) {
    options.deleteSourceFiles = true;
    const Bytes plain = PatternBytes(100);
    const std::string path = Add("a.txt", plain);
    // The first pass writes the output and deletes the source, so the second finds nothing to
    // open. Its error leaves one of the two equal entries in the list: removal goes by position,
    // not by path.
    files.push_back(path);
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, ElementsAre(Error(InputError(path))));
    EXPECT_THAT(remaining, ElementsAre(path));
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
}

TEST_F(BatchRun, LaterEntryReadsWhatAnEarlierOneWrote) {
    const Bytes plain = PatternBytes(1000);
    const std::string path = Add("a.txt", plain);
    // The second entry turns the fresh a.txt.lkv back into a.txt. Its output's name was read in
    // this run but not written by it, so the replacement is allowed; asking is off, so it happens
    // silently.
    files.push_back(path + ".lkv");
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u, 1u));
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_THAT(remaining, IsEmpty());
}

// --- Incomplete output: the source and its entry stay, the part is removed --

TEST_F(BatchRun, FolderAsInput) {
    options.deleteSourceFiles = true;
    const std::string path = folder.Path("folder");
    fs::create_directory(path);
    files.push_back(path);
    const std::string good = Add("good", PatternBytes(10));
    EXPECT_THAT(RunFiles().processed, ElementsAre(1u));
#ifdef _WIN32
    // Windows will not open a folder as a file at all.
    EXPECT_THAT(prompt.calls, ElementsAre(Error(InputError(path))));
#else
    // POSIX opens it, and the first read fails: that is no end of file, and
    // the fault is the source's.
    EXPECT_THAT(prompt.calls, ElementsAre(Error(ReadError(path))));
#endif
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_FALSE(FileExists(path + ".lkv"));
    EXPECT_THAT(remaining, ElementsAre(path));
    EXPECT_EQ(NamesIn(folder.Root()), Names({"folder", "good.lkv"}));
}

// --- Links under the output's name ------------------------------------------

// An output name that leads back to the source (a hard link, a symbolic
// link) is refused before anything is written, whatever the options: the
// source would otherwise be replaced by its own transform, or deleted as the
// only copy.
struct LinkToSourceCase {
    const char* name;
    bool symbolic;
    RunOptions options;
};
// The two options are in the order ask, delete. In the asking cases the expected calls hold no
// question, so the link is detected before the user is asked.
const LinkToSourceCase kLinksToSource[] = {
    {"HardLinkAsked", false, {true, false}},
    {"HardLinkDeleting", false, {false, true}},
#ifndef _WIN32
    {"SymbolicLinkAsked", true, {true, false}},
    {"SymbolicLinkDeleting", true, {false, true}},
#endif
};

class BatchRunLinkToSource : public BatchRun,
                             public ::testing::WithParamInterface<LinkToSourceCase> {};

TEST_P(BatchRunLinkToSource, IsRefusedAsInputAndNothingIsTouched) {
    options = GetParam().options;
    const Bytes plain = PatternBytes(kTransformBlockSize + 3);
    const std::string path = Add("a.txt", plain);
    if (GetParam().symbolic) {
        fs::create_symlink(testing::NativePath(path), testing::NativePath(path + ".lkv"));
    } else {
        fs::create_hard_link(testing::NativePath(path), testing::NativePath(path + ".lkv"));
    }
    EXPECT_THAT(RunFiles().processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Error(InputError(path))));
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_EQ(ReadFile(path + ".lkv"), plain);
    EXPECT_EQ(NamesIn(folder.Root()), Names({"a.txt", "a.txt.lkv"}));
}

INSTANTIATE_TEST_SUITE_P(Links, BatchRunLinkToSource, ::testing::ValuesIn(kLinksToSource),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

#ifndef _WIN32
// A link to /dev/full under the output's name once stood for a full disk;
// now the device is never written and the finished output takes the link's
// place (a real full disk is tested on a small file system of its own).
TEST_F(BatchRun, LinkToADeviceUnderTheOutputNameIsReplacedNotWrittenThrough) {
    options.deleteSourceFiles = true;
    const Bytes plain = PatternBytes(100);
    const std::string path = Add("a.txt", plain);
    // /dev/full accepts no data: a write to it fails with a no-space error. The entry can only
    // succeed if the output is written elsewhere and then takes the link's name.
    fs::create_symlink("/dev/full", path + ".lkv");
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, IsEmpty());
    EXPECT_FALSE(fs::is_symlink(path + ".lkv"));
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_FALSE(FileExists(path));
}
#endif

// Stands for a device that fails under one file, the way a real one does:
// a write takes what fits and then fails, a read delivers what it could and
// then reports an error; the temporary file cannot be created, or the
// finished one not put in place; or the system refuses a deletion.
class FaultyFileAccess : public FileAccess {
public:
    enum class OutputFault {
        kNone,
        kOpenFails,
        kWriteFails,
        kFlushFails,
        kCloseFails,
        kBytesLostSilently,
        kReplaceFails,
    };

    // Compared as an exact string with what the run asks to open: the source path for inputFails,
    // the output's final name for outputFault, not the temporary one.
    std::string faultyPath;  // input or output path the fault concerns
    OutputFault outputFault = OutputFault::kNone;
    bool inputFails = false;
    // Counts for read and for write faults alike; 0 makes the very first read or write fail.
    // RecordingOutput copies it when it is opened, so it has to be set before the run.
    std::size_t bytesBeforeFault = 0;
    std::set<std::string> undeletable;
    std::vector<bool> flushesToDisk;   // of every output, in order
    std::vector<bool> writersKeptOut;  // of every input opened, in order
    std::vector<std::string> events;   // flushes, moves and removals, in order
    int outputsOpened = 0;

    bool syncFails = false;

    std::unique_ptr<InputFile> OpenForReading(const std::string& path,
                                              const ReadMode& mode) override {
        writersKeptOut.push_back(mode.keepWritersOut);
        const bool fails = inputFails && path == faultyPath;
        return std::make_unique<RecordingInput>(path, mode, *this,
                                                fails ? bytesBeforeFault : kNoFault);
    }
    std::unique_ptr<OutputFile> OpenForWriting(const std::string& path) override {
        ++outputsOpened;
        const OutputFault fault = path == faultyPath ? outputFault : OutputFault::kNone;
        // A name in a folder that does not exist cannot be created.
        return std::make_unique<RecordingOutput>(
            fault == OutputFault::kOpenFails ? path + "-missing-folder/x" : path, *this, fault);
    }
    SystemError SyncFolderOf(const std::string& path) override {
        events.push_back("sync");
        // The real sync is made first in either case; syncFails changes only what the run is told.
        const SystemError synced = FileAccess::SyncFolderOf(path);
        return syncFails ? kDeviceError : synced;
    }

private:
    // The largest size_t stands for no limit. A real limit counts down to 0 and so never turns
    // into this value.
    static constexpr std::size_t kNoFault = static_cast<std::size_t>(-1);
#ifdef _WIN32
    static constexpr SystemError kDeviceError = 1117;  // ERROR_IO_DEVICE
    static constexpr SystemError kDenied = 5;          // ERROR_ACCESS_DENIED
#else
    static constexpr SystemError kDeviceError = EIO;
    static constexpr SystemError kDenied = EACCES;
#endif

    // Delivers `left` bytes and then fails as a real read error would;
    // its deletion is recorded and refused for an undeletable path.
    class RecordingInput : public InputFile {
    public:
        RecordingInput(const std::string& path, const ReadMode& mode, FaultyFileAccess& owner,
                       std::size_t left)
            : InputFile(path, mode), path_(path), owner_(owner), left_(left) {}
        std::size_t Read(unsigned char* buffer, std::size_t capacity) override {
            if (left_ == kNoFault) return InputFile::Read(buffer, capacity);
            // Cuts the request down to the bytes left and reports failure in the same call that
            // delivers the last of them. With kBlock + 7 left and reads of one block, the first
            // read gives a full block and leaves 7, the second gives 7 and fails. With 0 left the
            // first read gives nothing and fails at once.
            const std::size_t got = InputFile::Read(buffer, std::min(capacity, left_));
            left_ -= got;
            failed_ = left_ == 0;
            return got;
        }
        bool Failed() const override { return failed_ || InputFile::Failed(); }
        SystemError DeleteIfUnchanged(bool& changed) override {
            // Logged before the refusal, so a remove event means an attempt and not a success.
            // changed is set to false first, so a refusal reads as a failed deletion and not as a
            // source that changed.
            owner_.events.push_back("remove " + path_);
            changed = false;
            if (owner_.undeletable.count(path_) != 0) return kDenied;
            return InputFile::DeleteIfUnchanged(changed);
        }

    private:
        const std::string path_;
        FaultyFileAccess& owner_;
        std::size_t left_;
        bool failed_ = false;
    };

    class RecordingOutput : public OutputFile {
    public:
        RecordingOutput(const std::string& path, FaultyFileAccess& owner, OutputFault fault)
            : OutputFile(path), owner_(owner), fault_(fault), left_(owner.bytesBeforeFault) {}
        bool Write(const unsigned char* data, std::size_t size) override {
            // Up to left_ bytes go through; the write that crosses the limit puts down the bytes
            // that fit and drops the rest. With kBlock + 7 allowed and writes of one block, the
            // first leaves 7, the second stores 7 bytes and meets the fault.
            const bool writeFault =
                fault_ == OutputFault::kWriteFails || fault_ == OutputFault::kBytesLostSilently;
            if (!writeFault || size <= left_) {
                // The min keeps the unsigned left_ from wrapping below zero for an output without
                // a write fault, whose size may be larger than what is left.
                left_ -= std::min(left_, size);
                return OutputFile::Write(data, size);
            }
            OutputFile::Write(data, left_);
            left_ = 0;
            // The caller hears of success, here and for later writes as well, so the loss can be
            // noticed only by other means than Write's result.
            if (fault_ == OutputFault::kBytesLostSilently) {
                return true;
            }
            MarkFailed();
            return false;
        }
        bool Flush(bool toDisk) override {
            owner_.flushesToDisk.push_back(toDisk);
            owner_.events.push_back(toDisk ? "flush to disk" : "flush");
            const bool flushed = OutputFile::Flush(toDisk);
            if (fault_ == OutputFault::kFlushFails) {
                MarkFailed();
                return false;
            }
            return flushed;
        }
        // As a real close that fails: the file is closed, and the bytes the
        // system still held for it may be gone.
        bool Close() override {
            // Closed before the fault is looked at: the answer is false but no handle stays open,
            // which on Windows could keep the part from being removed.
            const bool closed = OutputFile::Close();
            return fault_ != OutputFault::kCloseFails && closed;
        }
        // As a move that the system refuses for good.
        SystemError PutInPlace(bool replacing) override {
            // With the fault set the base class is never asked to move, so the finished file still
            // stands under its temporary name and the run has to remove it.
            owner_.events.push_back("put in place");
            if (fault_ == OutputFault::kReplaceFails) return kDeviceError;
            return OutputFile::PutInPlace(replacing);
        }

    private:
        FaultyFileAccess& owner_;
        OutputFault fault_;
        std::size_t left_;
    };
};

enum class Blamed { kWrite, kRead, kOpen };
struct FaultCase {
    const char* name;
    FaultyFileAccess::OutputFault outputFault;
    bool inputFails;
    std::size_t bytesBeforeFault;
    Blamed blamed;
};
constexpr std::size_t kBlock = kTransformBlockSize;
using Fault = FaultyFileAccess::OutputFault;
// bytesBeforeFault matters for the read and write faults and is 0 elsewhere. A failed flush, close
// or move counts as an incomplete output, although all writes went through, so they share kWrite
// with the failed writes.
const FaultCase kFaults[] = {
    {"OpenFails", Fault::kOpenFails, false, 0, Blamed::kOpen},
    {"FirstWriteFails", Fault::kWriteFails, false, 0, Blamed::kWrite},
    {"WriteFailsInTheFirstBlock", Fault::kWriteFails, false, 1000, Blamed::kWrite},
    {"WriteFailsInALaterBlock", Fault::kWriteFails, false, kBlock + 7, Blamed::kWrite},
    {"FlushFails", Fault::kFlushFails, false, 0, Blamed::kWrite},
    {"CloseFails", Fault::kCloseFails, false, 0, Blamed::kWrite},
    {"BytesLostWithoutAnError", Fault::kBytesLostSilently, false, kBlock + 7, Blamed::kWrite},
    {"ReplaceFails", Fault::kReplaceFails, false, 0, Blamed::kWrite},
    {"FirstReadFails", Fault::kNone, true, 0, Blamed::kRead},
    {"ReadFailsInTheFirstBlock", Fault::kNone, true, 1000, Blamed::kRead},
    {"ReadFailsInALaterBlock", Fault::kNone, true, kBlock + 7, Blamed::kRead},
};

// Each fault with the output's name free, and with an older file under it.
class BatchRunFault : public BatchRun,
                      public ::testing::WithParamInterface<std::tuple<FaultCase, bool>> {};

TEST_P(BatchRunFault, SourceEntryAndWhatStoodUnderTheOutputNameStayAndNoPartIsLeft) {
    const FaultCase& c = std::get<0>(GetParam());
    const bool outputExisted = std::get<1>(GetParam());
    options.deleteSourceFiles = true;
    // Two blocks and 5 bytes: a limit of kBlock + 7 is then reached in the second block, with one
    // block already through and a last part still to come.
    const Bytes plain = PatternBytes(2 * kBlock + 5);
    const Bytes older = PatternBytes(3000, 9);
    const std::string bad = Add("bad", plain);
    const std::string good = Add("good", plain);
    if (outputExisted) WriteFile(bad + ".lkv", older);
    FaultyFileAccess access;
    // The fault concerns the path on its own side, the source for a read fault and the output's
    // name for the rest. good matches neither and goes through, which shows that one failing file
    // does not end the run.
    access.faultyPath = c.inputFails ? bad : bad + ".lkv";
    access.outputFault = c.outputFault;
    access.inputFails = c.inputFails;
    access.bytesBeforeFault = c.bytesBeforeFault;

    EXPECT_THAT(RunFiles(access).processed, ElementsAre(1u));
    const std::string message = c.blamed == Blamed::kRead    ? ReadError(bad)
                                : c.blamed == Blamed::kWrite ? IncompleteError(bad + ".lkv")
                                                             : OutputError(bad + ".lkv");
    EXPECT_THAT(prompt.calls, ElementsAre(Error(message)));
    EXPECT_EQ(ReadFile(bad), plain);
    if (outputExisted) {
        EXPECT_EQ(ReadFile(bad + ".lkv"), older);
        EXPECT_EQ(NamesIn(folder.Root()), Names({"bad", "bad.lkv", "good.lkv"}));
    } else {
        EXPECT_FALSE(FileExists(bad + ".lkv"));
        EXPECT_EQ(NamesIn(folder.Root()), Names({"bad", "good.lkv"}));
    }
    EXPECT_THAT(remaining, ElementsAre(bad));
    EXPECT_EQ(ReadFile(good + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_FALSE(FileExists(good));
}

INSTANTIATE_TEST_SUITE_P(Faults, BatchRunFault,
                         ::testing::Combine(::testing::ValuesIn(kFaults), ::testing::Bool()),
                         [](const auto& testCase) {
                             // Eleven faults with two states each give 22 cases, with names such
                             // as FlushFails_NameFree. false comes from Bool as the free name,
                             // true as the older file.
                             return std::string(std::get<0>(testCase.param).name) +
                                    (std::get<1>(testCase.param) ? "_OverAnOlderFile"
                                                                 : "_NameFree");
                         });

TEST_F(BatchRun, YesThenAFailingWriteKeepsTheOldOutputByteForByte) {
    options = {true, false};
    const Bytes plain = PatternBytes(2 * kBlock + 5);
    // An older output of kBlock + 99 bytes and a fault after kBlock + 7: written in place, the
    // older file would already have lost its first kBlock + 7 bytes when the write fails.
    const Bytes older = PatternBytes(kBlock + 99, 4);
    const std::string path = Add("a.txt", plain);
    WriteFile(path + ".lkv", older);
    prompt.AnswerYes();
    FaultyFileAccess access;
    access.faultyPath = path + ".lkv";
    access.outputFault = Fault::kWriteFails;
    access.bytesBeforeFault = kBlock + 7;
    EXPECT_THAT(RunFiles(access).processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Question(OverwriteQuestion(path + ".lkv")),
                                          Error(IncompleteError(path + ".lkv"))));
    EXPECT_EQ(ReadFile(path + ".lkv"), older);
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_EQ(NamesIn(folder.Root()), Names({"a.txt", "a.txt.lkv"}));
}

TEST_F(BatchRun, ReadOnlyOutputWithoutTheQuestionIsReportedBeforeAnythingIsWritten) {
    options = {false, true};
    const Bytes plain = PatternBytes(100);
    const Bytes existing = PatternBytes(7, 2);
    const std::string path = Add("a.txt", plain);
    WriteFile(path + ".lkv", existing);
    MakeReadOnly(path + ".lkv");
    // No fault is set; the object serves for its outputsOpened count, which shows that the
    // read-only mark is noticed before even a temporary file is created.
    FaultyFileAccess access;
    EXPECT_THAT(RunFiles(access).processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Error(OutputError(path + ".lkv"))));
    EXPECT_EQ(access.outputsOpened, 0);
    EXPECT_EQ(ReadFile(path + ".lkv"), existing);
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_EQ(NamesIn(folder.Root()), Names({"a.txt", "a.txt.lkv"}));
}

TEST_F(BatchRun, OtherWritersAreKeptOutOnlyOfSourcesThatWillBeDeleted) {
    Add("a", PatternBytes(10));
    FaultyFileAccess access;
    // Both runs go over the same entry, since RunFiles shortens remaining and not files. The first
    // leaves the source in place, the second may delete it, so the record reads false, then true.
    RunFiles(access);
    options.deleteSourceFiles = true;
    RunFiles(access);
    EXPECT_THAT(access.writersKeptOut, ElementsAre(false, true));
}

// --- The temporary file -------------------------------------------------------

TEST(TemporaryPath, BesideItsOutputMarkedUnfinishedAndNeverASuffixedName) {
    testing::TempFolder folder;
    // 240 characters plus the 8 of .partial make 248, which leaves 7 under the limit of 255 for
    // whatever else goes into the name.
    const std::string longName(240, 'n');
    // The literal is split after \x88 because a hexadecimal escape takes in all hex digits that
    // follow, and a, f and e are such digits. The two escaped bytes form one UTF-8 letter beyond
    // ASCII.
    const std::string outputs[] = {folder.Path("a.txt.lkv"), folder.Path("a.txt"),
                                   folder.Path("\xC4\x88"
                                               "afe.txt.lkv"),
                                   folder.Path(longName)};
    for (const std::string& output : outputs) {
        const std::string first = TemporaryPathFor(output, 0);
        const fs::path asPath = testing::NativePath(first);
        EXPECT_EQ(asPath.parent_path(), testing::NativePath(output).parent_path()) << first;
        EXPECT_NE(first.substr(first.size() - 4), ".lkv") << first;
        EXPECT_EQ(first.substr(first.size() - 8), ".partial") << first;
        EXPECT_LE(asPath.filename().u8string().size(), 255u) << first;
        // The number tells attempts apart, so a taken name can be left for the next one, while the
        // same number gives the same name again.
        EXPECT_NE(TemporaryPathFor(output, 1), first);
        EXPECT_EQ(TemporaryPathFor(output, 0), first) << "the same within one process";
    }
    EXPECT_EQ(NameOf(TemporaryPathFor(outputs[0], 0)).rfind("a.txt.lkv.", 0), 0u)
        << "names the output it stands for";
    // The long name has to be recognised as well, whatever was done to fit it in. The ending
    // .partial alone is not enough, as a user's own notes.partial must not pass for a leftover.
    EXPECT_TRUE(IsTemporaryName(NameOf(TemporaryPathFor(outputs[3], 5))));
    EXPECT_FALSE(IsTemporaryName("notes.partial"));
    EXPECT_FALSE(IsTemporaryName("a.txt.lkv"));
}

// Natively a leftover cannot be told from a file another run is writing,
// so it stays; Windows removes one that no program has open.
TEST_F(BatchRun, StaleTemporaryFilesOfTheSameNamesNeverMakeARunFail) {
    const Bytes plain = PatternBytes(100);
    const std::string path = Add("a.txt", plain);
    const Bytes stale = PatternBytes(50, 3);
    // Names repeat within one process, so these are the very ones the run gets for this output
    // under the numbers 0 and 1.
    const std::string staleNames[] = {TemporaryPathFor(path + ".lkv", 0),
                                      TemporaryPathFor(path + ".lkv", 1)};
    for (const std::string& name : staleNames) WriteFile(name, stale);
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, IsEmpty());
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
#ifdef _WIN32
    EXPECT_EQ(NamesIn(folder.Root()), Names({"a.txt", "a.txt.lkv"}));
#else
    for (const std::string& name : staleNames) EXPECT_EQ(ReadFile(name), stale);
    EXPECT_EQ(NamesIn(folder.Root()),
              Names({"a.txt", "a.txt.lkv", NameOf(staleNames[0]), NameOf(staleNames[1])}));
#endif
}

// An input that another party closes under the run after it was opened, so
// that the cipher's own refusals, which a sound run never meets, show.
class ClosingUnderTheRunAccess : public FileAccess {
public:
    ClosingUnderTheRunAccess(std::string path, int openChecks)
        : path_(std::move(path)), openChecks_(openChecks) {}
    std::unique_ptr<InputFile> OpenForReading(const std::string& path,
                                              const ReadMode& mode) override {
        if (path != path_) {
            return FileAccess::OpenForReading(path, mode);
        }
        return std::make_unique<ClosingInput>(path, openChecks_);
    }

private:
    class ClosingInput : public InputFile {
    public:
        ClosingInput(const std::string& path, int openChecks)
            : InputFile(path), openChecks_(openChecks) {}
        // The count goes down on every question, hence mutable in a const method. Starting at 1,
        // the first call sees 1 > 0 and asks the real file, the second sees 0 and answers false,
        // as do the later ones.
        bool IsOpen() const override { return openChecks_-- > 0 && InputFile::IsOpen(); }

    private:
        mutable int openChecks_;
    };
    std::string path_;
    int openChecks_;
};

struct RefusalCase {
    const char* name;
    int openChecksBeforeClosing;
    bool namesTheInput;
    const char* message;  // before the quoted input path, or the whole text
};
// The number says how many questions are passed on to the real file. With 1 the refusal comes when
// the cipher is given the streams; with 2 the streams are accepted and the transform refuses.
const RefusalCase kRefusals[] = {
    {"StreamsRefused", 1, false, "Unable to access file streams."},
    {"TransformRefused", 2, true, "Unable to process "},
};

class BatchRunRefusal : public BatchRun, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(BatchRunRefusal, ErrorShownNothingUnderTheOutputNameAndTheNextFileDone) {
    options.deleteSourceFiles = true;
    const Bytes plain = PatternBytes(100);
    const std::string bad = Add("bad", plain);
    const std::string good = Add("good", plain);
    ClosingUnderTheRunAccess access(bad, GetParam().openChecksBeforeClosing);
    EXPECT_THAT(RunFiles(access).processed, ElementsAre(1u));
    const std::string message = GetParam().namesTheInput ? GetParam().message + Quoted(bad) + "."
                                                         : std::string(GetParam().message);
    EXPECT_THAT(prompt.calls, ElementsAre(Error(message)));
    EXPECT_EQ(ReadFile(bad), plain);
    EXPECT_FALSE(FileExists(bad + ".lkv"));
    EXPECT_THAT(remaining, ElementsAre(bad));
    EXPECT_EQ(ReadFile(good + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_EQ(NamesIn(folder.Root()), Names({"bad", "good.lkv"}));
}

INSTANTIATE_TEST_SUITE_P(Refusals, BatchRunRefusal, ::testing::ValuesIn(kRefusals),
                         CaseName<RefusalCase>);

TEST_F(BatchRun, OutputReachesTheDiskAndItsNameBeforeItsSourceIsDeleted) {
    Add("a", PatternBytes(10));
    FaultyFileAccess access;
    // The first run keeps the source and finds the output's name free, so a plain flush and no
    // sync are enough. The second deletes, so the order is flush to disk, move, sync of the
    // folder, and only then removal: a crash before the last step still leaves the source. The
    // events of both runs are in one list.
    RunFiles(access);
    options.deleteSourceFiles = true;
    RunFiles(access);
    EXPECT_THAT(access.flushesToDisk, ElementsAre(false, true));
    EXPECT_THAT(access.events, ElementsAre("flush", "put in place", "flush to disk", "put in place",
                                           "sync", "remove " + files[0]));
}

// A file that the output replaces is gone once it is moved in, so the new
// one must be on the disk first, whether or not the source is deleted.
TEST_F(BatchRun, AnOutputThatReplacesAFileReachesTheDiskFirstEvenKeepingTheSource) {
    options = {false, false};
    const Bytes plain = PatternBytes(100);
    const std::string path = Add("a", plain);
    WriteFile(path + ".lkv", PatternBytes(7, 2));
    FaultyFileAccess access;
    EXPECT_THAT(RunFiles(access).processed, ElementsAre(0u));
    EXPECT_THAT(access.flushesToDisk, ElementsAre(true));
    EXPECT_THAT(access.events, ElementsAre("flush to disk", "put in place", "sync"));
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_EQ(ReadFile(path), plain);
}

TEST_F(BatchRun, AFolderWhoseNewNameCannotReachTheDiskKeepsTheSource) {
    options.deleteSourceFiles = true;
    const Bytes plain = PatternBytes(100);
    const std::string path = Add("a", plain);
    FaultyFileAccess access;
    // The move has been made by the time the sync fails, but a name that may not last is no ground
    // to delete the source. The entry counts as failed and is reported like an incomplete output.
    access.syncFails = true;
    EXPECT_THAT(RunFiles(access).processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Error(IncompleteError(path + ".lkv"))));
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_THAT(access.events, ::testing::Not(::testing::Contains("remove " + path)));
}

// --- A source that cannot be deleted ----------------------------------------

TEST_F(BatchRun, RefusedDeletionIsReportedAndTheEntryStillLeaves) {
    options.deleteSourceFiles = true;
    const Bytes plain = PatternBytes(100);
    const std::string kept = Add("kept", plain);
    const std::string gone = Add("gone", plain);
    FaultyFileAccess access;
    // The output is complete, so the entry counts as processed and leaves the list; only the
    // message tells that the source is still there. gone shows that the refusal does not stop
    // later deletions.
    access.undeletable = {kept};
    EXPECT_THAT(RunFiles(access).processed, ElementsAre(0u, 1u));
    EXPECT_THAT(prompt.calls, ElementsAre(Error(DeleteError(kept))));
    EXPECT_THAT(remaining, IsEmpty());
    EXPECT_EQ(ReadFile(kept), plain);
    EXPECT_EQ(ReadFile(kept + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_FALSE(FileExists(gone));
}

#ifdef _WIN32
TEST_F(BatchRun, ReadOnlySourceCannotBeDeletedAndSaysSo) {
    options.deleteSourceFiles = true;
    const Bytes plain = PatternBytes(100);
    const std::string path = Add("a.txt", plain);
    // Windows refuses to delete a file with the read-only attribute. On Unix deletion depends on
    // the folder's permissions instead, so the expectation holds for Windows alone.
    MakeReadOnly(path);
    EXPECT_THAT(RunFiles().processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, ElementsAre(Error(DeleteError(path))));
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
}
#endif

// --- The run's monitor -------------------------------------------------------

// Records every block it is told of and stops the run after `stopAfter` of
// them (never when 0).
class CountingMonitor final : public RunMonitor {
public:
    explicit CountingMonitor(std::size_t stopAfter = 0) : stopAfter_(stopAfter) {}
    bool OnProgress(const std::string& path, std::uint64_t done, std::uint64_t total) override {
        // Recorded before the answer, so the block that stops the run is in calls too. With
        // stopAfter_ 2 the first call gives 1 < 2 and goes on; at the second, 2 < 2 is false and
        // the run stops.
        calls.push_back({path, done, total});
        return stopAfter_ == 0 || calls.size() < stopAfter_;
    }
    struct Call {
        std::string path;
        std::uint64_t done;
        std::uint64_t total;
    };
    std::vector<Call> calls;

private:
    std::size_t stopAfter_;
};

class BatchRunMonitored : public BatchRun {
protected:
    BatchResult RunMonitored(RunMonitor& monitor) {
        remaining = files;
        return RunBatch(
            files, kPassword, kPassword, options, prompt, busy,
            [this](std::size_t position) {
                removals.push_back(position);
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(position));
            },
            [this] { ++updates; }, monitor);
    }
};

TEST_F(BatchRunMonitored, EveryBlockIsToldWithTheFileSize) {
    // Two blocks and 5 bytes make three calls: done is one block, then two, then the full size,
    // while total is the full size from the first call on.
    const std::uint64_t size = 2 * kTransformBlockSize + 5;
    const std::string path = Add("big.bin", PatternBytes(static_cast<std::size_t>(size)));
    CountingMonitor monitor;
    const BatchResult result = RunMonitored(monitor);
    EXPECT_THAT(result.processed, ElementsAre(0u));
    EXPECT_FALSE(result.stopped);
    ASSERT_EQ(monitor.calls.size(), 3u);
    EXPECT_EQ(monitor.calls[0].path, path);
    EXPECT_EQ(monitor.calls[0].done, kTransformBlockSize);
    EXPECT_EQ(monitor.calls[2].done, size);
    for (const auto& call : monitor.calls) EXPECT_EQ(call.total, size);
}

TEST_F(BatchRunMonitored, StoppedRunKeepsTheSourceLeavesNoOutputAndStartsNoLaterFile) {
    options.deleteSourceFiles = true;
    const Bytes small = PatternBytes(100);
    const std::string first = Add("first.txt", small);
    const Bytes big = PatternBytes(3 * kTransformBlockSize);
    const std::string second = Add("second.bin", big);
    const std::string third = Add("third.txt", small);
    CountingMonitor monitor(2);  // the small file's one block, then the big file's first
    const BatchResult result = RunMonitored(monitor);
    EXPECT_TRUE(result.stopped);
    // The first file was finished before the stop, so it counts as processed, its entry leaves and
    // its source is deleted; the stop itself brings up no message.
    EXPECT_THAT(result.processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, IsEmpty());
    EXPECT_FALSE(FileExists(first));
    EXPECT_EQ(ReadFile(second), big);
    EXPECT_FALSE(FileExists(second + ".lkv"));
    EXPECT_EQ(ReadFile(third), small);
    EXPECT_FALSE(FileExists(third + ".lkv"));
    EXPECT_THAT(removals, ElementsAre(0u));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(NamesIn(folder.Root()), Names({"first.txt.lkv", "second.bin", "third.txt"}))
        << "the part of the stopped file is gone";
}

TEST_F(BatchRunMonitored, StopOverAnOlderOutputKeepsItByteForByte) {
    const Bytes big = PatternBytes(3 * kTransformBlockSize);
    const std::string path = Add("big.bin", big);
    // Half a block: the first block written in place would already have covered it, yet it must
    // survive a stop after the second.
    const Bytes older = PatternBytes(kTransformBlockSize / 2, 5);
    WriteFile(path + ".lkv", older);
    CountingMonitor monitor(2);
    EXPECT_TRUE(RunMonitored(monitor).stopped);
    EXPECT_EQ(ReadFile(path + ".lkv"), older);
    EXPECT_EQ(ReadFile(path), big);
    EXPECT_EQ(NamesIn(folder.Root()), Names({"big.bin", "big.bin.lkv"}));
}

}  // namespace
}  // namespace lockvane
