// The stack canary of a shipped program: the value that the compiler's stack
// protector puts below a protected function's return address and checks
// before it returns, and what happens when a check or a checked copy finds
// memory overrun. Linked as an object, so that the linker takes these and
// never libssp's, whose start-up asks a crypto provider for the value and so
// loads the provider's DLL, by a name from the registry, before the program
// has kept its DLL search in the system folder.
//
// Built without the stack protector: the function that sets the value must
// not itself check it.
#include <windows.h>

#include <cstdint>

namespace {

// Until start-up sets its own: never zero, so that a program whose
// start-up did not run still has a canary.
constexpr std::uintptr_t kBeforeStartUp = 0xBB40E600u;

// What the system reports for a process that ended over an overrun buffer.
constexpr UINT kOverrunStatus = 0xC0000409u;  // STATUS_STACK_BUFFER_OVERRUN

// Ends the process at once: no handler, no destructor and no message runs
// on a stack that cannot be trusted.
[[noreturn]] void EndOverrun() {
    TerminateProcess(GetCurrentProcess(), kOverrunStatus);
    __builtin_trap();
}

}  // namespace

extern "C" {

void* __stack_chk_guard = reinterpret_cast<void*>(kBeforeStartUp);

[[noreturn]] void __stack_chk_fail() { EndOverrun(); }

// The checked copies' and formats' failure.
[[noreturn]] void __chk_fail() { EndOverrun(); }

}  // extern "C"

namespace {

// Set before any constructor of the program's own runs (the highest
// priority a program may ask for), when no protected function is under way
// that would find its canary changed. What varies with every start and is at
// hand without loading anything: the time, the ids, the counter and where
// the system placed the stack and the program. The low byte is zero, so
// that a string copy stops at the canary instead of writing it.
__attribute__((constructor(101))) void SetStackGuard() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    std::uintptr_t guard = now.dwLowDateTime ^ now.dwHighDateTime;
    guard ^= GetCurrentProcessId() ^ (GetCurrentThreadId() << 16) ^ GetTickCount();
    guard ^= static_cast<std::uintptr_t>(counter.LowPart) ^ static_cast<std::uintptr_t>(counter.HighPart);
    guard ^= reinterpret_cast<std::uintptr_t>(&guard) ^ reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    guard &= ~static_cast<std::uintptr_t>(0xFF);
    if (guard == 0) guard = kBeforeStartUp;
    __stack_chk_guard = reinterpret_cast<void*>(guard);
}

}  // namespace
