// A real full disk: a file system of 4 MiB of its own, where the system lets
// the test have one. Natively the test mounts it itself (as root); under Wine
// ctest mounts it and maps it to a drive of the test prefix (small-disk).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/batch_run.h"
#include "core/file_cipher.h"
#include "core/tests/test_support.h"

#ifndef _WIN32
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#endif

namespace lockvane {
namespace {

using testing::Bytes;
using ::testing::ElementsAre;
using testing::Error;
using testing::ExpectedTransform;
using testing::NamesIn;
using testing::PatternBytes;
using testing::ReadFile;
using testing::WriteFile;

const char kPassword[] = "secret";
constexpr std::size_t kMiB = 1024 * 1024;

class SmallDisk : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        const char* drive = std::getenv("LOCKVANE_SMALL_DISK");
        if (drive == nullptr || *drive == '\0' ||
            !testing::FileExists(std::string(drive) + "small-disk.mounted")) {
            GTEST_SKIP() << "no small drive: ctest maps one only where mounting a tmpfs is "
                            "allowed (as root)";
        }
        root_ = std::string(drive);
        separator_ = "\\";
#else
        root_ = scratch_.Root();
        if (mount("lockvane-small-disk", root_.c_str(), "tmpfs", 0, "size=4m") != 0) {
            GTEST_SKIP() << "mounting a 4 MiB tmpfs was refused: " << std::strerror(errno);
        }
        mounted_ = true;
        separator_ = "/";
#endif
    }
    void TearDown() override {
#ifndef _WIN32
        if (mounted_) umount(root_.c_str());
#endif
    }
    std::string Path(const std::string& name) const {
        return root_ + (root_.back() == separator_[0] ? "" : separator_) + name;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names = NamesIn(root_);
        names.erase(std::remove(names.begin(), names.end(), "small-disk.mounted"), names.end());
        return names;
    }

    testing::TempFolder scratch_;
    std::string root_;
    std::string separator_;
    bool mounted_ = false;
};

TEST_F(SmallDisk, FullDiskKeepsTheSourceAndWhatStoodUnderTheOutputNameAndLeavesNoPart) {
    const Bytes plain = PatternBytes(2 * kMiB + kMiB / 2);
    const std::string big = Path("big.bin");
    WriteFile(big, plain);
    PendingFileList remaining;
    testing::ScriptedPrompt prompt;
    // About 1.5 MiB are left: the disk fills in the output's second block.
    EXPECT_TRUE(testing::RunPaths({big}, kPassword, RunOptions{true, true}, prompt, remaining)
                    .processed.empty());
    EXPECT_THAT(prompt.calls,
                ElementsAre(Error("Could not write \"" + big + ".lkv\" completely.")));
    EXPECT_EQ(ReadFile(big), plain);
    EXPECT_EQ(Names(), std::vector<std::string>{"big.bin"}) << "no part left";

    // With an older output taking the room, the first block already fails,
    // after the user said Yes to replacing it.
    const Bytes older = PatternBytes(kMiB, 2);
    WriteFile(big + ".lkv", older);
    prompt.calls.clear();
    prompt.AnswerYes();
    EXPECT_TRUE(testing::RunPaths({big}, kPassword, RunOptions{true, true}, prompt, remaining)
                    .processed.empty());
    EXPECT_THAT(prompt.calls,
                ElementsAre(testing::Question("Overwrite file \"" + big + ".lkv\"?"),
                            Error("Could not write \"" + big + ".lkv\" completely.")));
    EXPECT_EQ(ReadFile(big), plain);
    EXPECT_EQ(ReadFile(big + ".lkv"), older) << "the old output byte for byte";
    EXPECT_EQ(Names(), (std::vector<std::string>{"big.bin", "big.bin.lkv"}));

    // The room the parts took is free again: a small file goes through.
    const Bytes small = PatternBytes(10000, 3);
    const std::string last = Path("small.txt");
    WriteFile(last, small);
    prompt.calls.clear();
    EXPECT_THAT(
        testing::RunPaths({last}, kPassword, RunOptions{true, true}, prompt, remaining).processed,
        ElementsAre(0u));
    EXPECT_EQ(ReadFile(last + ".lkv"), ExpectedTransform(small, kPassword));
}

}  // namespace
}  // namespace lockvane
