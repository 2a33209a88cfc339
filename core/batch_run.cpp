#include "core/batch_run.h"

namespace lockvane {

namespace {

// Which of a fact's two files its message names.
enum class Names { kNone, kInput, kOutput };

// Every message a file's fact gives in the window: a fixed piece, the path in
// double quotes, a second fixed piece.
struct Wording {
    FileStep step;
    const char* before;
    Names names;
    const char* after;
};

constexpr Wording kWordings[] = {
    {FileStep::kOpenInput, "Could not open ", Names::kInput, " for input."},
    // A refused source is one that cannot be taken as input.
    {FileStep::kSourceIsLink, "Could not open ", Names::kInput, " for input."},
    {FileStep::kOutputLeadsToSource, "Could not open ", Names::kInput, " for input."},
    {FileStep::kOpenOutput, "Could not open ", Names::kOutput, " for output."},
    {FileStep::kOutputWrittenThisRun, "Could not open ", Names::kOutput, " for output."},
    {FileStep::kAttachStreams, "Unable to access file streams.", Names::kNone, ""},
    {FileStep::kTransform, "Unable to process ", Names::kInput, "."},
    {FileStep::kRead, "Could not read ", Names::kInput, " completely."},
    {FileStep::kWrite, "Could not write ", Names::kOutput, " completely."},
    {FileStep::kPlace, "Could not write ", Names::kOutput, " completely."},
    {FileStep::kSourceChanged, "Could not delete ", Names::kInput, "."},
    {FileStep::kDelete, "Could not delete ", Names::kInput, "."},
};

std::string NamingMessage(const char* before, const std::string& path, const char* after) {
    return before + ('"' + path + '"') + after;
}

// The run's facts in the window's boxes.
class PromptWording final : public RunListener {
public:
    explicit PromptWording(UserPrompt& prompt) : prompt_(prompt) {}

    void OnFileFailed(const FileFact& fact) override {
        prompt_.ShowError(MessageFor(fact), kErrorCaption);
    }
    bool ShouldReplace(const std::string& outputPath) override {
        return !prompt_.AskYesNo(OverwriteQuestion(outputPath), kWarningCaption);
    }

private:
    UserPrompt& prompt_;  // not owned
};

// Shows the busy indicator for its lifetime, so that no way out of a run,
// an allocation failure included, leaves the wait cursor on.
class BusyWhileRunning {
public:
    explicit BusyWhileRunning(BusyIndicator& busy) : busy_(busy) { busy_.Show(); }
    BusyWhileRunning(const BusyWhileRunning&) = delete;
    BusyWhileRunning& operator=(const BusyWhileRunning&) = delete;
    ~BusyWhileRunning() { Hide(); }

    void Hide() {
        if (shown_) {
            shown_ = false;
            busy_.Hide();
        }
    }

private:
    BusyIndicator& busy_;  // not owned
    bool shown_ = true;
};

}  // namespace

std::string MessageFor(const FileFact& fact) {
    for (const Wording& wording : kWordings) {
        if (wording.step != fact.step) continue;
        switch (wording.names) {
        case Names::kNone:
            return wording.before;
        case Names::kInput:
            return NamingMessage(wording.before, fact.inputPath, wording.after);
        case Names::kOutput:
            return NamingMessage(wording.before, fact.outputPath, wording.after);
        }
    }
    return std::string();
}

std::string OverwriteQuestion(const std::string& outputPath) {
    return NamingMessage("Overwrite file ", outputPath, "?");
}

std::string MessageFor(PasswordVerdict verdict) {
    switch (verdict) {
    case PasswordVerdict::kEmpty:
        return "Invalid password.\n";
    case PasswordVerdict::kZeroKey:
        // Such a password has an all-zero key: the ".lkv" file would hold the
        // plain bytes, and with the delete option the only readable copy
        // would go while the user believes it protected.
        return "The password reads the same backwards, so it would leave the files "
               "unchanged.\nPlease choose another password.";
    case PasswordVerdict::kAccepted:
        break;
    }
    return std::string();
}

BatchResult RunBatch(const PendingFileList& files, const std::string& password,
                     const std::string& verification, const RunOptions& options, UserPrompt& prompt,
                     BusyIndicator& busy, const RemoveFileAtFn& removeFileAt,
                     const UpdateButtonsFn& updateButtons, RunMonitor& monitor,
                     FileAccess& fileAccess) {
    BatchResult result;
    if (files.empty() || !PasswordsAgree(password, verification)) {
        return result;
    }
    result.processed.reserve(files.size());
    BusyWhileRunning shown(busy);
    RunRequest request(files, password);
    request.options = options;
    request.monitor = &monitor;
    request.fileAccess = &fileAccess;
    PromptWording wording(prompt);
    const RunReport report = RunFiles(request, wording);
    if (report.password != PasswordVerdict::kAccepted) {
        prompt.ShowError(MessageFor(report.password), kErrorCaption);
        return result;
    }
    for (std::size_t position = 0; position < report.outcomes.size(); ++position) {
        if (IsProcessed(report.outcomes[position])) result.processed.push_back(position);
    }
    result.stopped = report.stopped;
    // Each removal moves the later entries up by one.
    for (std::size_t j = 0; j < result.processed.size(); ++j) {
        removeFileAt(result.processed[j] - j);
    }
    shown.Hide();
    updateButtons();
    return result;
}

}  // namespace lockvane
