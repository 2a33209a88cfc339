// The file calls at the Windows boundary, under Wine: names the ANSI code
// page cannot hold, paths past MAX_PATH, and another program holding a file.
#ifdef _WIN32

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/batch_run.h"
#include "core/platform_files.h"
#include "core/tests/test_support.h"
#include "text/unicode_text.h"

namespace lockvane {
namespace {

using testing::Bytes;
using ::testing::ElementsAre;
using testing::Error;
using testing::ExpectedTransform;
using testing::FileExists;
using ::testing::IsEmpty;
using testing::NamesIn;
using testing::PatternBytes;
using testing::Question;
using testing::ReadFile;
using testing::WriteFile;

// Shared by the runs and by ExpectedTransform. As the transform is an XOR, a second run with the
// same password turns an .lkv file back into its source.
const char kPassword[] = "secret";

// Puts an expected list into the byte order that NamesIn returns. "Cafe.txt" comes before a name
// starting with \xC4, because std::string compares bytes as unsigned and 0x43 is less than 0xC4.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

class WindowsFiles : public ::testing::Test {
protected:
    // The second flag of RunOptions is the delete option; the tests that expect a question set the
    // first. Each call resets `remaining` to `files`, but `prompt.calls` keeps growing over the
    // runs of one test.
    BatchResult Run(const RunOptions& options) {
        return testing::RunPaths(files, kPassword, options, prompt, remaining);
    }
    testing::TempFolder folder;
    PendingFileList files;
    PendingFileList remaining;
    testing::ScriptedPrompt prompt;
};

// U+0108 may be best-fitted to a plain "C" when a name is squeezed into an ANSI code page, and the
// run would then take Cafe.txt. The two files hold different patterns, so a mix-up shows in the
// contents as well as in the names.
TEST_F(WindowsFiles, LookAlikeBesideItsPlainTwinIsTheOneEncryptedAndDeleted) {
    const Bytes chosen = PatternBytes(3000, 1);
    const Bytes twin = PatternBytes(3000, 2);
    // The literal is split because a hex escape swallows all the hex digits after it: "\x88afe"
    // would be read as one oversized escape.
    const std::string path = folder.Path(
        "\xC4\x88"
        "afe.txt");  // "Ĉafe.txt"
    WriteFile(path, chosen);
    WriteFile(folder.Path("Cafe.txt"), twin);
    files = {path};
    EXPECT_THAT(Run(RunOptions{true, true}).processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, IsEmpty());
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(chosen, kPassword));
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(ReadFile(folder.Path("Cafe.txt")), twin);
    // The whole listing is compared, so a leftover working file or an output beside the twin fails
    // here too.
    EXPECT_EQ(NamesIn(folder.Root()), Sorted({"Cafe.txt",
                                              "\xC4\x88"
                                              "afe.txt.lkv"}));
}

// Each name makes a round trip: the first run turns the file into its .lkv form and deletes it,
// the second does the reverse. A name damaged in either direction would leave a different entry in
// the folder.
TEST_F(WindowsFiles, NamesOutsideTheCodePageGoThereAndBack) {
    const char* const names[] = {
        "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt",  // Cyrillic
        "\xE6\x96\x87\xE6\x9B\xB8.txt",                  // CJK
        "\xF0\x9F\x94\x92 locked.txt",                   // an emoji, a surrogate pair
        "e\xCC\x81t\xC3\xA9.txt",                        // a combining mark
    };
    for (const char* name : names) {
        const Bytes plain = PatternBytes(1500, 3);
        const std::string path = folder.Path(name);
        WriteFile(path, plain);
        files = {path};
        EXPECT_THAT(Run(RunOptions{true, true}).processed, ElementsAre(0u)) << name;
        EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword)) << name;
        EXPECT_FALSE(FileExists(path)) << name;
        // The first run has deleted `path`, so the second can write there without raising the
        // overwrite question.
        files = {path + ".lkv"};
        EXPECT_THAT(Run(RunOptions{true, true}).processed, ElementsAre(0u)) << name;
        EXPECT_EQ(ReadFile(path), plain) << name;
        EXPECT_EQ(NamesIn(folder.Root()), std::vector<std::string>{name}) << name;
        // The next round expects a folder with one entry, so this round's file has to go first.
        DeleteFileW(Utf8ToWide(path).c_str());
    }
    // Checked once after the loop, since `calls` gathers the boxes of all eight runs.
    EXPECT_THAT(prompt.calls, IsEmpty());
}

TEST_F(WindowsFiles, FullWidthTraversalNameStaysInItsFolder) {
    const std::string inner = folder.Path("inner");
    CreateDirectoryW(Utf8ToWide(inner).c_str(), nullptr);
    const Bytes plain = PatternBytes(2000, 4);
    const Bytes decoy = PatternBytes(2000, 5);
    // "．．＼x.txt": full-width full stops and backslash, which best fit
    // would turn into "..\x.txt".
    const std::string path = inner + "\\\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCx.txt";
    WriteFile(path, plain);
    // The decoy lies where "..\x.txt" would lead from `inner`. If the name were narrowed, the run
    // would read and delete this file instead of the chosen one.
    WriteFile(folder.Path("x.txt"), decoy);
    files = {path};
    EXPECT_THAT(Run(RunOptions{true, true}).processed, ElementsAre(0u));
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
    // No split is needed in this literal: "x" is not a hex digit, so the escape before it ends by
    // itself.
    EXPECT_EQ(NamesIn(inner),
              std::vector<std::string>{"\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCx.txt.lkv"});
    EXPECT_EQ(NamesIn(folder.Root()), Sorted({"inner", "x.txt"}));
    EXPECT_EQ(ReadFile(folder.Path("x.txt")), decoy);
}

// Set up and read back through the long form directly, so that the check
// does not lean on the code it checks.
std::wstring LongForm(const std::string& path) { return L"\\\\?\\" + Utf8ToWide(path); }

void WriteLong(const std::string& path, const Bytes& bytes) {
    HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    // The leading :: below picks the Windows call; the bare name would find the test helper
    // brought in by the using declaration.
    DWORD written = 0;
    EXPECT_TRUE(
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);
}

// Returns a value, so it can use EXPECT but not ASSERT. After a failed open the test is marked as
// failed and the result is empty.
Bytes ReadLong(const std::string& path) {
    HANDLE file = CreateFileW(LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    // One read into 1 MiB is enough for these tests, whose files have at most 5000 bytes; a longer
    // file would come back cut off.
    Bytes bytes(1 << 20);
    DWORD got = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(file);
    bytes.resize(got);
    return bytes;
}

// GetFileAttributesW gives the same value for every failure, so false means that the path could
// not be looked up, whatever the reason.
bool ExistsLong(const std::string& path) {
    return GetFileAttributesW(LongForm(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST_F(WindowsFiles, PathLongerThan300CharactersIsProcessedAndItsSourceDeleted) {
    std::vector<std::string> chain;
    std::string at = folder.Root();
    // Five levels of one backslash and 60 letters add 305 characters to the root. Each part stays
    // well under the usual limit for a single name, so it is the length of the whole path that is
    // tested.
    for (int depth = 0; depth < 5; ++depth) {
        at += "\\" + std::string(60, static_cast<char>('a' + depth));
        ASSERT_TRUE(CreateDirectoryW(LongForm(at).c_str(), nullptr)) << at;
        chain.push_back(at);
    }
    const std::string path = at + "\\long \xC4\x88.txt";
    // Windows counts path length in UTF-16 units, not UTF-8 bytes, so the length is measured after
    // conversion.
    ASSERT_GT(Utf8ToUtf16(path).size(), 300u);
    const Bytes plain = PatternBytes(5000, 6);
    WriteLong(path, plain);
    files = {path};
    EXPECT_THAT(Run(RunOptions{true, true}).processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls, IsEmpty());
    EXPECT_EQ(ReadLong(path + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_FALSE(ExistsLong(path));

    // The way back has the long path as its output, where the first run had it as its source.
    files = {path + ".lkv"};
    EXPECT_THAT(Run(RunOptions{true, true}).processed, ElementsAre(0u));
    EXPECT_EQ(ReadLong(path), plain);
    EXPECT_FALSE(ExistsLong(path + ".lkv"));

    DeleteFileW(LongForm(path).c_str());
    // RemoveDirectoryW takes only empty folders, so the chain is undone from the innermost
    // outwards.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        RemoveDirectoryW(LongForm(*it).c_str());
    }
}

TEST_F(WindowsFiles, QuestionAndErrorsNameTheRealPath) {
    const std::string name =
        "\xC4\x88"
        "afe \xD0\x96.txt";
    const std::string path = folder.Path(name);
    const Bytes existing = PatternBytes(10, 7);
    WriteFile(path, PatternBytes(10, 8));
    WriteFile(path + ".lkv", existing);
    const std::string missing = folder.Path("\xE6\x96\x87 missing.txt");
    // The order matters: the refused overwrite comes first, so the error about the second file
    // also shows that a "No" skips one file and does not end the run.
    files = {path, missing};
    prompt.AnswerNo();
    EXPECT_THAT(Run(RunOptions{true, false}).processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Question("Overwrite file \"" + path + ".lkv\"?"),
                                          Error("Could not open \"" + missing + "\" for input.")));
    // The old output has its own seed, so even a partial overwrite would show.
    EXPECT_EQ(ReadFile(path + ".lkv"), existing);
}

// A Windows name may hold a lone surrogate, and that name is not its U+FFFD
// twin's: a run given the one never reads or deletes the other. Windows can
// hold both names; Wine, whose files have UTF-8 names underneath, cannot hold
// the lone one at all, and must then find nothing under it.
TEST_F(WindowsFiles, ALoneSurrogateNameIsNotItsReplacementCharacterTwin) {
    const std::string lone = folder.Root() + "\\" +
                             Utf16ToUtf8(
                                 u"a\xD800"
                                 u"b.txt");
    const std::string twin = folder.Root() + "\\" + Utf16ToUtf8(u"a\uFFFDb.txt");
    // A converter that replaced the lone surrogate with U+FFFD would make both strings equal, and
    // the rest of the test would then prove nothing.
    EXPECT_NE(lone, twin);
    const Bytes twinBytes = PatternBytes(2000, 9);
    WriteLong(twin, twinBytes);
    const Bytes chosen = PatternBytes(2000, 10);
    // A trial creation finds out whether the system can hold the name. The trial file is deleted
    // again because WriteLong uses CREATE_NEW and would fail on it.
    HANDLE made = CreateFileW(LongForm(lone).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool systemHoldsIt = made != INVALID_HANDLE_VALUE;
    if (systemHoldsIt) {
        CloseHandle(made);
        DeleteFileW(LongForm(lone).c_str());
        WriteLong(lone, chosen);
    }
    files = {lone};
    const BatchResult result = Run(RunOptions{true, true});
    // These two checks hold in both cases: the twin is neither changed nor used as a source.
    EXPECT_EQ(ReadLong(twin), twinBytes);
    EXPECT_FALSE(ExistsLong(twin + ".lkv"));
    if (systemHoldsIt) {
        EXPECT_THAT(result.processed, ElementsAre(0u));
        EXPECT_EQ(ReadLong(lone + ".lkv"), ExpectedTransform(chosen, kPassword));
        EXPECT_FALSE(ExistsLong(lone));
        DeleteFileW(LongForm(lone + ".lkv").c_str());
    } else {
        EXPECT_THAT(result.processed, IsEmpty());
        EXPECT_THAT(prompt.calls, ElementsAre(Error("Could not open \"" + lone + "\" for input.")));
        EXPECT_FALSE(ExistsLong(lone + ".lkv"));
    }
    DeleteFileW(LongForm(twin).c_str());
}

// A real second process holding a file open, started from beside this test
// program, and ended when the object goes.
class HoldingProcess {
public:
    // Starts the helper with pipes as its standard input and output, then blocks until it writes
    // one byte or its output closes. Holds() is therefore settled when the constructor returns:
    // true after a '1', false after anything else or a failed start.
    HoldingProcess(const wchar_t* mode, const std::string& path) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE childInput = nullptr, childOutput = nullptr;
        CreatePipe(&childInput, &input_, &inherit, 0);
        CreatePipe(&output_, &childOutput, &inherit, 0);
        // Both pipe ends were created inheritable. If the child also got `input_`, it would hold
        // the writing end of its own input, never see that input end, and the destructor would
        // wait forever.
        SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring program = self;
        // Keeps everything up to and including the last backslash, so "C:\t\tests.exe" gives
        // "C:\t\core_hold_open.exe".
        program = program.substr(0, program.find_last_of(L'\\') + 1) + L"core_hold_open.exe";
        std::wstring commandLine =
            L"\"" + program + L"\" " + mode + L" \"" + Utf8ToWide(path) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION started{};
        // CreateProcessW may write into the command line, so it gets the string's own buffer.
        // Handle inheritance must be on for the pipe ends to reach the child.
        if (CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                           nullptr, &startup, &started)) {
            process_ = started.hProcess;
            CloseHandle(started.hThread);
        }
        // The child has its own copies by now. With this copy of the output end still open, the
        // read below would hang if the child ended without writing.
        CloseHandle(childInput);
        CloseHandle(childOutput);
        char said = '0';
        DWORD got = 0;
        if (process_ != nullptr && ::ReadFile(output_, &said, 1, &got, nullptr) && got == 1) {
            holds_ = said == '1';
        }
    }
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;
    // The order is fixed: closing the input tells the child to finish, and the wait then makes
    // sure its hold on the file is gone before the code after the block runs.
    ~HoldingProcess() {
        CloseHandle(input_);  // its standard input ends, and it closes the file
        if (process_ != nullptr) {
            WaitForSingleObject(process_, INFINITE);
            CloseHandle(process_);
        }
        CloseHandle(output_);
    }
    bool Holds() const { return holds_; }

private:
    HANDLE input_ = nullptr;
    HANDLE output_ = nullptr;
    HANDLE process_ = nullptr;
    bool holds_ = false;
};

TEST_F(WindowsFiles, SourceAnotherProgramHoldsOpenForWritingIsNotTakenWhenItWouldBeDeleted) {
    const Bytes plain = PatternBytes(4000, 9);
    const std::string path = folder.Path("held \xC4\x88.txt");
    WriteFile(path, plain);
    files = {path};
    {
        // The writer lives for this block, so both runs meet the same open file and differ only in
        // the delete option.
        HoldingProcess writer(L"write", path);
        ASSERT_TRUE(writer.Holds());
        EXPECT_THAT(Run(RunOptions{false, true}).processed, IsEmpty());
        EXPECT_THAT(prompt.calls, ElementsAre(Error("Could not open \"" + path + "\" for input.")));
        // A source that was refused stays in the list.
        EXPECT_EQ(remaining, files);

        // Without the delete option, sharing stays as it was.
        prompt.calls.clear();
        EXPECT_THAT(Run(RunOptions{false, false}).processed, ElementsAre(0u));
        EXPECT_THAT(prompt.calls, IsEmpty());
    }
    // Neither run may have removed the source: the first was refused and the second ran without
    // the delete option.
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
}

TEST_F(WindowsFiles, OutputThatCannotBeReplacedIsReportedBeforeAnythingIsWritten) {
    const Bytes plain = PatternBytes(4000, 10);
    const Bytes existing = PatternBytes(100, 11);
    const std::string path = folder.Path("a.txt");
    WriteFile(path, plain);
    WriteFile(path + ".lkv", existing);
    files = {path};
    {
        // The helper holds the existing output, not the source, so the refusal has to come from
        // the output side.
        HoldingProcess reader(L"nodelete", path + ".lkv");
        ASSERT_TRUE(reader.Holds());
        // The probe itself tells a held file from one that may be replaced.
        EXPECT_EQ(ProbeOutputPath(path + ".lkv"), PathState::kNotReplaceable);
        EXPECT_THAT(Run(RunOptions{false, true}).processed, IsEmpty());
        EXPECT_THAT(prompt.calls,
                    ElementsAre(Error("Could not open \"" + path + ".lkv\" for output.")));
        // Exactly the two original files: the refused run left no working file behind.
        EXPECT_EQ(NamesIn(folder.Root()), Sorted({"a.txt", "a.txt.lkv"}));
    }
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_EQ(ReadFile(path + ".lkv"), existing);
    // The helper has ended by now, so the same probe gives the other answer, which ties the
    // refusal to the hold and not to the file.
    EXPECT_EQ(ProbeOutputPath(path + ".lkv"), PathState::kReplaceable);
}

}  // namespace
}  // namespace lockvane

#endif
