#include "core/batch_run.h"

#include <cstdint>
#include <memory>

#include "core/file_cipher.h"
#include "core/file_streams.h"
#include "core/key_stream.h"
#include "core/output_naming.h"
#include "core/platform_files.h"

namespace lockvane {

namespace {

const char kErrorCaption[] = "Error";
const char kWarningCaption[] = "Warning";

std::string NamingMessage(const char* before, const std::string& path, const char* after) {
    return before + ('"' + path + '"') + after;
}

void CloseInThisOrder(InputFile& input, OutputFile& output) {
    input.Close();
    output.Close();
}

class NoMonitor final : public RunMonitor {
public:
    bool OnProgress(const std::string&, std::uint64_t, std::uint64_t) override { return true; }
};

// The output as the cipher sees it: every block written is told to the
// monitor, and a monitor that stops the run makes the next write fail, which
// ends the transform as a full disk would.
class MonitoredOutput final : public OutputStream {
public:
    MonitoredOutput(OutputStream& output, RunMonitor& monitor, const std::string& inputPath,
                    std::uint64_t total)
        : output_(output), monitor_(monitor), inputPath_(inputPath), total_(total) {}

    bool IsOpen() const override { return output_.IsOpen(); }
    bool Failed() const override { return stopped_ || output_.Failed(); }
    bool Write(const unsigned char* data, std::size_t size) override {
        if (stopped_ || !output_.Write(data, size)) return false;
        done_ += size;
        stopped_ = !monitor_.OnProgress(inputPath_, done_, total_);
        return !stopped_;
    }
    bool Stopped() const { return stopped_; }

private:
    OutputStream& output_;  // not owned
    RunMonitor& monitor_;   // not owned
    const std::string& inputPath_;
    const std::uint64_t total_;
    std::uint64_t done_ = 0;
    bool stopped_ = false;
};

// One file of a run; the run goes on whatever becomes of it.
class FileJob {
public:
    FileJob(CFileCipher& cipher, const RunOptions& options, UserPrompt& prompt, RunMonitor& monitor,
            FileAccess& fileAccess, const std::string& inputPath)
        : cipher_(cipher),
          options_(options),
          prompt_(prompt),
          monitor_(monitor),
          fileAccess_(fileAccess),
          inputPath_(inputPath),
          outputPath_(MakeOutputPath(inputPath)) {}

    // True when the output holds the whole transformed input.
    bool Run();
    // True when the monitor stopped the run inside this file.
    bool Stopped() const { return stopped_; }

private:
    bool OutputMayBeWritten();
    // Closes both files; true when nothing of the input was lost on the way,
    // otherwise says so and discards the output.
    bool CloseBothAndCheckComplete(InputFile& input, OutputFile& output);
    std::string OutputError() const {
        return NamingMessage("Could not open ", outputPath_, " for output.");
    }
    void DeleteSource();
    void ShowError(const std::string& text) { prompt_.ShowError(text, kErrorCaption); }

    CFileCipher& cipher_;
    const RunOptions& options_;
    UserPrompt& prompt_;
    RunMonitor& monitor_;
    FileAccess& fileAccess_;
    const std::string& inputPath_;
    const std::string outputPath_;
    bool stopped_ = false;
};

bool FileJob::Run() {
    // The input is only ever read, so that no link standing under the
    // output's name can reach it. Once it is to be deleted, the output must
    // hold all of it: no other program may write to it meanwhile.
    std::unique_ptr<InputFile> input =
        fileAccess_.OpenForReading(inputPath_, options_.deleteSourceFiles);
    if (!input->IsOpen()) {
        ShowError(NamingMessage("Could not open ", inputPath_, " for input."));
        return false;
    }
    if (!OutputMayBeWritten()) {
        return false;
    }
    std::unique_ptr<OutputFile> output = fileAccess_.OpenForWriting(outputPath_);
    if (!output->IsOpen()) {
        ShowError(OutputError());
        return false;
    }
    std::uint64_t total = 0;
    if (!input->Size(total)) total = 0;
    MonitoredOutput monitored(*output, monitor_, inputPath_, total);
    if (!cipher_.AttachStreams(input.get(), &monitored)) {
        ShowError("Unable to access file streams.");
        CloseInThisOrder(*input, *output);
        return false;
    }
    if (!cipher_.Transform()) {
        ShowError(NamingMessage("Unable to process ", inputPath_, "."));
        CloseInThisOrder(*input, *output);
        return false;
    }
    if (monitored.Stopped()) {
        // Stopped by the one who started the run, who needs no box for it.
        stopped_ = true;
        input->Close();
        output->Discard();
        return false;
    }
    if (!CloseBothAndCheckComplete(*input, *output)) {
        // The part written aside goes with the output; what stood under the
        // output's name is as it was.
        return false;
    }
    if (!output->PutInPlace()) {
        ShowError(OutputError());
        return false;
    }
    if (options_.deleteSourceFiles) {
        // The new name must outlast a power cut before the source goes.
        if (!SyncFolderOf(outputPath_)) {
            ShowError(NamingMessage("Could not write ", outputPath_, " completely."));
            return false;
        }
        DeleteSource();
    }
    return true;
}

bool FileJob::OutputMayBeWritten() {
    // One look at the output's name serves the question and the check that
    // the finished file may take its place, before any byte is transformed.
    const PathState state = fileAccess_.ProbeOutput(outputPath_);
    const bool fileThere = state == PathState::kReplaceable || state == PathState::kNotReplaceable;
    if (options_.askBeforeOverwriting && fileThere) {
        const bool declined =
            prompt_.AskYesNo(NamingMessage("Overwrite file ", outputPath_, "?"), kWarningCaption);
        if (declined) return false;
    }
    if (state == PathState::kNotReplaceable || state == PathState::kFolder) {
        ShowError(OutputError());
        return false;
    }
    return true;
}

bool FileJob::CloseBothAndCheckComplete(InputFile& input, OutputFile& output) {
    const bool readToEnd = !input.Failed();
    const std::uint64_t bytesRead = input.BytesRead();
    input.Close();
    // Once the source is to be deleted the output is its only copy, so it
    // must be on the disk, not merely in the system's cache, before that.
    bool written = output.Flush(options_.deleteSourceFiles);
    std::uint64_t size = 0;
    written = written && output.SizeOnDisk(size) && size == bytesRead;
    written = output.Close() && written;
    if (readToEnd && written) {
        return true;
    }
    output.Discard();
    // A read error is the source's, not the output's.
    ShowError(readToEnd ? NamingMessage("Could not write ", outputPath_, " completely.")
                        : NamingMessage("Could not read ", inputPath_, " completely."));
    return false;
}

void FileJob::DeleteSource() {
    // The output is complete, so the entry leaves the list all the same; but
    // the user must not believe the plain file gone when it is not.
    if (!fileAccess_.RemoveFile(inputPath_)) {
        ShowError(NamingMessage("Could not delete ", inputPath_, "."));
    }
}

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

bool PasswordAccepted(CFileCipher& cipher, const std::string& password, UserPrompt& prompt) {
    if (!cipher.SetPassword(password.c_str())) {
        prompt.ShowError("Invalid password.\n", kErrorCaption);
        return false;
    }
    // Such a password has an all-zero key: the ".lkv" file would hold the
    // plain bytes, and with the delete option the only readable copy would go
    // while the user believes it protected.
    if (ReadsSameBackwards(password.c_str())) {
        prompt.ShowError(
            "The password reads the same backwards, so it would leave the files "
            "unchanged.\nPlease choose another password.",
            kErrorCaption);
        return false;
    }
    return true;
}

}  // namespace

RunMonitor& NoRunMonitor() {
    static NoMonitor monitor;
    return monitor;
}

BatchResult RunBatch(const PendingFileList& files, const std::string& password,
                     const std::string& verification, const RunOptions& options, UserPrompt& prompt,
                     BusyIndicator& busy, const RemoveFileAtFn& removeFileAt,
                     const UpdateButtonsFn& updateButtons, RunMonitor& monitor,
                     FileAccess& fileAccess) {
    BatchResult result;
    if (files.empty() || password != verification) {
        return result;
    }
    result.processed.reserve(files.size());
    BusyWhileRunning shown(busy);
    {
        auto cipher = std::make_unique<CFileCipher>();
        if (!PasswordAccepted(*cipher, password, prompt)) {
            return result;
        }
        for (std::size_t position = 0; position < files.size() && !result.stopped; ++position) {
            const std::string& inputPath = files[position];
            if (inputPath.empty()) continue;
            FileJob job(*cipher, options, prompt, monitor, fileAccess, inputPath);
            if (job.Run()) {
                result.processed.push_back(position);
            }
            result.stopped = job.Stopped();
        }
    }
    // Each removal moves the later entries up by one.
    for (std::size_t j = 0; j < result.processed.size(); ++j) {
        removeFileAt(result.processed[j] - j);
    }
    shown.Hide();
    updateButtons();
    return result;
}

}  // namespace lockvane
