#include "core/platform_files.h"

#include <utility>

#include "text/unicode_text.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lockvane {

namespace {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// True when every part of `path` from `from` on, split at backslashes, is a
// real name: not empty, not "." and not "..", and no '/' anywhere.
bool PartsArePlainNames(const std::u16string& path, std::size_t from) {
    if (path.find(u'/') != std::u16string::npos) return false;
    std::size_t start = from;
    for (;;) {
        const std::size_t end = path.find(u'\\', start);
        const std::u16string part =
            path.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (part.empty() || part == u"." || part == u"..") return false;
        if (end == std::u16string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

std::u16string WindowsPathForCall(const std::string& utf8) {
    std::u16string path = Utf8ToUtf16(utf8);
    if (path.size() > 3 && IsDriveLetter(path[0]) && path[1] == u':' && path[2] == u'\\' &&
        PartsArePlainNames(path, 3)) {
        return u"\\\\?\\" + path;
    }
    if (path.size() > 2 && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'?' &&
        path[2] != u'.' && PartsArePlainNames(path, 2)) {
        const std::size_t share = path.find(u'\\', 2);
        if (share != std::u16string::npos) {  // a server and at least its share
            return u"\\\\?\\UNC" + path.substr(1);
        }
    }
    return path;
}

SystemFile::SystemFile(SystemFile&& other) noexcept { *this = std::move(other); }

#ifdef _WIN32

namespace {

// The path as the W calls take it; the std::u16string keeps it alive for
// the call.
struct WidePath {
    explicit WidePath(const std::string& utf8) : text(WindowsPathForCall(utf8)) {}
    const wchar_t* get() const { return reinterpret_cast<const wchar_t*>(text.c_str()); }
    std::u16string text;
};

// One ReadFile or WriteFile moves at most this much, well inside a DWORD.
constexpr std::size_t kLargestCall = 1u << 30;

}  // namespace

SystemFile& SystemFile::operator=(SystemFile&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

SystemFile SystemFile::OpenForReading(const std::string& path, bool keepWritersOut) {
    SystemFile file;
    // Deleting stays allowed: the output's name may be another link to this
    // very file, and putting the output in place deletes that name.
    const DWORD share =
        FILE_SHARE_READ | FILE_SHARE_DELETE | (keepWritersOut ? 0 : FILE_SHARE_WRITE);
    HANDLE handle = CreateFileW(WidePath(path).get(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) file.handle_ = handle;
    return file;
}

SystemFile SystemFile::CreateNew(const std::string& path, bool& nameTaken) {
    SystemFile file;
    HANDLE handle = CreateFileW(WidePath(path).get(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        file.handle_ = handle;
        nameTaken = false;
    } else {
        const DWORD error = GetLastError();
        nameTaken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    }
    return file;
}

bool SystemFile::IsOpen() const { return handle_ != nullptr; }

std::size_t SystemFile::Read(unsigned char* buffer, std::size_t capacity, bool& failed) {
    std::size_t got = 0;
    while (got < capacity) {
        const std::size_t want = capacity - got < kLargestCall ? capacity - got : kLargestCall;
        DWORD read = 0;
        if (ReadFile(handle_, buffer + got, static_cast<DWORD>(want), &read, nullptr) == FALSE) {
            failed = true;
            break;
        }
        if (read == 0) break;
        got += read;
    }
    return got;
}

bool SystemFile::Write(const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const std::size_t want = size < kLargestCall ? size : kLargestCall;
        DWORD written = 0;
        if (WriteFile(handle_, data, static_cast<DWORD>(want), &written, nullptr) == FALSE ||
            written == 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool SystemFile::FlushToDisk() { return FlushFileBuffers(handle_) != FALSE; }

bool SystemFile::Size(std::uint64_t& size) const {
    LARGE_INTEGER length;
    if (GetFileSizeEx(handle_, &length) == FALSE) return false;
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

bool SystemFile::Close() {
    if (handle_ == nullptr) return true;
    const bool closed = CloseHandle(std::exchange(handle_, nullptr)) != FALSE;
    return closed;
}

PathState ProbeOutputPath(const std::string& path) {
    const WidePath wide(path);
    const DWORD attributes = GetFileAttributesW(wide.get());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Nothing known to stand there; if the name cannot be written either,
        // creating the output says so.
        return PathState::kMissing;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathState::kFolder;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return PathState::kNotReplaceable;
    // The move at the end needs to delete the old file: a program that holds
    // it open without letting others delete it would make the move fail
    // after the whole file was transformed.
    HANDLE handle =
        CreateFileW(wide.get(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return PathState::kNotReplaceable;
    CloseHandle(handle);
    return PathState::kReplaceable;
}

bool ReplaceFilePath(const std::string& from, const std::string& to) {
    return MoveFileExW(WidePath(from).get(), WidePath(to).get(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

bool SyncFolderOf(const std::string&) { return true; }

bool DeleteFilePath(const std::string& path) { return DeleteFileW(WidePath(path).get()) != FALSE; }

#else

SystemFile& SystemFile::operator=(SystemFile&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

SystemFile SystemFile::OpenForReading(const std::string& path, bool) {
    SystemFile file;
    file.descriptor_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return file;
}

SystemFile SystemFile::CreateNew(const std::string& path, bool& nameTaken) {
    SystemFile file;
    file.descriptor_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    nameTaken = file.descriptor_ < 0 && errno == EEXIST;
    return file;
}

bool SystemFile::IsOpen() const { return descriptor_ >= 0; }

std::size_t SystemFile::Read(unsigned char* buffer, std::size_t capacity, bool& failed) {
    std::size_t got = 0;
    while (got < capacity) {
        const ssize_t read = ::read(descriptor_, buffer + got, capacity - got);
        if (read < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    return got;
}

bool SystemFile::Write(const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor_, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool SystemFile::FlushToDisk() { return fsync(descriptor_) == 0; }

bool SystemFile::Size(std::uint64_t& size) const {
    struct stat status;
    if (fstat(descriptor_, &status) != 0) return false;
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

bool SystemFile::Close() {
    if (descriptor_ < 0) return true;
    return ::close(std::exchange(descriptor_, -1)) == 0;
}

PathState ProbeOutputPath(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return PathState::kMissing;
    if (S_ISDIR(status.st_mode)) return PathState::kFolder;
    // A file without its owner's write permission counts as read-only, as
    // Windows' attribute does, even for a user whom the system would let
    // write to it.
    if (S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0) {
        return PathState::kNotReplaceable;
    }
    return PathState::kReplaceable;
}

bool ReplaceFilePath(const std::string& from, const std::string& to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

bool SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool synced = fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && synced;
}

bool DeleteFilePath(const std::string& path) { return unlink(path.c_str()) == 0; }

#endif

}  // namespace lockvane
