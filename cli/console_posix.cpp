#include "cli/console.h"

#include "cli/console_lines.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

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

// The signals that stop or end a program while echo is off; as the
// password prompts of other programs do, the terminal gets its echo back
// before any of them takes effect.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kEndSignals[] = {SIGTERM, SIGQUIT, SIGHUP};
struct termios g_quietTerminal;  // the saved settings without echo

void SetEchoOffSignals(sigset_t& set) {
    sigemptyset(&set);
    for (const int signal : kStopSignals) sigaddset(&set, signal);
    for (const int signal : kEndSignals) sigaddset(&set, signal);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGINT);
}

extern "C" void OnEchoOffSignal(int signal);

struct sigaction EchoOffAction() {
    struct sigaction action = {};
    action.sa_handler = OnEchoOffSignal;
    // One at a time, so that no other can come between a restore and the
    // stop it is for. No SA_RESTART is needed: the read loop retries.
    SetEchoOffSignals(action.sa_mask);
    sigdelset(&action.sa_mask, SIGINT);
    return action;
}

// Restores the echo, then lets `signal` do what it does without us: the
// program stops there, or ends of it. After a stop, echo goes off again for
// the answer that is still awaited.
extern "C" void OnEchoOffSignal(int signal) {
    const int savedErrno = errno;
    if (signal == SIGCONT) {
        if (g_echoOff) tcsetattr(g_echoFd, TCSANOW, &g_quietTerminal);
        errno = savedErrno;
        return;
    }
    if (g_echoOff) tcsetattr(g_echoFd, TCSANOW, &g_savedTerminal);
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    raise(signal);
    sigprocmask(SIG_UNBLOCK, &just, nullptr);  // stops or ends here
    const struct sigaction ours = EchoOffAction();
    sigaction(signal, &ours, nullptr);
    if (g_echoOff) tcsetattr(g_echoFd, TCSANOW, &g_quietTerminal);
    errno = savedErrno;
}

// The echo of the terminal `fd` off for the object's lifetime, with every
// signal that would stop or end the program meanwhile made to restore it
// first, and Ctrl+C ending the program rather than waiting for the line; the
// line end that was not echoed is written to `shownFd` at the end.
class EchoOff {
public:
    EchoOff(int fd, int shownFd) : shownFd_(shownFd) {
        if (tcgetattr(fd, &g_savedTerminal) != 0) return;
        g_echoFd = fd;
        g_quietTerminal = g_savedTerminal;
        g_quietTerminal.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // No signal is taken between the handlers and the echo changing.
        const SignalsHeld held;
        const struct sigaction ours = EchoOffAction();
        std::size_t at = 0;
        for (const int signal : kStopSignals) sigaction(signal, &ours, &saved_[at++]);
        for (const int signal : kEndSignals) sigaction(signal, &ours, &saved_[at++]);
        sigaction(SIGCONT, &ours, &saved_[at++]);
        handlersSet_ = true;
        exitedOnInterrupt_ = g_exitOnInterrupt;
        g_exitOnInterrupt = 1;
        // Not TCSAFLUSH: what was typed ahead belongs to this answer.
        if (tcsetattr(fd, TCSANOW, &g_quietTerminal) == 0) g_echoOff = 1;
    }
    ~EchoOff() {
        if (!handlersSet_) return;
        bool wasOff = false;
        {
            const SignalsHeld held;
            wasOff = g_echoOff != 0;
            if (wasOff) tcsetattr(g_echoFd, TCSANOW, &g_savedTerminal);
            g_echoOff = 0;
            g_exitOnInterrupt = exitedOnInterrupt_;
            std::size_t at = 0;
            for (const int signal : kStopSignals) sigaction(signal, &saved_[at++], nullptr);
            for (const int signal : kEndSignals) sigaction(signal, &saved_[at++], nullptr);
            sigaction(SIGCONT, &saved_[at++], nullptr);
        }
        // The line end typed was not echoed either.
        if (wasOff) WriteAll(shownFd_, "\n");
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    // The signals above kept waiting for the object's lifetime.
    class SignalsHeld {
    public:
        SignalsHeld() {
            sigset_t set;
            SetEchoOffSignals(set);
            sigprocmask(SIG_BLOCK, &set, &before_);
        }
        ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

    private:
        sigset_t before_;
    };

    struct sigaction saved_[std::size(kStopSignals) + std::size(kEndSignals) + 1];
    bool handlersSet_ = false;
    sig_atomic_t exitedOnInterrupt_ = 0;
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
bool ReadLineFrom(int fd, int shownFd, const std::string& prompt, std::string& line, bool hidden) {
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

std::string SystemReason(int error) { return std::strerror(error); }

int DefaultCodePage() { return 1252; }

}  // namespace lockvane::cli
