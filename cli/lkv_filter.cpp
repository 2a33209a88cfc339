/*
 * Sends bytes from a read function through the cipher to standard output. Copy attaches one input
 * and one output stream to a CFileCipher, runs it once, and then learns how it went from the flags
 * the two streams kept. Each stream latches its first failure and does no further work after it,
 * so the reason reported is the one that ended the run.
 */
#include "cli/lkv_filter.h"

#include <functional>
#include <utility>

#include "cli/console.h"
#include "cli/lkv_options.h"
#include "cli/terminal_prompt.h"
#include "core/file_cipher.h"
#include "core/platform_files.h"

namespace lockvane::cli {

namespace {

using ReadFn = std::function<std::size_t(unsigned char*, std::size_t, bool&, SystemError&)>;

// Standard input or a named file, as the cipher reads it.
class ReadingStream final : public InputStream {
public:
    explicit ReadingStream(ReadFn read) : read_(std::move(read)) {}
    bool IsOpen() const override { return true; }
    std::size_t Read(unsigned char* buffer, std::size_t capacity) override {
        // The source is not asked again after a failure, which also keeps error_ at the first
        // reason.
        if (failed_) return 0;
        const std::size_t got = read_(buffer, capacity, failed_, error_);
        // A block whose read failed is not written: the error ends the output.
        return failed_ ? 0 : got;
    }
    bool Failed() const override { return failed_; }
    SystemError Error() const { return error_; }

private:
    ReadFn read_;
    bool failed_ = false;
    SystemError error_ = kNoSystemError;
};

// Standard output as the cipher writes to it, block by block, so that a
// Ctrl+C is seen between two of them and refuses the next.
class StandardOutputStream final : public OutputStream {
public:
    bool IsOpen() const override { return true; }
    bool Write(const unsigned char* data, std::size_t size) override {
        if (Failed()) return false;
        // A stop is kept apart from a write failure: with stopped_ set, the && below skips the
        // write and failed_ stays false, so no system error is reported for a Ctrl+C.
        stopped_ = Interrupted();
        failed_ = !stopped_ && !WriteStandardOutput(data, size, error_);
        return !Failed();
    }
    bool Failed() const override { return stopped_ || failed_; }
    bool Stopped() const { return stopped_; }
    bool WriteFailed() const { return failed_; }
    SystemError Error() const { return error_; }

private:
    bool stopped_ = false;
    bool failed_ = false;
    SystemError error_ = kNoSystemError;
};

FilterOutcome Copy(const ReadFn& read, const std::string& shownSource,
                   const std::string& passwordBytes) {
    if (Interrupted()) return FilterOutcome::kStopped;
    ReadingStream input(read);
    StandardOutputStream output;
    CFileCipher cipher;
    cipher.SetPassword(passwordBytes.c_str());
    // The cipher is given pointers to these locals; both are declared before it and so outlive it.
    cipher.AttachStreams(&input, &output);
    cipher.Transform();
    // Asked first, so a Ctrl+C wins over a read error in the same run and returns without a
    // message.
    if (output.Stopped()) return FilterOutcome::kStopped;
    if (input.Failed()) {
        SayProblem(shownSource + ": cannot read to its end: " + SystemReason(input.Error()));
        return FilterOutcome::kFailed;
    }
    if (output.WriteFailed()) {
        SayProblem("cannot write to standard output: " + SystemReason(output.Error()));
        return FilterOutcome::kFailed;
    }
    return FilterOutcome::kDone;
}

}  // namespace

FilterOutcome FilterToStandardOutput(const std::string& inputPath,
                                     const std::string& passwordBytes) {
    if (inputPath == kStandardStreams) {
        return Copy(ReadStandardInput, "standard input", passwordBytes);
    }
    SystemFile file = SystemFile::OpenForReading(inputPath, ReadMode());
    if (!file.IsOpen()) {
        SayProblem(FileLine(inputPath, "cannot open for reading", SystemReason(file.Error())));
        return FilterOutcome::kFailed;
    }
    // Capturing `file` by reference is sound because Copy finishes with the reader before this
    // function returns.
    return Copy(
        [&file](unsigned char* buffer, std::size_t capacity, bool& failed, SystemError& error) {
            const std::size_t got = file.Read(buffer, capacity, failed);
            if (failed) error = file.Error();
            return got;
        },
        ShownName(inputPath), passwordBytes);
}

}  // namespace lockvane::cli
