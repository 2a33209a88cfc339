#include "cli/console.h"

#include "cli/console_lines.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "text/unicode_text.h"

namespace lockvane::cli {

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_exitOnInterrupt{false};
std::atomic<bool> g_echoOff{false};
std::atomic<HANDLE> g_echoInput{nullptr};  // the console input whose echo is off
DWORD g_savedInputMode = 0;

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

bool IsConsole(DWORD which) {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(which), &mode) != FALSE;
}

void WriteToHandle(HANDLE handle, const std::string& text) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD mode;
    if (GetConsoleMode(handle, &mode) != FALSE) {
        // The console shows UTF-16 as it is, whatever its code page.
        const std::u16string wide = Utf8ToUtf16(text);
        DWORD written;
        WriteConsoleW(handle, Wide(wide), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    // A pipe or a file gets UTF-8, as every other text of the program.
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        if (WriteFile(handle, data, static_cast<DWORD>(left), &written, nullptr) == FALSE ||
            written == 0) {
            return;
        }
        data += written;
        left -= written;
    }
}

void WriteTo(DWORD which, const std::string& text) { WriteToHandle(GetStdHandle(which), text); }

void RestoreEcho() {
    if (g_echoOff.exchange(false)) SetConsoleMode(g_echoInput, g_savedInputMode);
}

BOOL WINAPI OnControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        // The console closes or the session ends, and the program with it:
        // a console it shares with others keeps its echo.
        RestoreEcho();
        return FALSE;
    }
    // A hidden answer is never left waiting with the echo off: Ctrl+C and
    // Ctrl+Break end the program there, as at a question.
    if (g_exitOnInterrupt || g_echoOff) {
        RestoreEcho();
        WriteTo(STD_ERROR_HANDLE, "\n");
        ExitProcess(kInterruptedExitStatus);
    }
    g_interrupted = true;
    return TRUE;
}

bool ReadConsoleLine(HANDLE input, std::string& line) {
    std::u16string wide;
    const bool any = ReadToLineFeed(
        [input](char16_t& unit) {
            wchar_t read;
            DWORD got = 0;
            if (ReadConsoleW(input, &read, 1, &got, nullptr) == FALSE || got == 0) return false;
            unit = static_cast<char16_t>(read);
            return true;
        },
        wide);
    line = Utf16ToUtf8(wide);
    std::fill(wide.begin(), wide.end(), u'\0');
    DropLineEnd(line);
    return any;
}

bool ReadPipeLine(HANDLE input, std::string& line) {
    const bool any = ReadToLineFeed(
        [input](char& c) {
            DWORD got = 0;
            return ReadFile(input, &c, 1, &got, nullptr) != FALSE && got != 0;
        },
        line);
    DropLineEnd(line);
    return any;
}

// The console's own input and output, opened at the first question and kept
// for the next; INVALID_HANDLE_VALUE when the process has no console.
struct Console {
    HANDLE input;
    HANDLE output;
};

const Console& TheConsole() {
    static const Console console = [] {
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        Console opened{
            CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                        0, nullptr),
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                        0, nullptr)};
        DWORD mode;
        if (opened.input != INVALID_HANDLE_VALUE &&
            GetConsoleMode(opened.input, &mode) == FALSE) {
            CloseHandle(opened.input);
            opened.input = INVALID_HANDLE_VALUE;
        }
        return opened;
    }();
    return console;
}

// One line from `input` after `prompt` on `shown`, as ReadInputLine says.
bool ReadLineFrom(HANDLE input, HANDLE shown, const std::string& prompt, std::string& line,
                  bool hidden) {
    line.clear();
    DWORD mode;
    if (GetConsoleMode(input, &mode) == FALSE) {
        WriteToHandle(shown, prompt);
        return ReadPipeLine(input, line);
    }
    if (hidden) {
        g_savedInputMode = mode;
        g_echoInput = input;
        // Echo goes off before the prompt shows, so nothing typed after it
        // can be echoed.
        if (SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) != FALSE) {
            g_echoOff = true;
        }
    }
    WriteToHandle(shown, prompt);
    const bool any = ReadConsoleLine(input, line);
    if (g_echoOff) {
        RestoreEcho();
        WriteToHandle(shown, "\n");
    } else if (!any) {
        // Ctrl+Z ends no line of its own: what follows starts on a new one.
        WriteToHandle(shown, "\n");
    }
    return any;
}

}  // namespace

bool InputIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool ErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

void WriteError(const std::string& text) { WriteTo(STD_ERROR_HANDLE, text); }
void WriteOutput(const std::string& text) { WriteTo(STD_OUTPUT_HANDLE, text); }

bool ReadInputLine(const std::string& prompt, std::string& line, bool hidden) {
    return ReadLineFrom(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE), prompt,
                        line, hidden);
}

bool TerminalAvailable() { return TheConsole().input != INVALID_HANDLE_VALUE; }

bool AskOnTerminal(const std::string& prompt, std::string& answer, bool hidden) {
    answer.clear();
    if (!TerminalAvailable()) return false;
    const HANDLE shown = TheConsole().output != INVALID_HANDLE_VALUE
                             ? TheConsole().output
                             : GetStdHandle(STD_ERROR_HANDLE);
    return ReadLineFrom(TheConsole().input, shown, prompt, answer, hidden);
}

std::size_t ReadStandardInput(unsigned char* buffer, std::size_t capacity, bool& failed,
                              SystemError& error) {
    DWORD got = 0;
    if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, static_cast<DWORD>(capacity), &got,
                 nullptr) != FALSE) {
        return got;
    }
    const DWORD code = GetLastError();
    // A pipe whose writer has closed it has simply ended.
    if (code == ERROR_BROKEN_PIPE) return 0;
    failed = true;
    error = static_cast<SystemError>(code);
    return 0;
}

bool WriteStandardOutput(const unsigned char* data, std::size_t size, SystemError& error) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (size > 0) {
        DWORD wrote = 0;
        if (WriteFile(output, data, static_cast<DWORD>(size), &wrote, nullptr) == FALSE) {
            error = static_cast<SystemError>(GetLastError());
            return false;
        }
        data += wrote;
        size -= wrote;
    }
    return true;
}

void InstallInterruptHandler() { SetConsoleCtrlHandler(OnControl, TRUE); }

bool Interrupted() { return g_interrupted; }

InterruptExits::InterruptExits() {
    g_exitOnInterrupt = true;
    if (g_interrupted) OnControl(CTRL_C_EVENT);
}
InterruptExits::~InterruptExits() { g_exitOnInterrupt = false; }

bool ReadFirstLine(const std::string& path, std::string& line, SystemError& error) {
    // The C library keeps the system's own code of its last failure here.
    _doserrno = 0;
    if (ReadFirstLineOf(_wfopen(Utf8ToWide(path).c_str(), L"rb"), line)) return true;
    error = _doserrno != 0 ? static_cast<SystemError>(_doserrno) : ERROR_READ_FAULT;
    return false;
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string FullPath(const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return path;
        if (length < full.size()) {
            full.resize(length);
            return WideToUtf8(full);
        }
        full.resize(length);
    }
}

namespace {
const char kLongPathPrefix[] = "\\\\?\\";
}  // namespace

bool IsWildcardPattern(const std::string& arg) {
    const std::size_t from = arg.compare(0, 4, kLongPathPrefix) == 0 ? 4 : 0;
    return arg.find_first_of("*?", from) != std::string::npos;
}

bool FilesMatching(const std::string& pattern, std::vector<std::string>& matches) {
    matches.clear();
    // The folder part as it was typed, so that every match reads as a path
    // the user could have given.
    const std::size_t cut = pattern.find_last_of("\\/:");
    const std::string folder = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Utf8ToWide(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") matches.push_back(folder + WideToUtf8(name));
    } while (FindNextFileW(search, &found) != FALSE);
    FindClose(search);
    std::sort(matches.begin(), matches.end());
    return !matches.empty();
}

std::string SystemReason(int error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
    if (text != nullptr) LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' ||
                               reason.back() == L' ' || reason.back() == L'.')) {
        reason.pop_back();
    }
    if (reason.empty()) return "system error " + std::to_string(error);
    return WideToUtf8(reason);
}

int DefaultCodePage() { return static_cast<int>(GetACP()); }

}  // namespace lockvane::cli
