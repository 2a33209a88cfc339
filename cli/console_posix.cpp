#include "cli/console.h"

#include "cli/console_lines.h"
#include "core/secret_bytes.h"

#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace lockvane::cli {

namespace {

volatile sig_atomic_t g_interrupted = 0;
volatile sig_atomic_t g_exitOnInterrupt = 0;
volatile sig_atomic_t g_echoOff = 0;
volatile sig_atomic_t g_echoFd = STDIN_FILENO;  // the terminal whose echo is off
struct termios g_savedTerminal;

void WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t wrote = write(fd, data, left);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
}

extern "C" void OnInterrupt(int) {
    if (g_exitOnInterrupt) {
        if (g_echoOff) tcsetattr(g_echoFd, TCSANOW, &g_savedTerminal);
        const char newline = '\n';
        [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, &newline, 1);
        _exit(kInterruptedExitStatus);
    }
    g_interrupted = 1;
}

// The echo of the terminal `fd` off for the object's lifetime; the line end
// that was not echoed is written to `shownFd` at the end.
class EchoOff {
public:
    EchoOff(int fd, int shownFd) : shownFd_(shownFd) {
        struct termios changed;
        if (tcgetattr(fd, &g_savedTerminal) != 0) return;
        changed = g_savedTerminal;
        changed.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        g_echoFd = fd;
        // Not TCSAFLUSH: what was typed ahead belongs to this answer.
        if (tcsetattr(fd, TCSANOW, &changed) == 0) g_echoOff = 1;
    }
    ~EchoOff() {
        if (g_echoOff) {
            tcsetattr(g_echoFd, TCSANOW, &g_savedTerminal);
            g_echoOff = 0;
            // The line end typed was not echoed either.
            WriteAll(shownFd_, "\n");
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    const int shownFd_;
};

// The controlling terminal, opened at the first question and kept open for
// the next; -1 when the process has none.
int Terminal() {
    static const int terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    return terminal;
}

bool ReadLine(int fd, std::string& line) {
    const bool any = ReadToLineFeed(
        [fd](char& c) {
            for (;;) {
                const ssize_t got = read(fd, &c, 1);
                if (got < 0 && errno == EINTR) continue;
                return got > 0;
            }
        },
        line);
    DropLineEnd(line);
    return any;
}

// One line from `fd` after `prompt` on `shownFd`, as ReadInputLine says.
bool ReadLineFrom(int fd, int shownFd, const std::string& prompt, std::string& line,
                  bool hidden) {
    line.clear();
    if (isatty(fd) != 1) {
        WriteAll(shownFd, prompt);
        return ReadLine(fd, line);
    }
    if (hidden) {
        // Echo goes off before the prompt shows, so nothing typed after it
        // can be echoed.
        EchoOff echoOff(fd, shownFd);
        WriteAll(shownFd, prompt);
        return ReadLine(fd, line);
    }
    WriteAll(shownFd, prompt);
    const bool any = ReadLine(fd, line);
    // Ctrl+D ends no line of its own: what follows starts on a new one.
    if (!any) WriteAll(shownFd, "\n");
    return any;
}

}  // namespace

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool ErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void WriteError(const std::string& text) { WriteAll(STDERR_FILENO, text); }
void WriteOutput(const std::string& text) { WriteAll(STDOUT_FILENO, text); }

bool ReadInputLine(const std::string& prompt, std::string& line, bool hidden) {
    return ReadLineFrom(STDIN_FILENO, STDERR_FILENO, prompt, line, hidden);
}

bool TerminalAvailable() { return Terminal() >= 0; }

bool AskOnTerminal(const std::string& prompt, std::string& answer, bool hidden) {
    answer.clear();
    if (Terminal() < 0) return false;
    return ReadLineFrom(Terminal(), Terminal(), prompt, answer, hidden);
}

std::size_t ReadStandardInput(unsigned char* buffer, std::size_t capacity, bool& failed,
                              SystemError& error) {
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer, capacity);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        failed = true;
        error = errno;
        return 0;
    }
}

bool WriteStandardOutput(const unsigned char* data, std::size_t size, SystemError& error) {
    while (size > 0) {
        const ssize_t wrote = write(STDOUT_FILENO, data, size);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

void InstallInterruptHandler() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Reads and writes go on after a Ctrl+C, so that the run stops at the
    // end of a block, where it can discard the output cleanly.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

bool Interrupted() { return g_interrupted != 0; }

InterruptExits::InterruptExits() {
    g_exitOnInterrupt = 1;
    if (g_interrupted) OnInterrupt(SIGINT);
}
InterruptExits::~InterruptExits() { g_exitOnInterrupt = 0; }

bool ReadFirstLine(const std::string& path, std::string& line, SystemError& error) {
    errno = 0;
    if (ReadFirstLineOf(std::fopen(path.c_str(), "rb"), line)) return true;
    error = errno != 0 ? errno : EIO;
    return false;
}

bool IsDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string FullPath(const std::string& path) { return path; }

bool IsWildcardPattern(const std::string&) { return false; }

bool FilesMatching(const std::string&, std::vector<std::string>& matches) {
    matches.clear();
    return false;
}

std::filesystem::path FileSystemPath(const std::string& path) {
    return std::filesystem::path(path);
}

std::string PathText(const std::filesystem::path& path) { return path.string(); }

std::string SystemReason(int error) { return std::strerror(error); }

int DefaultCodePage() { return 1252; }

namespace {
std::string IconvName(int codePage) {
    return codePage == 65001 ? std::string("UTF-8") : "CP" + std::to_string(codePage);
}
}  // namespace

bool CodePageKnown(int codePage) {
    iconv_t converter = iconv_open(IconvName(codePage).c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(converter);
    return true;
}

bool ToCodePage(const std::string& utf8, int codePage, std::string& bytes) {
    bytes.clear();
    // No "//TRANSLIT": a character the code page lacks is refused, never
    // replaced by a look-alike that would make a different key.
    iconv_t converter = iconv_open(IconvName(codePage).c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = utf8;
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    bool converted = true;
    // No code page takes more bytes for a character than UTF-8 does, so the
    // bytes never move, leaving a copy behind in freed memory.
    bytes.reserve(in.size() + 16);
    char block[256];
    for (;;) {
        char* outPtr = block;
        std::size_t outLeft = sizeof block;
        const std::size_t result = inLeft > 0
                                       ? iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft)
                                       : iconv(converter, nullptr, nullptr, &outPtr, &outLeft);
        bytes.append(block, static_cast<std::size_t>(outPtr - block));
        if (result != static_cast<std::size_t>(-1)) {
            // A count above zero is of characters converted "irreversibly",
            // that is replaced: refused as a missing one is.
            if (result != 0) {
                converted = false;
                break;
            }
            if (inLeft == 0 && outPtr == block) break;
            continue;
        }
        if (errno != E2BIG) {
            converted = false;
            break;
        }
    }
    iconv_close(converter);
    SecureZero(block, sizeof block);
    SecureZero(in.data(), in.size());
    if (!converted) {
        SecureZero(bytes.data(), bytes.size());
        bytes.clear();
    }
    return converted;
}

}  // namespace lockvane::cli
