// Another program for the Windows tests: opens the file it is given the way
// an editor or a download holds one, says so with one byte on its standard
// output ('1' when the open succeeded, '0' when not), and keeps the file open
// until its standard input ends.
//   hold_open write PATH      open for writing, everyone else allowed all
//   hold_open nodelete PATH   open for reading, no one allowed to delete it
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    const bool write = std::wcscmp(argv[1], L"write") == 0;
    const DWORD access = write ? GENERIC_WRITE : GENERIC_READ;
    const DWORD share = write ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                              : FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE file =
        CreateFileW(argv[2], access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const char said = file != INVALID_HANDLE_VALUE ? '1' : '0';
    DWORD moved = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), &said, 1, &moved, nullptr);
    char ignored;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &ignored, 1, &moved, nullptr) && moved != 0) {}
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return said == '1' ? 0 : 1;
}
