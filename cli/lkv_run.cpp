#include "cli/lkv_run.h"

#include <algorithm>
#include <cstddef>

#include "cli/console.h"
#include "cli/folder_walk.h"
#include "cli/lkv_filter.h"
#include "cli/lkv_options.h"
#include "cli/lkv_password.h"
#include "cli/terminal_prompt.h"
#include "core/output_naming.h"
#include "core/run_files.h"
#include "text/code_page.h"

namespace lockvane::cli {

namespace {

// What became of the files of a run, as its summary line says.
struct Tally {
    std::size_t done = 0;
    std::size_t skipped = 0;
    std::size_t failed = 0;
};

std::string Quoted(const std::string& path) { return ShownName(path); }

bool EndsInSuffix(const std::string& path) { return StripSuffix(path) != path; }

// With -e or -d, a file that goes the other way is skipped, never
// transformed twice.
// `shown` is the path as the user knows it.
bool GoesTheWayAsked(const Settings& settings, const std::string& path, const std::string& shown) {
    if (path == kStandardStreams) return true;
    if (settings.direction == Direction::kEncrypt && EndsInSuffix(path)) {
        if (!settings.quiet) SayProblem(Quoted(shown) + ": skipped: its name ends in .lkv (-e)");
        return false;
    }
    if (settings.direction == Direction::kDecrypt && !EndsInSuffix(path)) {
        if (!settings.quiet)
            SayProblem(Quoted(shown) + ": skipped: its name does not end in .lkv (-d)");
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
        if (path.empty() || path == kStandardStreams) return false;
        if (!StateOfPath(path, true, file, error)) return false;
        if (file.identity != password.identity) return false;
        SayProblem(Quoted(walk.Shown(path)) + ": is the password file; skipped");
        return true;
    };
    files.erase(std::remove_if(files.begin(), files.end(), isPasswordFile), files.end());
}

// One argument as the names it stands for: itself, or the matches of a
// wildcard pattern that lkv.exe expands itself (none, reported, when it
// matches nothing).
std::vector<std::string> Expanded(const std::string& given, Tally& tally) {
    if (!IsWildcardPattern(given)) return {given};
    std::vector<std::string> matches;
    if (!FilesMatching(given, matches)) {
        SayProblem(Quoted(given) + ": no file matches this pattern");
        ++tally.failed;
    }
    return matches;
}

// The files of a folder given with -r that go the way asked, in the walk's
// order; what the walk left out is said and, where it is a failure, counted.
void AddFolder(const Settings& settings, const std::string& folder, FolderWalk& walk,
               PendingFileList& files, Tally& tally) {
    // A link named on the command line is the user's own choice of folder,
    // but not one whose files may be deleted.
    PendingFileList below;
    std::vector<WalkFact> facts;
    walk.Add(folder, !settings.deleteSources, below, facts);
    for (const WalkFact& fact : facts) {
        SayProblem(WalkLine(fact, fact.error != kNoSystemError ? SystemReason(fact.error) : ""));
        if (IsWalkFailure(fact.step)) ++tally.failed;
    }
    for (const std::string& file : below) {
        if (GoesTheWayAsked(settings, file, walk.Shown(file))) {
            files.push_back(file);
        } else {
            ++tally.skipped;
        }
    }
}

// The files of the run in the order given; a folder is expanded when asked
// to, and otherwise reported. What cannot even be tried, or goes the other
// way, is counted in `tally`.
PendingFileList CollectFiles(const Settings& settings, FolderWalk& walk, Tally& tally) {
    PendingFileList files;
    for (const std::string& given : settings.files) {
        for (const std::string& name : Expanded(given, tally)) {
            const std::string arg =
                name.empty() || name == kStandardStreams ? name : FullPath(name);
            if (arg.empty()) {
                SayProblem(Quoted(arg) + ": cannot open for reading: no file has an empty name");
                ++tally.failed;
            } else if (arg == kStandardStreams || !IsDirectory(arg)) {
                if (GoesTheWayAsked(settings, arg, arg)) {
                    files.push_back(arg);
                } else {
                    ++tally.skipped;
                }
            } else if (!settings.recursive) {
                SayProblem(Quoted(arg) + " is a folder; lkv takes files (see -r).");
                ++tally.failed;
            } else {
                AddFolder(settings, arg, walk, files, tally);
            }
        }
    }
    LeaveOutPasswordFile(settings.passwordFile, walk, files);
    return files;
}

// Every output onto standard output, one file after the other.
bool FilterFiles(const PendingFileList& files, const std::string& bytes, Tally& tally) {
    for (const std::string& file : files) {
        switch (FilterToStandardOutput(file, bytes)) {
        case FilterOutcome::kDone:
            ++tally.done;
            break;
        case FilterOutcome::kFailed:
            ++tally.failed;
            break;
        case FilterOutcome::kStopped:
            return false;
        }
    }
    return true;
}

// The window's run over the files; false when it was stopped.
bool RunOverFiles(const Settings& settings, const FolderWalk& walk, const PendingFileList& files,
                  const std::string& bytes, Tally& tally) {
    ProgressLine progress(!settings.quiet && ErrorIsTerminal());
    const Overwrite overwrite = settings.overwrite     ? Overwrite::kAlways
                                : settings.noOverwrite ? Overwrite::kNever
                                                       : Overwrite::kAsk;
    TerminalReport report(overwrite, !settings.quiet, progress);
    // The run works on the walk's paths; the user reads the names given.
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
        if (outcome == EntryOutcome::kProcessed) {
            ++tally.done;
        } else if (outcome == EntryOutcome::kDeclined) {
            ++tally.skipped;
        } else {
            ++tally.failed;
        }
    }
    // A question that could not be asked is no answer: it failed.
    tally.skipped -= report.Unanswered();
    tally.failed += report.Unanswered();
    return !result.stopped && !Interrupted();
}

std::string Summary(const Tally& tally) {
    return std::to_string(tally.done) + " done, " + std::to_string(tally.skipped) + " skipped, " +
           std::to_string(tally.failed) + " failed";
}

}  // namespace

int RunLkv(const std::vector<std::string>& args) {
    InstallInterruptHandler();
    Settings settings;
    int status = kNothingFailed;
    if (!ParseCommandLine(args, settings, status)) return status;

    const int codePage = settings.codePage != 0 ? settings.codePage : DefaultCodePage();
    if (!IsKnownCodePage(codePage)) {
        UsageError("Code page " + std::to_string(codePage) + " is not known on this system");
        return kUsageError;
    }

    Tally tally;
    FolderWalk walk;  // holds the folders of -r until the run is over
    const PendingFileList files = CollectFiles(settings, walk, tally);
    bool finished = true;
    if (!files.empty()) {
        std::string bytes;
        WipedOnExit wipeBytes(bytes);
        if (!ObtainPasswordBytes(settings, codePage, bytes, status)) return status;
        finished = settings.Filters() ? FilterFiles(files, bytes, tally)
                                      : RunOverFiles(settings, walk, files, bytes, tally);
    }
    if (!finished) {
        if (!settings.quiet) {
            const std::size_t left = files.size() - tally.done;
            SayProblem("Stopped; " + std::to_string(tally.done) +
                       (tally.done == 1 ? " file" : " files") + " done, " + std::to_string(left) +
                       " not processed.");
        }
        return kInterruptedExitStatus;
    }
    if (!settings.quiet && !settings.FiltersStandardInput()) WriteError(Summary(tally) + "\n");
    return tally.failed == 0 ? kNothingFailed : kSomethingFailed;
}

}  // namespace lockvane::cli
