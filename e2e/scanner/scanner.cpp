// lkvscan: the other program of the scenarios, doing what a virus scanner or
// a backup tool does to a file that has just been written. It says
// "watching", waits for a file matching the pattern it is given (such as
// T:\big\big.bin.lkv.~*.partial) to appear, opens it for reading while
// letting others read and write it but not delete or rename it, says
// "held NAME", and keeps the file open until its standard input ends; then
// it says "released" and ends. It says "missed" when no such file appeared
// within a minute.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kLookEveryMs = 1;
constexpr ULONGLONG kLongestWaitMs = 60000;

void Say(const std::wstring& line) {
    std::fputws((line + L"\n").c_str(), stdout);
    std::fflush(stdout);
}

// The folder part of the pattern, with its backslash.
std::wstring FolderOf(const std::wstring& pattern) {
    const std::size_t slash = pattern.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : pattern.substr(0, slash + 1);
}

HANDLE HoldFirstMatch(const std::wstring& pattern, std::wstring& name) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    FindClose(search);
    name = FolderOf(pattern) + found.cFileName;
    return CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const ULONGLONG start = GetTickCount64();
    Say(L"watching");
    std::wstring name;
    HANDLE file = INVALID_HANDLE_VALUE;
    while ((file = HoldFirstMatch(argv[1], name)) == INVALID_HANDLE_VALUE) {
        if (GetTickCount64() - start > kLongestWaitMs) {
            Say(L"missed");
            return 1;
        }
        Sleep(kLookEveryMs);
    }
    Say(L"held " + name);
    char ignored;
    DWORD moved = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &ignored, 1, &moved, nullptr) && moved != 0) {}
    CloseHandle(file);
    Say(L"released");
    return 0;
}
