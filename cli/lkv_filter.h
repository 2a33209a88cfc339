// lkv as a filter: standard input, or a named file, transformed onto
// standard output, as gzip -c and age do. There is no output file to put in
// place or discard, so a failure or a Ctrl+C leaves what was written so far.
#pragma once

#include <string>

namespace lockvane::cli {

enum class FilterOutcome { kDone, kFailed, kStopped };

// Transforms the file at `inputPath`, or standard input for "-", onto
// standard output with the key of `passwordBytes`; a failure is reported
// with its reason.
FilterOutcome FilterToStandardOutput(const std::string& inputPath,
                                     const std::string& passwordBytes);

}  // namespace lockvane::cli
