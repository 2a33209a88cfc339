#include "cli/lkv_run.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstddef>
#include <sstream>

#include "cli/console.h"
#include "cli/folder_walk.h"
#include "cli/lkv_version.h"
#include "cli/terminal_prompt.h"
#include "core/password_rules.h"
#include "core/run_files.h"
#include "text/code_page.h"
#include "text/unicode_text.h"

namespace lockvane::cli {

namespace {

constexpr int kAllProcessed = 0;
constexpr int kSomeNotProcessed = 1;
constexpr int kUsageError = 2;

struct Settings {
    std::vector<std::string> files;
    bool deleteSources = false;
    bool overwrite = false;
    bool noOverwrite = false;
    std::string passwordFile;
    bool passwordStdin = false;
    int codePage = 0;  // 0: the system's
    bool quiet = false;
    bool recursive = false;
};

void Error(const std::string& text) { WriteError("lkv: " + text + "\n"); }

std::string Quoted(const std::string& path) { return ShownName(path); }

// Overwrites a secret's bytes before its memory can be reused.
void Wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

class WipedOnExit {
public:
    explicit WipedOnExit(std::string& secret) : secret_(secret) {}
    ~WipedOnExit() { Wipe(secret_); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    std::string& secret_;
};

void DropByteOrderMark(std::string& text) {
    static const std::string kMark = "\xEF\xBB\xBF";
    if (text.compare(0, kMark.size(), kMark) == 0) text.erase(0, kMark.size());
}

// Parses the command line; false with `status` set when the program is to
// end at once (help, version, or a usage error).
bool ParseCommandLine(const std::vector<std::string>& args, Settings& settings, int& status) {
    CLI::App app{
        "Encrypts each FILE to FILE.lkv, and decrypts each FILE.lkv back to FILE, "
        "with one password.",
        "lkv"};
    app.add_flag("--delete", settings.deleteSources,
                 "Delete each source file once its output is complete");
    CLI::Option* overwrite = app.add_flag("--overwrite", settings.overwrite,
                                          "Replace an existing output file without asking");
    CLI::Option* noOverwrite = app.add_flag("--no-overwrite", settings.noOverwrite,
                                            "Never replace an existing output file");
    overwrite->excludes(noOverwrite);
    CLI::Option* passwordFile =
        app.add_option("--password-file", settings.passwordFile,
                       "Read the password from the first line of FILE (UTF-8)")
            ->type_name("FILE");
    CLI::Option* passwordStdin = app.add_flag("--password-stdin", settings.passwordStdin,
                                              "Read the password as one line from standard input");
    passwordFile->excludes(passwordStdin);
    app.add_option("--code-page", settings.codePage,
                   "Code page of the password's bytes (default: 1252 on Linux, the system's "
                   "ANSI code page on Windows)")
        ->type_name("N")
        ->check(CLI::Range(1, 65535));
    app.add_flag("-q,--quiet", settings.quiet, "No summary line and no progress line");
    app.add_flag("-r,--recursive", settings.recursive,
                 "Process the files inside a folder given as FILE, at every depth");
    app.set_version_flag("--version", "lkv " LKV_VERSION);
    app.add_option("FILE", settings.files, "Files to encrypt or decrypt, in this order")
        ->required();

    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        std::ostringstream out, err;
        status = app.exit(error, out, err) == 0 ? kAllProcessed : kUsageError;
        WriteOutput(out.str());
        WriteError(err.str());
        return false;
    }
    return true;
}

// A file the run would take that is the password file itself, by whatever
// name, is left out: with --delete the password would go with the tree.
void LeaveOutPasswordFile(const std::string& passwordFile, const FolderWalk& walk,
                          PendingFileList& files) {
    FileState password, file;
    SystemError error = kNoSystemError;
    if (passwordFile.empty() || !StateOfPath(passwordFile, true, password, error)) return;
    const auto isPasswordFile = [&](const std::string& path) {
        if (path.empty() || !StateOfPath(path, true, file, error)) return false;
        if (file.identity != password.identity) return false;
        Error(Quoted(walk.Shown(path)) + ": is the password file; skipped");
        return true;
    };
    files.erase(std::remove_if(files.begin(), files.end(), isPasswordFile), files.end());
}

// The files of the run in the order given; a folder is expanded when asked
// to, and otherwise reported. `failed` counts what cannot even be tried.
PendingFileList CollectFiles(const Settings& settings, FolderWalk& walk, std::size_t& failed) {
    PendingFileList files;
    for (const std::string& given : settings.files) {
        const std::string arg = given.empty() ? given : FullPath(given);
        if (arg.empty()) {
            Error(Quoted(arg) + ": cannot open for reading: no file has an empty name");
            ++failed;
        } else if (!IsDirectory(arg)) {
            files.push_back(arg);
        } else if (!settings.recursive) {
            Error(Quoted(arg) + " is a folder; lkv takes files (see -r).");
            ++failed;
        } else {
            // A link named on the command line is the user's own choice of
            // folder, but not one whose files may be deleted.
            std::vector<WalkFact> facts;
            walk.Add(arg, !settings.deleteSources, files, facts);
            for (const WalkFact& fact : facts) {
                Error(WalkLine(fact, fact.error != kNoSystemError ? SystemReason(fact.error) : ""));
                if (IsWalkFailure(fact.step)) ++failed;
            }
        }
    }
    LeaveOutPasswordFile(settings.passwordFile, walk, files);
    return files;
}

// The password as UTF-8 text, from wherever the options say.
bool ReadPassword(const Settings& settings, std::string& password, int& status) {
    status = kSomeNotProcessed;
    if (!settings.passwordFile.empty()) {
        if (!ReadFirstLine(settings.passwordFile, password)) {
            Error("Could not read the password from " + Quoted(settings.passwordFile) + ".");
            return false;
        }
        DropByteOrderMark(password);
        return true;
    }
    if (settings.passwordStdin) {
        ReadInputLine("", password, InputIsTerminal());
        DropByteOrderMark(password);
        return true;
    }
    if (!InputIsTerminal()) {
        Error("No terminal to ask for the password; use --password-file or --password-stdin.");
        status = kUsageError;
        return false;
    }
    // The password is asked twice, as the window's two fields, so that a
    // typing error cannot make a file that no one can decrypt.
    InterruptExits interruptExits;
    std::string again;
    WipedOnExit wipeAgain(again);
    ReadInputLine("Password: ", password, true);
    ReadInputLine("Password again: ", again, true);
    if (password != again) {
        Error("The two passwords differ.");
        return false;
    }
    return true;
}

// The password's bytes as the window would take them from its field.
bool PasswordBytes(const std::string& password, int codePage, std::string& bytes) {
    if (!IsValidUtf8(password)) {
        Error("The password is not UTF-8 text.");
        return false;
    }
    if (password.find('\0') != std::string::npos) {
        Error("The password holds a zero byte.");
        return false;
    }
    char32_t refused = 0;
    if (!EncodeInCodePage(password, codePage, bytes, refused)) {
        Error("The password's character " + CodePointName(refused) + " has no form in code page " +
              std::to_string(codePage) + "; choose another password or another --code-page.");
        return false;
    }
    return true;
}

// The run's own refusals, before any file is touched.
bool PasswordTaken(const std::string& bytes) {
    switch (JudgePassword(bytes)) {
    case PasswordVerdict::kAccepted:
        return true;
    case PasswordVerdict::kEmpty:
        Error("Invalid password: it is empty.");
        return false;
    case PasswordVerdict::kZeroKey:
        Error("The password reads the same backwards, so it would leave the files unchanged. "
              "Please choose another password.");
        return false;
    }
    return false;
}

std::string Summary(std::size_t done, std::size_t failed) {
    return std::to_string(done) + (done == 1 ? " file" : " files") + " done, " +
           std::to_string(failed) + " failed";
}

}  // namespace

int RunLkv(const std::vector<std::string>& args) {
    InstallInterruptHandler();
    Settings settings;
    int status = kAllProcessed;
    if (!ParseCommandLine(args, settings, status)) return status;

    const int codePage = settings.codePage != 0 ? settings.codePage : DefaultCodePage();
    if (!IsKnownCodePage(codePage)) {
        Error("Code page " + std::to_string(codePage) + " is not known on this system.");
        return kUsageError;
    }

    std::size_t failed = 0;
    FolderWalk walk;  // holds the folders of -r until the run is over
    const PendingFileList files = CollectFiles(settings, walk, failed);
    std::size_t done = 0;
    bool stopped = false;
    if (!files.empty()) {
        std::string password, bytes;
        WipedOnExit wipePassword(password), wipeBytes(bytes);
        if (!ReadPassword(settings, password, status) ||
            !PasswordBytes(password, codePage, bytes)) {
            return status == kAllProcessed ? kSomeNotProcessed : status;
        }
        if (!PasswordTaken(bytes)) return kSomeNotProcessed;
        ProgressLine progress(!settings.quiet && ErrorIsTerminal());
        const Overwrite overwrite = settings.overwrite     ? Overwrite::kAlways
                                    : settings.noOverwrite ? Overwrite::kNever
                                                           : Overwrite::kAsk;
        TerminalReport report(overwrite, progress);
        ShownNamesReport shownReport(report, walk);
        ShownNamesMonitor shownProgress(progress, walk);
        WalkFileAccess access(walk);
        RunRequest request(files, bytes);
        request.options.askBeforeOverwriting = overwrite != Overwrite::kAlways;
        request.options.deleteSourceFiles = settings.deleteSources;
        request.monitor = &shownProgress;
        request.fileAccess = &access;
        const RunReport result = RunFiles(request, shownReport);
        progress.Clear();
        for (const EntryOutcome outcome : result.outcomes) {
            if (outcome == EntryOutcome::kProcessed) ++done;
        }
        failed += files.size() - done;
        stopped = result.stopped || Interrupted();
    }
    if (stopped) {
        if (!settings.quiet) {
            Error("Stopped; " + std::to_string(done) + (done == 1 ? " file" : " files") +
                  " done, " + std::to_string(failed) + " not processed.");
        }
        return kInterruptedExitStatus;
    }
    if (!settings.quiet) WriteError(Summary(done, failed) + "\n");
    return failed == 0 ? kAllProcessed : kSomeNotProcessed;
}

}  // namespace lockvane::cli
