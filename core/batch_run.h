// The batch run behind the Run button: every entry of the list is encrypted
// or decrypted by its name, with the user asked and told through small
// interfaces, so that this code knows nothing of windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lockvane {

// Full paths of the files to process, in the order the user added them.
using PendingFileList = std::vector<std::string>;

struct RunOptions {
    bool askBeforeOverwriting = true;
    bool deleteSourceFiles = false;
};

// The message boxes of a run.
class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // A stop icon and an OK button.
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
    // A question with Yes and No; true when the user answered No.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
};

// The wait cursor while a run holds the thread.
class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// Told after every block a run writes. The window keeps its thread seen as
// alive with it; a terminal shows progress and stops on Ctrl+C.
class RunMonitor {
public:
    virtual ~RunMonitor() = default;
    // `done` of the `total` bytes of the input at `inputPath` are written
    // (total 0 when the size is unknown). False stops the run: the file being
    // written is discarded as incomplete, its source is kept, and no later
    // file is started; the files already processed still leave the list.
    virtual bool OnProgress(const std::string& inputPath, std::uint64_t done,
                            std::uint64_t total) = 0;
};

// Positions (from 0, ascending) of the entries processed, as the list stood
// when the run began.
struct BatchResult {
    std::vector<std::size_t> processed;
    // True when a RunMonitor stopped the run before its last file.
    bool stopped = false;
};

using RemoveFileAtFn = std::function<void(std::size_t position)>;
using UpdateButtonsFn = std::function<void()>;

class FileAccess;
// The real file system (file_streams.h).
FileAccess& RealFileAccess();
// A monitor that lets every run go to its end.
RunMonitor& NoRunMonitor();

// The run. `monitor` is told of every block; `fileAccess` is how the files
// are reached, so that a test can make one file's device fail.
BatchResult RunBatch(const PendingFileList& files, const std::string& password,
                     const std::string& verification, const RunOptions& options, UserPrompt& prompt,
                     BusyIndicator& busy, const RemoveFileAtFn& removeFileAt,
                     const UpdateButtonsFn& updateButtons, RunMonitor& monitor = NoRunMonitor(),
                     FileAccess& fileAccess = RealFileAccess());

}  // namespace lockvane
