#include "core/platform_files.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lockvane {

#ifdef _WIN32

namespace {
HANDLE HandleOf(std::FILE* file) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
}
}  // namespace

bool DeleteFilePath(const std::string& path) { return DeleteFileA(path.c_str()) != FALSE; }

bool FlushFileToDisk(std::FILE* file) { return FlushFileBuffers(HandleOf(file)) != FALSE; }

bool FileSizeOf(std::FILE* file, std::uint64_t& size) {
    LARGE_INTEGER length;
    if (GetFileSizeEx(HandleOf(file), &length) == FALSE) {
        return false;
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

#else

bool DeleteFilePath(const std::string& path) { return unlink(path.c_str()) == 0; }

bool FlushFileToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }

bool FileSizeOf(std::FILE* file, std::uint64_t& size) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

#endif

}  // namespace lockvane
