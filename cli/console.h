// What lkv needs of the system it runs on: the terminal, the standard
// streams, Ctrl+C, a few file facts and the code page of a password. One
// implementation for POSIX, one for Windows; text here is always UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/platform_files.h"

namespace lockvane::cli {

// Whether standard input is a terminal (a console on Windows): then it holds
// no data to filter, and a password read from it is read without echo.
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

// The terminal a person answers on, whatever standard input and output are
// (they may carry the data): the controlling terminal, /dev/tty, on POSIX;
// the console, CONIN$ and CONOUT$, on Windows. False when there is none.
bool TerminalAvailable();
// Shows `prompt` on the terminal and reads one line from it, as
// ReadInputLine does; false without a terminal, or at the end of its input
// (Ctrl+D, Ctrl+Z) before any character.
bool AskOnTerminal(const std::string& prompt, std::string& answer, bool hidden);

// Standard input and output as raw bytes, for the filter mode: no text
// mode, no buffer of their own. Read gives 0 at the end of the input; both
// set `error` to the system's code when they fail.
std::size_t ReadStandardInput(unsigned char* buffer, std::size_t capacity, bool& failed,
                              SystemError& error);
bool WriteStandardOutput(const unsigned char* data, std::size_t size, SystemError& error);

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

// The first line of a file, without its line end; false, with the system's
// reason, when the file cannot be read.
bool ReadFirstLine(const std::string& path, std::string& line, SystemError& error);
bool IsDirectory(const std::string& path);
// The one form of a path that every step of a run uses: on Windows the full
// path the system itself makes of it (relative parts, '/' and a trailing dot
// or space resolved as every call would), so that the name an output is
// derived from is the name that is read and deleted; elsewhere the path as
// given.
std::string FullPath(const std::string& path);
// Whether lkv itself must expand `arg` as a wildcard pattern: on Windows,
// where the command processor passes "*" and "?" on as typed (no file name
// holds either); never elsewhere, where the shell has expanded them and what
// is left is a file's own name.
bool IsWildcardPattern(const std::string& arg);
// The files and folders that `pattern` matches, with the pattern's folder
// part before each name, in byte order; false when nothing matches.
bool FilesMatching(const std::string& pattern, std::vector<std::string>& matches);

// The system's own text for an error code of the file calls (errno's, or
// GetLastError's on Windows), in UTF-8, without a full stop or line end.
std::string SystemReason(int error);

// The code page a password is converted to when none is given: 1252 on
// Linux, where no system code page exists, the system's ANSI code page on
// Windows, as the window takes it.
int DefaultCodePage();

}  // namespace lockvane::cli
