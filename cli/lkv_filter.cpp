#include "cli/lkv_filter.h"

#include <functional>

#include "cli/console.h"
#include "cli/lkv_options.h"
#include "cli/terminal_prompt.h"
#include "core/file_cipher.h"
#include "core/key_stream.h"
#include "core/platform_files.h"
#include "core/secret_bytes.h"

namespace lockvane::cli {

namespace {

using ReadFn = std::function<std::size_t(unsigned char*, std::size_t, bool&, SystemError&)>;

void Error(const std::string& text) { WriteError("lkv: " + text + "\n"); }

// Block by block, so that a Ctrl+C is seen between two of them.
FilterOutcome Copy(const ReadFn& read, const std::string& shownSource,
                   const std::string& passwordBytes) {
    KeyStream key(reinterpret_cast<const unsigned char*>(passwordBytes.data()),
                  passwordBytes.size());
    // It holds the plain bytes of the last block.
    SecretBytes block(kTransformBlockSize);
    for (;;) {
        if (Interrupted()) return FilterOutcome::kStopped;
        bool failed = false;
        SystemError error = kNoSystemError;
        const std::size_t got = read(block.data(), block.size(), failed, error);
        if (failed) {
            Error(shownSource + ": cannot read to its end: " + SystemReason(error));
            return FilterOutcome::kFailed;
        }
        if (got == 0) return FilterOutcome::kDone;
        key.Apply(block.data(), block.data(), got);
        if (!WriteStandardOutput(block.data(), got, error)) {
            Error("cannot write to standard output: " + SystemReason(error));
            return FilterOutcome::kFailed;
        }
    }
}

}  // namespace

FilterOutcome FilterToStandardOutput(const std::string& inputPath,
                                     const std::string& passwordBytes) {
    if (inputPath == kStandardStreams) {
        return Copy(ReadStandardInput, "standard input", passwordBytes);
    }
    SystemFile file = SystemFile::OpenForReading(inputPath, ReadMode());
    if (!file.IsOpen()) {
        Error(ShownName(inputPath) + ": cannot open for reading: " + SystemReason(file.Error()));
        return FilterOutcome::kFailed;
    }
    return Copy(
        [&file](unsigned char* buffer, std::size_t capacity, bool& failed, SystemError& error) {
            const std::size_t got = file.Read(buffer, capacity, failed);
            if (failed) error = file.Error();
            return got;
        },
        ShownName(inputPath), passwordBytes);
}

}  // namespace lockvane::cli
