// Another program at work on the files of a run: a log still written, an
// editor saving over the source, a download arriving, a sync tool putting a
// file under the output's name, a scanner holding the finished file. Each
// acts through a handle of its own at the moment the run's monitor is told
// that the source has been read, which is the moment that matters.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/batch_run.h"
#include "core/file_cipher.h"
#include "core/file_streams.h"
#include "core/tests/test_support.h"

#ifdef _WIN32
#include <windows.h>

#include "text/unicode_text.h"
#endif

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
using testing::Question;
using testing::ReadFile;
using testing::WriteFile;

const char kPassword[] = "secret";
constexpr std::size_t kBlock = kTransformBlockSize;

std::string Quoted(const std::string& path) { return '"' + path + '"'; }

// Appends through a handle of its own, as a log writer does; false when the
// system refuses the open (Windows keeps writers out of a source that is to
// be deleted).
bool Append(const std::string& path, const Bytes& more) {
    std::ofstream out(testing::NativePath(path), std::ios::binary | std::ios::app);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(more.data()), static_cast<std::streamsize>(more.size()));
    out.close();
    return !out.fail();
}

bool Truncate(const std::string& path, std::uintmax_t size) {
    std::error_code error;
    fs::resize_file(testing::NativePath(path), size, error);
    return !error;
}

// Saves a new version the way editors do: written aside, renamed over.
bool SaveOver(const std::string& path, const Bytes& version) {
    const std::string aside = path + ".save~";
    WriteFile(aside, version);
    std::error_code error;
    fs::rename(testing::NativePath(aside), testing::NativePath(path), error);
    return !error;
}

// Calls `action` once, when the last block of a source has been written:
// the whole source has been read and nothing is yet in place.
class AtTheEndOfTheRead final : public RunMonitor {
public:
    explicit AtTheEndOfTheRead(std::function<void()> action, bool inTheMiddle = false)
        : action_(std::move(action)), inTheMiddle_(inTheMiddle) {}
    bool OnProgress(const std::string&, std::uint64_t done, std::uint64_t total) override {
        const bool now = inTheMiddle_ ? done == kBlock : done == total;
        if (now && !acted_) {
            acted_ = true;
            action_();
        }
        return true;
    }
    void OnWaiting() override {
        ++waits;
        if (onWaiting) onWaiting();
    }
    int waits = 0;
    std::function<void()> onWaiting;

private:
    std::function<void()> action_;
    const bool inTheMiddle_;
    bool acted_ = false;
};

class Interference : public ::testing::Test {
protected:
    std::string Add(const std::string& name, const Bytes& content) {
        const std::string path = folder.Path(name);
        WriteFile(path, content);
        files.push_back(path);
        return path;
    }
    BatchResult Run(RunMonitor& monitor) {
        remaining = files;
        return RunBatch(
            files, kPassword, kPassword, options, prompt, busy,
            [this](std::size_t position) {
                remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(position));
            },
            [] {}, monitor);
    }
    std::vector<std::string> Partials() {
        std::vector<std::string> partials;
        for (const std::string& name : NamesIn(folder.Root())) {
            if (name.size() > 8 && name.compare(name.size() - 8, 8, ".partial") == 0) {
                partials.push_back(name);
            }
        }
        return partials;
    }

    testing::TempFolder folder;
    PendingFileList files;
    PendingFileList remaining;
    RunOptions options{false, true};
    testing::ScriptedPrompt prompt;
    testing::RecordingBusy busy;
};

// --- The source changes while the run is on it ------------------------------

enum class Change { kAppendAfterRead, kAppendWhileRead, kShrinkAfterRead, kSaveOverAfterRead };

struct ChangeCase {
    const char* name;
    Change change;
    bool deleteSources;
};

const ChangeCase kChanges[] = {
    {"LogAppendedAfterTheReadDeleting", Change::kAppendAfterRead, true},
    {"LogAppendedAfterTheReadKeeping", Change::kAppendAfterRead, false},
    {"DownloadStillArrivingDeleting", Change::kAppendWhileRead, true},
    {"DownloadStillArrivingKeeping", Change::kAppendWhileRead, false},
    {"CutShortAfterTheReadDeleting", Change::kShrinkAfterRead, true},
    {"EditorSavedOverItDeleting", Change::kSaveOverAfterRead, true},
    {"EditorSavedOverItKeeping", Change::kSaveOverAfterRead, false},
};

class SourceChange : public Interference, public ::testing::WithParamInterface<ChangeCase> {};

// Whatever the other program did, all of its data is somewhere afterwards,
// and a source that is not exactly what was read is never deleted.
TEST_P(SourceChange, LosesNothingAndDeletesOnlyWhatWasRead) {
    const ChangeCase& c = GetParam();
    options = {false, c.deleteSources};
    const Bytes original = PatternBytes(3 * kBlock + 11, 1);
    const Bytes more = PatternBytes(5000, 2);
    const Bytes version = PatternBytes(4000, 3);
    const std::string path = Add("log.txt", original);
    bool changed = false;
    AtTheEndOfTheRead monitor(
        [&] {
            switch (c.change) {
            case Change::kAppendAfterRead:
            case Change::kAppendWhileRead:
                changed = Append(path, more);
                break;
            case Change::kShrinkAfterRead:
                changed = Truncate(path, kBlock);
                break;
            case Change::kSaveOverAfterRead:
                changed = SaveOver(path, version);
                break;
            }
        },
        c.change == Change::kAppendWhileRead);

    EXPECT_THAT(Run(monitor).processed, ElementsAre(0u));
    const Bytes output = ExpectedTransform(ReadFile(path + ".lkv"), kPassword);
    if (!changed) {
        // The system kept the other program out of the open source (Windows
        // keeps writers out of one that is to be deleted, and Wine does not
        // let a file open elsewhere be replaced): the run goes as usual.
        EXPECT_THAT(prompt.calls, IsEmpty());
        EXPECT_EQ(output, original);
        if (c.deleteSources) {
            EXPECT_FALSE(FileExists(path));
        } else {
            EXPECT_EQ(ReadFile(path), original);
        }
        return;
    }
    Bytes expectedSource = original;
    switch (c.change) {
    case Change::kAppendAfterRead:
    case Change::kAppendWhileRead:
        expectedSource.insert(expectedSource.end(), more.begin(), more.end());
        break;
    case Change::kShrinkAfterRead:
        expectedSource.resize(kBlock);
        break;
    case Change::kSaveOverAfterRead:
        expectedSource = version;
        break;
    }
    ASSERT_TRUE(FileExists(path)) << "the changed source must be kept";
    EXPECT_EQ(ReadFile(path), expectedSource);
    if (c.change == Change::kAppendWhileRead) {
        // Read to its end as it grew: the output holds it all.
        EXPECT_EQ(output, expectedSource);
    } else {
        EXPECT_EQ(output, original);
    }
    if (c.deleteSources) {
        EXPECT_THAT(prompt.calls, ElementsAre(Error("Could not delete " + Quoted(path) + ".")));
    } else {
        EXPECT_THAT(prompt.calls, IsEmpty());
    }
    EXPECT_THAT(Partials(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Changes, SourceChange, ::testing::ValuesIn(kChanges),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// --- A file arrives under the output's name during the run ------------------

struct ArrivalCase {
    const char* name;
    RunOptions options;
    int answer;  // -1 no question expected, 0 No, 1 Yes
    bool replaced;
};

const ArrivalCase kArrivals[] = {
    {"AskedNoKeepsTheArrivalAndTheSource", {true, true}, 0, false},
    {"AskedYesReplacesIt", {true, true}, 1, true},
    {"WithoutAskingReplacesItAsAnyExistingFile", {false, false}, -1, true},
};

class OutputArrival : public Interference, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(OutputArrival, IsTreatedAsAnExistingOutput) {
    const ArrivalCase& c = GetParam();
    options = c.options;
    const Bytes plain = PatternBytes(2 * kBlock + 1, 4);
    const Bytes arrival = PatternBytes(777, 5);
    const std::string path = Add("a.txt", plain);
    const std::string output = path + ".lkv";
    if (c.answer == 0) prompt.AnswerNo();
    if (c.answer == 1) prompt.AnswerYes();
    AtTheEndOfTheRead monitor([&] { WriteFile(output, arrival); });

    const BatchResult result = Run(monitor);
    if (c.answer >= 0) {
        EXPECT_THAT(prompt.calls, ElementsAre(Question("Overwrite file " + Quoted(output) + "?")));
    } else {
        EXPECT_THAT(prompt.calls, IsEmpty());
    }
    if (c.replaced) {
        EXPECT_THAT(result.processed, ElementsAre(0u));
        EXPECT_EQ(ReadFile(output), ExpectedTransform(plain, kPassword));
    } else {
        EXPECT_THAT(result.processed, IsEmpty());
        EXPECT_EQ(ReadFile(output), arrival);
        EXPECT_EQ(ReadFile(path), plain);
        EXPECT_EQ(remaining, files);
    }
    EXPECT_THAT(Partials(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Arrivals, OutputArrival, ::testing::ValuesIn(kArrivals),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// --- Two entries whose outputs are one file ---------------------------------

#ifndef _WIN32
// A link leads the second entry's output to the first entry's, as two names
// that a file system folds together do (those are made from outside Wine in
// the command line's tests).
TEST_F(Interference, ARunNeverReplacesWhatItWroteItself) {
    options = {false, true};
    const Bytes first = PatternBytes(3000, 6);
    const Bytes second = PatternBytes(4000, 7);
    const std::string a = Add("a.txt", first);
    const std::string b = Add("b.txt", second);
    fs::create_symlink("a.txt.lkv", testing::NativePath(b + ".lkv"));
    AtTheEndOfTheRead monitor([] {});
    EXPECT_THAT(Run(monitor).processed, ElementsAre(0u));
    EXPECT_THAT(prompt.calls,
                ElementsAre(Error("Could not open " + Quoted(b + ".lkv") + " for output.")));
    EXPECT_EQ(ReadFile(a + ".lkv"), ExpectedTransform(first, kPassword));
    EXPECT_EQ(ReadFile(b), second);
    EXPECT_FALSE(FileExists(a));
    EXPECT_EQ(remaining, PendingFileList{b});
}

// --- Links are never a way to lose the only copy ----------------------------

TEST_F(Interference, ALinkAsTheSourceIsRefusedWhenSourcesAreDeleted) {
    const Bytes plain = PatternBytes(3000, 8);
    WriteFile(folder.Path("target.txt"), plain);
    const std::string link = folder.Path("link.txt");
    fs::create_symlink("target.txt", link);
    files = {link};
    AtTheEndOfTheRead monitor([] {});
    options = {false, true};
    EXPECT_THAT(Run(monitor).processed, IsEmpty());
    EXPECT_THAT(prompt.calls, ElementsAre(Error("Could not open " + Quoted(link) + " for input.")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(folder.Path("target.txt")), plain);
    EXPECT_FALSE(FileExists(link + ".lkv"));

    // Without deleting, encrypting through the link stays allowed.
    prompt.calls.clear();
    options = {false, false};
    EXPECT_THAT(Run(monitor).processed, ElementsAre(0u));
    EXPECT_EQ(ReadFile(link + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(Interference, AReadThatRefusesLinksNeverFollowsOne) {
    WriteFile(folder.Path("target.txt"), PatternBytes(10, 3));
    const std::string link = folder.Path("link.txt");
    fs::create_symlink("target.txt", link);
    ReadMode refusing;
    refusing.refuseLinks = true;
    const SystemFile refused = SystemFile::OpenForReading(link, refusing);
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_TRUE(IsLinkRefused(refused.Error()));
    EXPECT_TRUE(SystemFile::OpenForReading(folder.Path("target.txt"), refusing).IsOpen());
    EXPECT_TRUE(SystemFile::OpenForReading(link, ReadMode()).IsOpen());
}

TEST_F(Interference, ANewOutputIsNeverMoreReadableThanItsSource) {
    const std::string path = Add("key.txt", PatternBytes(100, 9));
    fs::permissions(testing::NativePath(path), fs::perms::owner_read | fs::perms::owner_write);
    fs::perms whileWritten = fs::perms::unknown;
    AtTheEndOfTheRead monitor([&] {
        for (const std::string& name : Partials()) {
            whileWritten = fs::status(testing::NativePath(folder.Path(name))).permissions();
        }
    });
    options = {false, false};
    EXPECT_THAT(Run(monitor).processed, ElementsAre(0u));
    EXPECT_EQ(whileWritten, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(testing::NativePath(path + ".lkv")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}
#endif

// --- A scanner holds the finished file ----------------------------------------

#ifdef _WIN32
// Opens the unfinished output the way a scanner does: reading, letting
// others read and write, but not delete or rename it.
class ScannerHold {
public:
    void Take(const std::string& path) {
        handle_ = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    ~ScannerHold() { Release(); }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

TEST_F(Interference, AFinishedFileHeldForAMomentIsPutInPlaceOnceLetGo) {
    const Bytes plain = PatternBytes(kBlock + 5, 10);
    const std::string path = Add("a.txt", plain);
    ScannerHold scanner;
    AtTheEndOfTheRead monitor([&] {
        for (const std::string& name : Partials()) scanner.Take(folder.Path(name));
    });
    monitor.onWaiting = [&] {
        if (monitor.waits == 4) scanner.Release();
    };
    EXPECT_THAT(Run(monitor).processed, ElementsAre(0u));
    EXPECT_GE(monitor.waits, 4);
    EXPECT_THAT(prompt.calls, IsEmpty());
    EXPECT_EQ(ReadFile(path + ".lkv"), ExpectedTransform(plain, kPassword));
    EXPECT_FALSE(FileExists(path));
    EXPECT_THAT(Partials(), IsEmpty());
}

TEST_F(Interference, AFinishedFileHeldTooLongKeepsTheSourceAndGoesOnceLetGo) {
    const Bytes plain = PatternBytes(100, 11);
    const std::string path = Add("a.txt", plain);
    ScannerHold scanner;
    AtTheEndOfTheRead monitor([&] {
        for (const std::string& name : Partials()) scanner.Take(folder.Path(name));
    });
    EXPECT_THAT(Run(monitor).processed, IsEmpty());
    ASSERT_TRUE(scanner.Held());
    EXPECT_THAT(prompt.calls,
                ElementsAre(Error("Could not write " + Quoted(path + ".lkv") + " completely.")));
    EXPECT_EQ(ReadFile(path), plain);
    EXPECT_FALSE(FileExists(path + ".lkv"));
    EXPECT_EQ(Partials().size(), 1u) << "still held, so not yet removed";
    EXPECT_EQ(LeftoverCount(), 1u);

    // The next run removes it once the scanner has let go.
    scanner.Release();
    files = {folder.Path("missing")};
    prompt.calls.clear();
    Run(monitor);
    EXPECT_THAT(Partials(), IsEmpty());
    EXPECT_EQ(LeftoverCount(), 0u);
}

// Another process's leftover, as a run that was killed or whose scanner held
// on past its end leaves it: removed by the next run in its folder once no
// program has it open, and never while one does.
TEST_F(Interference, WhatAnEarlierRunLeftIsRemovedOnceNoProgramHasIt) {
    const std::string path = Add("a.txt", PatternBytes(100, 12));
    const std::string leftover = path + ".lkv.~0123abcd.partial";
    const std::string notOurs = folder.Path("notes.partial");
    WriteFile(leftover, PatternBytes(50, 13));
    WriteFile(notOurs, PatternBytes(50, 14));
    options = {false, false};
    AtTheEndOfTheRead monitor([] {});
    ScannerHold scanner;
    scanner.Take(leftover);
    ASSERT_TRUE(scanner.Held());
    EXPECT_THAT(Run(monitor).processed, ElementsAre(0u));
    EXPECT_TRUE(FileExists(leftover)) << "in use, so not a leftover yet";

    scanner.Release();
    EXPECT_THAT(Run(monitor).processed, ElementsAre(0u));
    EXPECT_FALSE(FileExists(leftover));
    EXPECT_TRUE(FileExists(notOurs)) << "not a name a run makes";
    EXPECT_THAT(prompt.calls, IsEmpty());
}
#endif

}  // namespace
}  // namespace lockvane
