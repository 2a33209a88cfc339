// The whole of lkv but the start of the process: options, password, the
// batch run and its summary.
#pragma once

#include <string>
#include <vector>

namespace lockvane::cli {

// `args` as the command line gave them, in UTF-8 (the bytes as they are on
// Linux), the program's name first. Returns the exit status: 0 when every
// file was processed, 1 when some were not, 2 for a usage error, 130 after a
// Ctrl+C.
int RunLkv(const std::vector<std::string>& args);

}  // namespace lockvane::cli
