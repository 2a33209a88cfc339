// The run beneath the window's Run button and lkv: it takes each entry in
// order and says what became of it as facts (which file, which step, the
// system's error code), never as sentences. Each front end words the facts
// itself: the window with the messages of its boxes, lkv with lines of its
// own and the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_streams.h"
#include "core/password_rules.h"
#include "core/platform_files.h"

namespace lockvane {

// Full paths of the files to process, in the order the user added them.
using PendingFileList = std::vector<std::string>;

struct RunOptions {
    bool askBeforeOverwriting = true;
    bool deleteSourceFiles = false;
};

// Where on its road a file stopped, or which check stopped it.
enum class FileStep {
    kOpenInput,             // the source could not be opened for reading
    kSourceIsLink,          // with delete on, the source is a symbolic link or junction
    kOutputLeadsToSource,   // the output's name leads to the source itself
    kOpenOutput,            // no output can be written under its name
    kOutputWrittenThisRun,  // the output's name leads to a file this run wrote
    kAttachStreams,         // the cipher refused the pair of files
    kTransform,             // the cipher refused to run
    kRead,                  // the source could not be read to its end
    kWrite,                 // the output did not receive the whole transformed source
    kPlace,                 // the finished output could not take its name
    kSourceChanged,         // with delete on, the source changed during the run: kept
    kDelete,                // with delete on, the source could not be deleted
};

// One thing that went wrong with one entry.
struct FileFact {
    FileStep step;
    std::string inputPath;
    std::string outputPath;
    SystemError error = kNoSystemError;  // the system's reason, if it gave one
};

// What became of one entry of the list.
enum class EntryOutcome {
    kNotTried,             // an empty entry
    kProcessed,            // the output holds the transformed source
    kProcessedSourceKept,  // processed, but the source could not be deleted
    kDeclined,             // its output's name was taken and was not to be replaced
    kFailed,
    kNotReached,  // the run was stopped before it
};

inline bool IsProcessed(EntryOutcome outcome) {
    return outcome == EntryOutcome::kProcessed || outcome == EntryOutcome::kProcessedSourceKept;
}

// Told after every block a run writes, and while it waits for another
// program to let go of a file. The window keeps its thread seen as alive
// with it; a terminal shows progress and stops on Ctrl+C.
class RunMonitor {
public:
    virtual ~RunMonitor() = default;
    // `done` of the `total` bytes of the input at `inputPath` are written
    // (total 0 when the size is unknown). False stops the run: the file being
    // written is discarded as incomplete, its source is kept, and no later
    // file is started; the files already processed still leave the list.
    virtual bool OnProgress(const std::string& inputPath, std::uint64_t done,
                            std::uint64_t total) = 0;
    // The run is waiting a little for another program; keeps answering.
    virtual void OnWaiting() {}
};

// A monitor that lets every run go to its end.
RunMonitor& NoRunMonitor();

// Whom the run tells what happens, and asks when it needs an answer.
class RunListener {
public:
    virtual ~RunListener() = default;
    virtual void OnFileFailed(const FileFact& fact) = 0;
    // A file stands under `outputPath` and the options say to ask: true to
    // replace it.
    virtual bool ShouldReplace(const std::string& outputPath) = 0;
};

// Everything a run is given.
struct RunRequest {
    RunRequest(const PendingFileList& entries, const std::string& passwordBytes)
        : files(entries), password(passwordBytes) {}

    const PendingFileList& files;
    const std::string& password;  // the bytes the key is made of
    RunOptions options;
    RunMonitor* monitor = &NoRunMonitor();       // not owned
    FileAccess* fileAccess = &RealFileAccess();  // not owned
};

struct RunReport {
    PasswordVerdict password = PasswordVerdict::kAccepted;
    std::vector<EntryOutcome> outcomes;  // one per entry, once the password is accepted
    bool stopped = false;                // a RunMonitor stopped the run
};

// A password that JudgePassword refuses ends the run before any file is
// touched, with only `password` of the report set.
RunReport RunFiles(const RunRequest& request, RunListener& listener);

}  // namespace lockvane
