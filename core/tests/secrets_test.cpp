// The password copy, the key and the transform's block (which after a
// decrypting run holds plain text of the user's file) must be zeros by the
// time their memory goes back to the heap. This program replaces the global
// operators new and delete, the aligned ones too, so that it can look at
// every block in the moment before it is freed.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/batch_run.h"
#include "core/file_cipher.h"
#include "core/tests/memory_streams.h"
#include "core/tests/test_support.h"
#include "text/code_page.h"

namespace {

// Read by the replaced delete, which must neither allocate nor throw.
struct Watch {
    bool active = false;
    const unsigned char* needles[3] = {};
    std::size_t needleSizes[3] = {};
    int blocksHoldingASecret = 0;
    int blocksSeen = 0;  // of at least a transform block's size
};
Watch watch;

// An aligned block carries, just before it, where its allocation starts and
// how long it is, since the C library of 32-bit Windows cannot say.
struct AlignedHeader {
    void* allocation;
    std::size_t size;
};

const AlignedHeader* HeaderOf(const void* block) {
    return static_cast<const AlignedHeader*>(block) - 1;
}

std::size_t UsableSize(void* block, bool aligned) {
    if (aligned) return HeaderOf(block)->size;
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

void Inspect(void* block, bool aligned) {
    if (!watch.active || block == nullptr) {
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(block);
    const std::size_t size = UsableSize(block, aligned);
    if (size >= lockvane::kTransformBlockSize) ++watch.blocksSeen;
    for (std::size_t k = 0; k < 3; ++k) {
        if (watch.needles[k] != nullptr &&
            Holds(bytes, size, watch.needles[k], watch.needleSizes[k])) {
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
    Inspect(block, false);
    std::free(block);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::uintptr_t>(alignment);
    void* allocation = std::malloc(size + align + sizeof(AlignedHeader));
    if (allocation == nullptr) throw std::bad_alloc();
    const std::uintptr_t start =
        reinterpret_cast<std::uintptr_t>(allocation) + sizeof(AlignedHeader);
    void* block = reinterpret_cast<void*>((start + align - 1) / align * align);
    *(static_cast<AlignedHeader*>(block) - 1) = AlignedHeader{allocation, size};
    return block;
}

void ReleaseAligned(void* block, std::align_val_t) noexcept {
    if (block == nullptr) return;
    Inspect(block, true);
    std::free(HeaderOf(block)->allocation);
}

}  // namespace

void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void operator delete(void* block, std::align_val_t alignment) noexcept {
    ReleaseAligned(block, alignment);
}
void operator delete[](void* block, std::align_val_t alignment) noexcept {
    ReleaseAligned(block, alignment);
}
void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept {
    ReleaseAligned(block, alignment);
}
void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept {
    ReleaseAligned(block, alignment);
}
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
        watch.needleSizes[0] = watch.needleSizes[1] = sizeof(kKey);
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
    const BatchResult result = RunBatch(
        files, password, password, RunOptions{false, false}, prompt, busy, [](std::size_t) {},
        [] {});
    watch.active = false;
    EXPECT_EQ(result.processed.size(), 1u);
    EXPECT_EQ(watch.blocksHoldingASecret, 0);
}

TEST_F(Secrets, TheBlockHoldsNoPlainTextWhenItIsFreedAfterADecryptingRun) {
    testing::TempFolder folder;
    const std::string path = folder.Path("a.txt");
    // Smaller than a block, so that the whole plain text stays in it.
    const Bytes plain = testing::PatternBytes(5000, 7);
    testing::WriteFile(path + ".lkv", testing::ExpectedTransform(plain, kPassword));
    const PendingFileList files = {path + ".lkv"};
    const std::string password = kPassword;
    testing::ScriptedPrompt prompt;
    testing::RecordingBusy busy;
    // The file's last 32 bytes, which the block holds when the run ends.
    static unsigned char tail[32];
    std::memcpy(tail, plain.data() + plain.size() - sizeof(tail), sizeof(tail));
    watch.needles[2] = tail;
    watch.needleSizes[2] = sizeof(tail);
    watch.active = true;
    const BatchResult result = RunBatch(
        files, password, password, RunOptions{false, false}, prompt, busy, [](std::size_t) {},
        [] {});
    watch.active = false;
    ASSERT_EQ(result.processed.size(), 1u);
    EXPECT_EQ(testing::ReadFile(path), plain) << "the run decrypted the file";
    EXPECT_GE(watch.blocksSeen, 1) << "the block was freed while the test watched";
    EXPECT_EQ(watch.blocksHoldingASecret, 0);
}

// The password on its way to the bytes of its code page, through the
// conversion every front end uses: no form of it is freed unwiped, not even
// the bytes of an earlier call that a later one writes over.
TEST_F(Secrets, NothingFreedByTheCodePageConversionHoldsThePassword) {
    // Long enough for the heap, with a character whose forms differ in
    // UTF-8, UTF-16 and the code page.
    const std::string utf8 = "Zq#8Lm p\xC3\xA4ss Wq7!Rt0xYv";
    const std::u16string utf16 = u"Zq#8Lm p\u00E4ss Wq7!Rt0xYv";
    const std::string cp1252 = "Zq#8Lm p\xE4ss Wq7!Rt0xYv";
    const std::string twice = utf8 + utf8;
    // Each form but its first unit, which emptying a string zeroes anyway.
    watch.needles[0] = reinterpret_cast<const unsigned char*>(utf8.data() + 1);
    watch.needleSizes[0] = utf8.size() - 1;
    watch.needles[1] = reinterpret_cast<const unsigned char*>(utf16.data() + 1);
    watch.needleSizes[1] = (utf16.size() - 1) * sizeof(char16_t);
    watch.needles[2] = reinterpret_cast<const unsigned char*>(cp1252.data() + 1);
    watch.needleSizes[2] = cp1252.size() - 1;
    std::string bytes;
    char32_t refused = 0;
    watch.active = true;
    EXPECT_TRUE(EncodeInCodePage(utf8, 1252, bytes, refused));
    EXPECT_TRUE(EncodeInCodePage(twice, 1252, bytes, refused));
    EXPECT_TRUE(EncodeInCodePage(utf16, 1252, bytes, refused));
    watch.active = false;
    EXPECT_EQ(bytes, cp1252);
    EXPECT_EQ(watch.blocksHoldingASecret, 0);
}

}  // namespace
}  // namespace lockvane
