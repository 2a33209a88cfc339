#include "core/run_files.h"

#include <algorithm>
#include <memory>

#include "core/file_cipher.h"
#include "core/output_naming.h"

namespace lockvane {

namespace {

// A finished output that another program holds (a scanner, a backup tool)
// is tried again after waits that double from the first, for about the
// longest in all, before the run gives up on it.
constexpr unsigned kFirstPlaceWaitMs = 50;
constexpr unsigned kLongestPlaceWaitMs = 10000;
// The monitor is told this often while the run waits.
constexpr unsigned kWaitSliceMs = 50;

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

// The files this run has put in place: a later entry whose output leads to
// one of them (two names that the file system folds together, a link) must
// not replace it, whatever the options.
class WrittenFiles {
public:
    void Add(const FileIdentity& identity) { written_.push_back(identity); }
    bool Contains(const FileIdentity& identity) const {
        return std::find(written_.begin(), written_.end(), identity) != written_.end();
    }

private:
    std::vector<FileIdentity> written_;
};

void WaitFor(unsigned milliseconds, RunMonitor& monitor) {
    for (unsigned waited = 0; waited < milliseconds; waited += kWaitSliceMs) {
        monitor.OnWaiting();
        PauseFor(std::min(kWaitSliceMs, milliseconds - waited));
    }
}

// One file of a run; the run goes on whatever becomes of it.
class FileJob {
public:
    FileJob(CFileCipher& cipher, const RunRequest& request, RunListener& listener,
            WrittenFiles& written, const std::string& inputPath)
        : cipher_(cipher),
          options_(request.options),
          monitor_(*request.monitor),
          access_(*request.fileAccess),
          listener_(listener),
          written_(written),
          inputPath_(inputPath),
          outputPath_(MakeOutputPath(inputPath)) {}

    EntryOutcome Run();
    // True when the monitor stopped the run inside this file.
    bool Stopped() const { return stopped_; }

    enum class Decision { kWrite, kDecline, kFail };

private:

    bool OpenSource();
    // Looks at what stands under the output's name, asks when the options
    // say so, and sets `replacing_`.
    Decision DecideAboutOutput();
    // A file found under the output's name that no run may replace: the
    // source itself, or what this run wrote. Reports it.
    bool RefusedTarget(const std::string& outputPath);
    bool TransformIntoOutput(OutputFile& output);
    // Closes the output; true when it holds the whole source, otherwise
    // says so and discards it.
    bool FinishOutput(OutputFile& output);
    Decision PlaceOutput(OutputFile& output);
    EntryOutcome DeleteSource();
    void Fail(FileStep step, SystemError error = kNoSystemError) {
        listener_.OnFileFailed(FileFact{step, inputPath_, outputPath_, error});
    }

    CFileCipher& cipher_;
    const RunOptions& options_;
    RunMonitor& monitor_;
    FileAccess& access_;
    RunListener& listener_;
    WrittenFiles& written_;
    const std::string& inputPath_;
    const std::string outputPath_;
    std::unique_ptr<InputFile> input_;
    FileState source_;
    bool sourceKnown_ = false;
    bool replacing_ = false;
    bool flushedToDisk_ = false;
    FileIdentity outputIdentity_;
    bool outputIdentityKnown_ = false;
    bool stopped_ = false;
};

// What an entry comes to when a decision stops it.
EntryOutcome Stopping(FileJob::Decision decision) {
    return decision == FileJob::Decision::kDecline ? EntryOutcome::kDeclined
                                                   : EntryOutcome::kFailed;
}

EntryOutcome FileJob::Run() {
    if (!OpenSource()) return EntryOutcome::kFailed;
    const Decision beforeWriting = DecideAboutOutput();
    if (beforeWriting != Decision::kWrite) return Stopping(beforeWriting);
    std::unique_ptr<OutputFile> output = access_.OpenForWriting(outputPath_);
    if (!output->IsOpen()) {
        Fail(FileStep::kOpenOutput, output->Error());
        return EntryOutcome::kFailed;
    }
    if (!TransformIntoOutput(*output) || !FinishOutput(*output)) return EntryOutcome::kFailed;
    const Decision placing = PlaceOutput(*output);
    if (placing != Decision::kWrite) return Stopping(placing);
    if (outputIdentityKnown_) written_.Add(outputIdentity_);
    if (options_.deleteSourceFiles || replacing_) {
        // The new name must outlast a power cut before the source goes, and
        // before the user counts on the file it replaced being the new one.
        const SystemError error = access_.SyncFolderOf(outputPath_);
        if (error != kNoSystemError) {
            Fail(FileStep::kWrite, error);
            return EntryOutcome::kFailed;
        }
    }
    return options_.deleteSourceFiles ? DeleteSource() : EntryOutcome::kProcessed;
}

bool FileJob::OpenSource() {
    // The input is only ever read, so that no link standing under the
    // output's name can reach it. Once it is to be deleted, the output must
    // hold all of it: no other program may write to it meanwhile, and a link
    // is looked at as the link it is.
    ReadMode mode;
    mode.keepWritersOut = options_.deleteSourceFiles;
    mode.forDeletion = options_.deleteSourceFiles;
    input_ = access_.OpenForReading(inputPath_, mode);
    if (!input_->IsOpen()) {
        const SystemError error = input_->Error();
        Fail(options_.deleteSourceFiles && IsLinkRefused(error) ? FileStep::kSourceIsLink
                                                                 : FileStep::kOpenInput,
             error);
        return false;
    }
    sourceKnown_ = input_->StateAtOpen(source_);
    // Deleting a link would leave the plain file it leads to beside the
    // encrypted one.
    if (options_.deleteSourceFiles && sourceKnown_ && source_.isLink) {
        Fail(FileStep::kSourceIsLink);
        return false;
    }
    return true;
}

bool FileJob::RefusedTarget(const std::string& outputPath) {
    FileState target;
    if (!access_.LookUp(outputPath, target)) return false;
    if (sourceKnown_ && target.identity == source_.identity) {
        Fail(FileStep::kOutputLeadsToSource);
        return true;
    }
    if (written_.Contains(target.identity)) {
        Fail(FileStep::kOutputWrittenThisRun);
        return true;
    }
    return false;
}

FileJob::Decision FileJob::DecideAboutOutput() {
    if (RefusedTarget(outputPath_)) return Decision::kFail;
    // One look at the output's name serves the question and the check that
    // the finished file may take its place, before any byte is transformed.
    const PathState state = access_.ProbeOutput(outputPath_);
    const bool fileThere = state == PathState::kReplaceable || state == PathState::kNotReplaceable;
    if (options_.askBeforeOverwriting && fileThere && !listener_.ShouldReplace(outputPath_)) {
        return Decision::kDecline;
    }
    if (state == PathState::kNotReplaceable || state == PathState::kFolder) {
        Fail(FileStep::kOpenOutput);
        return Decision::kFail;
    }
    replacing_ = fileThere;
    return Decision::kWrite;
}

bool FileJob::TransformIntoOutput(OutputFile& output) {
    std::uint64_t total = 0;
    if (!input_->Size(total)) total = 0;
    MonitoredOutput monitored(output, monitor_, inputPath_, total);
    if (!cipher_.AttachStreams(input_.get(), &monitored)) {
        Fail(FileStep::kAttachStreams);
        return false;
    }
    if (!cipher_.Transform()) {
        Fail(FileStep::kTransform);
        return false;
    }
    if (monitored.Stopped()) {
        // Stopped by the one who started the run, who needs no word of it.
        stopped_ = true;
        output.Discard();
        return false;
    }
    return true;
}

bool FileJob::FinishOutput(OutputFile& output) {
    const bool readToEnd = !input_->Failed();
    const std::uint64_t bytesRead = input_->BytesRead();
    // Once the source is to be deleted the output is its only copy, and a
    // file it replaces is gone once it is moved in: either way it must be on
    // the disk, not merely in the system's cache, before that.
    flushedToDisk_ = options_.deleteSourceFiles || replacing_;
    bool written = output.Flush(flushedToDisk_);
    std::uint64_t size = 0;
    written = written && output.SizeOnDisk(size) && size == bytesRead;
    // Never more open than its source, and private until it is complete.
    if (written && sourceKnown_) output.TakePermissionsOf(source_);
    outputIdentityKnown_ = output.Identity(outputIdentity_);
    const SystemError writeError = output.Error();
    written = output.Close() && written;
    if (readToEnd && written) return true;
    const SystemError error = readToEnd ? (writeError != kNoSystemError ? writeError : output.Error())
                                        : input_->Error();
    output.Discard();
    // A read error is the source's, not the output's.
    Fail(readToEnd ? FileStep::kWrite : FileStep::kRead, error);
    return false;
}

FileJob::Decision FileJob::PlaceOutput(OutputFile& output) {
    unsigned wait = kFirstPlaceWaitMs;
    unsigned waited = 0;
    for (;;) {
        const SystemError error = output.PutInPlace(replacing_);
        if (error == kNoSystemError) return Decision::kWrite;
        if (!replacing_ && IsNameTaken(error)) {
            // Something has come to stand under the name since it was
            // looked at: it is an existing output like any other.
            if (RefusedTarget(outputPath_)) return Decision::kFail;
            if (options_.askBeforeOverwriting && !listener_.ShouldReplace(outputPath_)) {
                return Decision::kDecline;
            }
            const SystemError flushError =
                flushedToDisk_ ? kNoSystemError : FlushFileToDisk(output.TemporaryPath());
            if (flushError != kNoSystemError) {
                Fail(FileStep::kWrite, flushError);
                return Decision::kFail;
            }
            flushedToDisk_ = true;
            replacing_ = true;
            continue;
        }
        if (IsHeldByAnotherProgram(error) && waited < kLongestPlaceWaitMs) {
            const unsigned pause = std::min(wait, kLongestPlaceWaitMs - waited);
            WaitFor(pause, monitor_);
            waited += pause;
            wait *= 2;
            continue;
        }
        Fail(FileStep::kPlace, error);
        return Decision::kFail;
    }
}

EntryOutcome FileJob::DeleteSource() {
    // The output is complete, so the entry leaves the list all the same; but
    // the user must not believe the plain file gone when it is not.
    bool changed = false;
    const SystemError error = input_->DeleteIfUnchanged(changed);
    input_->Close();
    if (changed) {
        Fail(FileStep::kSourceChanged);
        return EntryOutcome::kProcessedSourceKept;
    }
    if (error != kNoSystemError) {
        Fail(FileStep::kDelete, error);
        return EntryOutcome::kProcessedSourceKept;
    }
    return EntryOutcome::kProcessed;
}

}  // namespace

RunMonitor& NoRunMonitor() {
    static NoMonitor monitor;
    return monitor;
}

RunReport RunFiles(const RunRequest& request, RunListener& listener) {
    RunReport report;
    report.password = JudgePassword(request.password);
    if (report.password != PasswordVerdict::kAccepted) return report;
    auto cipher = std::make_unique<CFileCipher>();
    if (!cipher->SetPassword(request.password.c_str())) {
        report.password = PasswordVerdict::kEmpty;
        return report;
    }
    FileAccess& access = *request.fileAccess;
    RetryLeftoverRemovals(access);
    report.outcomes.assign(request.files.size(), EntryOutcome::kNotReached);
    WrittenFiles written;
    std::vector<std::string> sweptFolders;
    for (std::size_t position = 0; position < request.files.size(); ++position) {
        const std::string& inputPath = request.files[position];
        if (inputPath.empty()) {
            report.outcomes[position] = EntryOutcome::kNotTried;
            continue;
        }
        // What an earlier run left in a folder goes with the first file of
        // this run that is written there.
        const std::string folder = FolderPartOf(inputPath);
        if (std::find(sweptFolders.begin(), sweptFolders.end(), folder) == sweptFolders.end()) {
            access.RemoveLeftoversBeside(MakeOutputPath(inputPath));
            sweptFolders.push_back(folder);
        }
        FileJob job(*cipher, request, listener, written, inputPath);
        report.outcomes[position] = job.Run();
        if (job.Stopped()) {
            report.outcomes[position] = EntryOutcome::kNotReached;
            report.stopped = true;
            break;
        }
    }
    RetryLeftoverRemovals(access);
    return report;
}

}  // namespace lockvane
