// The batch run behind the Run button: every entry of the list is encrypted
// or decrypted by its name, with the user asked and told in the window's
// words through small interfaces, so that this code knows nothing of windows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/run_files.h"

namespace lockvane {

// The caption of every error box of the program.
inline constexpr char kErrorCaption[] = "Error";
inline constexpr char kWarningCaption[] = "Warning";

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

// Positions (from 0, ascending) of the entries processed, as the list stood
// when the run began.
struct BatchResult {
    std::vector<std::size_t> processed;
    // True when a RunMonitor stopped the run before its last file.
    bool stopped = false;
};

using RemoveFileAtFn = std::function<void(std::size_t position)>;
using UpdateButtonsFn = std::function<void()>;

// The window's text of a fact, with the file it names.
std::string MessageFor(const FileFact& fact);
std::string OverwriteQuestion(const std::string& outputPath);
// The window's text for a password the run refuses; empty for one it takes.
std::string MessageFor(PasswordVerdict verdict);

// The run. `monitor` is told of every block; `fileAccess` is how the files
// are reached, so that a test can make one file's device fail.
BatchResult RunBatch(const PendingFileList& files, const std::string& password,
                     const std::string& verification, const RunOptions& options, UserPrompt& prompt,
                     BusyIndicator& busy, const RemoveFileAtFn& removeFileAt,
                     const UpdateButtonsFn& updateButtons, RunMonitor& monitor = NoRunMonitor(),
                     FileAccess& fileAccess = RealFileAccess());

}  // namespace lockvane
