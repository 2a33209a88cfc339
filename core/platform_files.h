// The few file operations the C++ library does not offer, each with the
// system's own call on Windows and POSIX's elsewhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace lockvane {

// Deletes a file (DeleteFileA on Windows).
bool DeleteFilePath(const std::string& path);

// Waits until the bytes already handed to the system are on the disk.
bool FlushFileToDisk(std::FILE* file);

// The file's length as the system sees it.
bool FileSizeOf(std::FILE* file, std::uint64_t& size);

}  // namespace lockvane
