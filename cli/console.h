// What lkv needs of the system it runs on: the terminal, the standard
// streams, Ctrl+C, a few file facts and the code page of a password. One
// implementation for POSIX, one for Windows; text here is always UTF-8.
#pragma once

#include <string>

namespace lockvane::cli {

// Whether a person can be asked: standard input is a terminal (a console
// on Windows).
bool InputIsTerminal();
// Whether standard error is a terminal, so that a progress line can show.
bool ErrorIsTerminal();

// Writes text to standard error or standard output as it stands; on a
// Windows console as UTF-16, so that every name shows as it is.
void WriteError(const std::string& text);
void WriteOutput(const std::string& text);

// Shows `prompt` on standard error, then reads one line from standard input
// without its line end; false at the end of the input before any character.
// `hidden` turns the terminal's echo off before the prompt shows, so that no
// character typed after it is echoed.
bool ReadInputLine(const std::string& prompt, std::string& line, bool hidden);

// Ctrl+C: after InstallInterruptHandler, a Ctrl+C only sets a flag that the
// run looks at after every block. While an InterruptExits is alive (a
// question is waiting for an answer) it ends the program at once instead,
// with the terminal's echo restored.
void InstallInterruptHandler();
bool Interrupted();
class InterruptExits {
public:
    InterruptExits();
    ~InterruptExits();
    InterruptExits(const InterruptExits&) = delete;
    InterruptExits& operator=(const InterruptExits&) = delete;
};
constexpr int kInterruptedExitStatus = 130;

// The first line of a file, without its line end; false when the file
// cannot be read.
bool ReadFirstLine(const std::string& path, std::string& line);
bool IsDirectory(const std::string& path);
// The one form of a path that every step of a run uses: on Windows the full
// path the system itself makes of it (relative parts, '/' and a trailing dot
// or space resolved as every call would), so that the name an output is
// derived from is the name that is read and deleted; elsewhere the path as
// given.
std::string FullPath(const std::string& path);

// The system's own text for an error code of the file calls (errno's, or
// GetLastError's on Windows), in UTF-8, without a full stop or line end.
std::string SystemReason(int error);

// The code page a password is converted to when none is given: 1252 on
// Linux, where no system code page exists, the system's ANSI code page on
// Windows, as the window takes it.
int DefaultCodePage();

}  // namespace lockvane::cli
