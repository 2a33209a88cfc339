// The password copy and the key must be zeros by the time their memory goes
// back to the heap. This program replaces the global operator delete so that
// it can look at every block in the moment before it is freed.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/batch_run.h"
#include "core/file_cipher.h"
#include "core/tests/memory_streams.h"
#include "core/tests/test_support.h"

namespace {

// Read by the replaced delete, which must neither allocate nor throw.
struct Watch {
    bool active = false;
    const unsigned char* needles[2] = {};
    std::size_t needleSize = 0;
    int blocksHoldingASecret = 0;
};
Watch watch;

std::size_t UsableSize(void* block) {
#ifdef _WIN32
    return _msize(block);
#else
    return malloc_usable_size(block);
#endif
}

bool Holds(const unsigned char* block, std::size_t size, const unsigned char* needle,
           std::size_t needleSize) {
    for (std::size_t i = 0; i + needleSize <= size; ++i) {
        if (std::memcmp(block + i, needle, needleSize) == 0) {
            return true;
        }
    }
    return false;
}

void Inspect(void* block) {
    if (!watch.active || block == nullptr) {
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(block);
    const std::size_t size = UsableSize(block);
    for (const unsigned char* needle : watch.needles) {
        if (Holds(bytes, size, needle, watch.needleSize)) {
            ++watch.blocksHoldingASecret;
            return;
        }
    }
}

void* Allocate(std::size_t size) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void Release(void* block) noexcept {
    Inspect(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }

namespace lockvane {
namespace {

using testing::Bytes;

// Six bytes unlike anything else in the program's memory, and their key.
const char kPassword[] = "Zq#8Lm";
const unsigned char kKey[] = {'Z' ^ 'm', 'q' ^ 'L', '#' ^ '8', '8' ^ '#', 'L' ^ 'q', 'm' ^ 'Z'};

class Secrets : public ::testing::Test {
protected:
    void SetUp() override {
        watch = Watch{};
        watch.needles[0] = reinterpret_cast<const unsigned char*>(kPassword);
        watch.needles[1] = kKey;
        watch.needleSize = sizeof(kKey);
    }
    void TearDown() override { watch.active = false; }
};

TEST_F(Secrets, PasswordCopyAndKeyAreZeroedBeforeTheyAreFreed) {
    const Bytes plain = testing::PatternBytes(3000);
    testing::MemoryInput input(plain);
    testing::MemoryOutput output;
    watch.active = true;
    {
        CFileCipher cipher;
        ASSERT_TRUE(cipher.SetPassword(kPassword));
        ASSERT_TRUE(cipher.AttachStreams(&input, &output));
        ASSERT_TRUE(cipher.Transform());
        ASSERT_TRUE(cipher.SetPassword(kPassword));  // frees the first copy
    }
    watch.active = false;
    EXPECT_EQ(watch.blocksHoldingASecret, 0);
    EXPECT_EQ(output.written, testing::ExpectedTransform(plain, kPassword)) << "the key was used";
}

TEST_F(Secrets, NothingFreedByARunHoldsThePasswordOrItsKey) {
    testing::TempFolder folder;
    const std::string path = folder.Path("a.txt");
    testing::WriteFile(path, testing::PatternBytes(5000));
    const PendingFileList files = {path};
    const std::string password = kPassword;  // short enough to stay off the heap
    testing::ScriptedPrompt prompt;
    testing::RecordingBusy busy;
    watch.active = true;
    const BatchResult result =
        RunBatch(files, password, password, RunOptions{false, false}, prompt, busy,
                 [](std::size_t) {}, [] {});
    watch.active = false;
    EXPECT_EQ(result.processed.size(), 1u);
    EXPECT_EQ(watch.blocksHoldingASecret, 0);
}

}  // namespace
}  // namespace lockvane
