// The shipped programs' stack canary, linked into this test program as into
// them: set at start to a value of this start's own, and an overrun of a
// buffer on the stack, or a checked copy past a buffer's end, ends the
// process at once with the system's status for an overrun buffer.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

extern "C" void* __stack_chk_guard;

namespace lockvane::testing {
namespace {

constexpr int kOverrunStatus = static_cast<int>(0xC0000409u);  // STATUS_STACK_BUFFER_OVERRUN

std::string GuardText() {
    char text[32] = {};
    std::snprintf(text, sizeof text, "guard %08lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(__stack_chk_guard)));
    return text;
}

// Writes `count` bytes from the start of a 16-byte buffer on its own stack.
__attribute__((noinline)) void Overrun(std::size_t count) {
    char buffer[16];
    volatile char* const target = buffer;
    for (std::size_t i = 0; i < count; ++i) target[i] = 'x';
}

// A buffer outside the stack, so that only the checked copy can see an
// overrun of it, not the canary.
char copyTarget[16];

// Copies `count` bytes into copyTarget through the checked copy.
__attribute__((noinline)) void CopyPastTheEnd(const char* source, std::size_t count) {
    std::memcpy(copyTarget, source, count);
}

TEST(StackGuardTest, IsSetAnewAtEveryStartWithItsLowByteZero) {
    const auto guard = reinterpret_cast<std::uintptr_t>(__stack_chk_guard);
    EXPECT_NE(guard, 0u);
    EXPECT_EQ(guard & 0xFF, 0u) << "a string copy would write the canary";
    // The death test's child is another start of this program.
    const std::string mine = GuardText();
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "%s\n", GuardText().c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        ::testing::AllOf(::testing::HasSubstr("guard "), ::testing::Not(::testing::HasSubstr(mine))));
}

TEST(StackGuardTest, AnOverrunOnTheStackEndsTheProcess) {
    EXPECT_EXIT(
        {
            Overrun(64);
            std::fprintf(stderr, "returned\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(kOverrunStatus), ::testing::Not(::testing::HasSubstr("returned")));
}

TEST(StackGuardTest, ACheckedCopyPastTheEndEndsTheProcess) {
    static const char kSource[] = "seventeen bytes..";
    volatile std::size_t count = sizeof copyTarget + 1;
    EXPECT_EXIT(
        {
            CopyPastTheEnd(kSource, count);
            std::fprintf(stderr, "returned\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(kOverrunStatus), ::testing::Not(::testing::HasSubstr("returned")));
}

}  // namespace
}  // namespace lockvane::testing
