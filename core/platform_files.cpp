/*
 * Does the program's file work twice, once over Win32 and once over POSIX calls, behind one set of
 * functions. A SystemFile owns one handle or descriptor and keeps its last error in error_, while
 * the functions that take a path return or hand out the error themselves. The Windows half passes
 * its paths through WindowsPathForCall. FileState snapshots, taken from an open file or from a
 * path, are compared by Unchanged before a conditional deletion. An output runs from CreateNew
 * through the writes and Close to ReplaceFilePath or PlaceFileNewly; on Windows the move needs the
 * file closed first.
 */
#include "core/platform_files.h"

#include <chrono>
#include <thread>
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
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace lockvane {

namespace {

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// True when every part of `path` from `from` on, split at backslashes, is a
// real name: not empty, not "." and not "..", and no '/' anywhere.
bool PartsArePlainNames(const std::u16string& path, std::size_t from) {
    // Behind the prefix that WindowsPathForCall adds, Windows takes a path literally: it neither
    // turns '/' into '\' nor resolves dots. A path that needs either must therefore go without the
    // prefix.
    if (path.find(u'/') != std::u16string::npos) return false;
    std::size_t start = from;
    for (;;) {
        const std::size_t end = path.find(u'\\', start);
        const std::u16string part =
            path.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // A trailing backslash leaves an empty last part, so "C:\a\" is turned down here and
        // reaches the system without the prefix.
        if (part.empty() || part == u"." || part == u"..") return false;
        if (end == std::u16string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

// The prefix lifts the usual limit of about 260 characters on a path. "C:\a\b.txt" becomes
// "\\?\C:\a\b.txt" and "\\srv\share\f" becomes "\\?\UNC\srv\share\f". Relative paths, a bare "C:\"
// and paths that already begin with "\\?\" or "\\.\" are converted to UTF-16 and otherwise left as
// they are.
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
            // Taking the text from its second character keeps one of the two leading backslashes,
            // which then separates UNC from the server's name.
            return u"\\\\?\\UNC" + path.substr(1);
        }
    }
    return path;
}

// Relies on the members starting out as a closed file, since the assignment calls Close on this
// object before it takes anything over.
SystemFile::SystemFile(SystemFile&& other) noexcept { *this = std::move(other); }

// Identity catches a new file put under the old name, and lastWrite a rewrite that keeps the
// length. Permissions are not compared, so a change of mode alone leaves a file unchanged; callers
// that care about links compare isLink themselves.
bool Unchanged(const FileState& before, const FileState& now) {
    return before.identity == now.identity && before.size == now.size &&
           before.lastWrite == now.lastWrite;
}

void PauseFor(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

#ifdef _WIN32

namespace {

// The path as the W calls take it; the std::u16string keeps it alive for
// the call.
struct WidePath {
    explicit WidePath(const std::string& utf8) : text(WindowsPathForCall(utf8)) {}
    // On Windows wchar_t is 16 bits wide like char16_t, so no copy is needed. The pointer lasts
    // only as long as this object; a temporary WidePath lives to the end of the full expression
    // that holds the call.
    const wchar_t* get() const { return reinterpret_cast<const wchar_t*>(text.c_str()); }
    std::u16string text;
};

// One ReadFile or WriteFile moves at most this much, well inside a DWORD.
constexpr std::size_t kLargestCall = 1u << 30;

// Must be asked directly after the failed call, because a later system call on the same thread,
// even a CloseHandle, may overwrite the code.
SystemError LastError() { return static_cast<SystemError>(::GetLastError()); }
SystemError Result(BOOL done) { return done != FALSE ? kNoSystemError : LastError(); }

// What a refused link is reported as: Windows opens the link itself and has
// no error of its own for the refusal.
constexpr SystemError kLinkRefused = ERROR_CANT_ACCESS_FILE;

bool StateOfHandle(HANDLE handle, FileState& state) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info) == FALSE) return false;
    state.identity.volume = info.dwVolumeSerialNumber;
    // The system hands out 64-bit values in two halves. A size of 5 GiB, for instance, comes as
    // high 1 and low 1073741824, joined to 4294967296 + 1073741824 = 5368709120. The cast has to
    // come before the shift, since shifting a 32-bit value by 32 is undefined.
    state.identity.index =
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    state.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    state.lastWrite = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    // A symbolic link shows here only if the handle was opened with FILE_FLAG_OPEN_REPARSE_POINT;
    // without that flag the handle belongs to the link's target.
    state.isLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    state.isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    state.permissions = 0;
    return true;
}

// A handle that only looks: it asks for no access to the contents, so no
// other program's sharing rule stands in its way.
HANDLE OpenToLookAt(const std::string& path, DWORD access, bool followLinks) {
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, so without it StateOfPath
    // could not report isFolder.
    const DWORD flags =
        FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return CreateFileW(WidePath(path).get(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

// The handle must have been opened with DELETE access. The mark takes effect when the file's
// handles are closed, so a caller still has to close this one.
bool MarkForDeletion(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

}  // namespace

SystemFile& SystemFile::operator=(SystemFile&& other) noexcept {
    if (this != &other) {
        // Whatever this object held is closed first, or its handle would leak. The exchanges below
        // leave the other object closed, so that one handle never has two owners, and error_ is
        // copied last because Close may set it.
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        mayDelete_ = std::exchange(other.mayDelete_, false);
        error_ = other.error_;
    }
    return *this;
}

SystemFile SystemFile::OpenForReading(const std::string& path, const ReadMode& mode) {
    SystemFile file;
    // Deleting stays allowed: an editor saves by putting a new file under the
    // name, and that new file must survive the deletion of this one.
    const DWORD share =
        FILE_SHARE_READ | FILE_SHARE_DELETE | (mode.keepWritersOut ? 0 : FILE_SHARE_WRITE);
    // With the reparse flag the handle stands for a link itself and not for its target, so a
    // deletion through it cannot reach the file the link leads to.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN |
                        (mode.forDeletion || mode.refuseLinks ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const WidePath wide(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (mode.forDeletion) {
        handle = CreateFileW(wide.get(), GENERIC_READ | DELETE, share, nullptr, OPEN_EXISTING,
                             flags, nullptr);
        file.mayDelete_ = handle != INVALID_HANDLE_VALUE;
    }
    // A reader that does not let others delete keeps the right from us; the
    // deletion then goes by name, after the same checks.
    if (handle == INVALID_HANDLE_VALUE &&
        (!mode.forDeletion || GetLastError() == ERROR_SHARING_VIOLATION)) {
        // This is the first try for plain reading and the second for a reading that is to end in
        // deletion. In the second case mayDelete_ stays false, which CanDeleteThroughHandle
        // reports. A first try that failed for another reason than sharing is not repeated, and
        // its error is the one kept below.
        handle =
            CreateFileW(wide.get(), GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
    }
    if (handle != INVALID_HANDLE_VALUE) {
        file.handle_ = handle;
    } else {
        file.error_ = LastError();
    }
    FileState opened;
    // Opening a link with the reparse flag succeeds, so the refusal can only follow once the state
    // of the open handle is known.
    if (mode.refuseLinks && file.IsOpen() && file.State(opened) && opened.isLink) {
        file.Close();
        // Set after Close, which could otherwise put its own error over the refusal.
        file.error_ = kLinkRefused;
    }
    return file;
}

SystemFile SystemFile::CreateNew(const std::string& path, bool& nameTaken) {
    SystemFile file;
    // CREATE_NEW fails when the name exists, so no file is ever overwritten here. Others may read
    // the new file while it is open but not write, rename or delete it; the same sharing rule
    // blocks our own move until Close.
    HANDLE handle = CreateFileW(WidePath(path).get(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        file.handle_ = handle;
        nameTaken = false;
    } else {
        file.error_ = LastError();
        nameTaken = IsNameTaken(file.error_);
    }
    return file;
}

bool SystemFile::IsOpen() const { return handle_ != nullptr; }

std::size_t SystemFile::Read(unsigned char* buffer, std::size_t capacity, bool& failed) {
    std::size_t got = 0;
    while (got < capacity) {
        // ReadFile takes its length as a DWORD, so a large request is split: 2.5 GiB needs at
        // least three calls, for 1, 1 and 0.5 GiB. Since the loop goes on after a short read, a
        // result below capacity means the end of the file or a failure, and `failed` tells which.
        // It is only ever set, so the caller clears it beforehand.
        const std::size_t want = capacity - got < kLargestCall ? capacity - got : kLargestCall;
        DWORD read = 0;
        if (ReadFile(handle_, buffer + got, static_cast<DWORD>(want), &read, nullptr) == FALSE) {
            error_ = LastError();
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
            // A call that succeeds but takes no byte may leave no error code behind. Without
            // ERROR_DISK_FULL in its place the failed write would be reported with the code for
            // success.
            error_ =
                written == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : LastError();
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool SystemFile::FlushToDisk() {
    if (FlushFileBuffers(handle_) != FALSE) return true;
    error_ = LastError();
    return false;
}

bool SystemFile::Size(std::uint64_t& size) const {
    LARGE_INTEGER length;
    if (GetFileSizeEx(handle_, &length) == FALSE) {
        error_ = LastError();
        return false;
    }
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

bool SystemFile::State(FileState& state) const {
    if (StateOfHandle(handle_, state)) return true;
    error_ = LastError();
    return false;
}

bool SystemFile::CanDeleteThroughHandle() const { return handle_ != nullptr && mayDelete_; }

bool SystemFile::DeleteThroughHandle() {
    if (!CanDeleteThroughHandle()) {
        // No system call has failed at this point, so the code is set by hand to keep Error
        // meaningful.
        error_ = ERROR_ACCESS_DENIED;
        return false;
    }
    if (MarkForDeletion(handle_)) return true;
    error_ = LastError();
    return false;
}

// This half fills in no permission bits, so there is nothing to hand on, and true lets shared
// callers go on as after a success.
bool SystemFile::TakePermissionsOf(const FileState&) { return true; }

bool SystemFile::Close() {
    if (handle_ == nullptr) return true;
    mayDelete_ = false;
    // The member is cleared before the outcome is known, so even after a failed CloseHandle a
    // second Close does nothing and returns true.
    if (CloseHandle(std::exchange(handle_, nullptr)) != FALSE) return true;
    error_ = LastError();
    return false;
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
    // MoveFileExW does not replace a read-only file, so this is found out before the work and not
    // after it.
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

bool StateOfPath(const std::string& path, bool followLinks, FileState& state, SystemError& error) {
    HANDLE handle = OpenToLookAt(path, FILE_READ_ATTRIBUTES, followLinks);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastError();
        return false;
    }
    const bool known = StateOfHandle(handle, state);
    // The error is taken before CloseHandle can overwrite it.
    error = known ? kNoSystemError : LastError();
    CloseHandle(handle);
    return known;
}

// Copying is not allowed by the flags, so a move to another volume fails instead of turning into a
// slow copy that could stop halfway. MOVEFILE_WRITE_THROUGH holds the return back until the move
// is on the disk, which is why SyncFolderOf has nothing to do in this half.
SystemError ReplaceFilePath(const std::string& from, const std::string& to) {
    return Result(MoveFileExW(WidePath(from).get(), WidePath(to).get(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

SystemError PlaceFileNewly(const std::string& from, const std::string& to) {
    return Result(MoveFileExW(WidePath(from).get(), WidePath(to).get(), MOVEFILE_WRITE_THROUGH));
}

bool IsNameTaken(SystemError error) {
    // CREATE_NEW reports the first code for a name in use, MoveFileExW without replacing the
    // second.
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// Windows also answers ERROR_ACCESS_DENIED for a plain lack of rights, so true means that another
// try may help, not that it will.
bool IsHeldByAnotherProgram(SystemError error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED;
}

bool IsLinkRefused(SystemError error) { return error == kLinkRefused; }

SystemError FlushFileToDisk(const std::string& path) {
    // Nothing is written, but FlushFileBuffers demands a handle with write access.
    HANDLE handle = CreateFileW(WidePath(path).get(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    const SystemError flushed = Result(FlushFileBuffers(handle));
    CloseHandle(handle);
    return flushed;
}

SystemError SyncFolderOf(const std::string&) { return kNoSystemError; }

SystemError DeleteFilePath(const std::string& path) {
    return Result(DeleteFileW(WidePath(path).get()));
}

// With no error and `changed` false the file is marked for deletion; with no error and `changed`
// true it differs and was left alone. An error means that nothing was deleted, and `changed` is
// then set only if the name no longer leads anywhere.
SystemError DeleteFileIfUnchanged(const std::string& path, const FileState& expected,
                                  bool& changed) {
    changed = false;
    // The check and the deletion go through one handle, so that nothing that
    // takes the name between them can be deleted.
    HANDLE handle = OpenToLookAt(path, DELETE | FILE_READ_ATTRIBUTES, false);
    if (handle == INVALID_HANDLE_VALUE) {
        const SystemError error = LastError();
        changed = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return error;
    }
    FileState now;
    SystemError error = kNoSystemError;
    if (!StateOfHandle(handle, now)) {
        error = LastError();
    } else if (!Unchanged(expected, now) || now.isLink != expected.isLink) {
        changed = true;
    } else if (!MarkForDeletion(handle)) {
        error = LastError();
    }
    CloseHandle(handle);
    return error;
}

void RemoveUnusedFilesBeside(const std::string& path, bool (*isLeftover)(const std::string& name)) {
    const std::size_t separator = path.find_last_of("\\/");
    // "C:\out\a.lkv" gives "C:\out", and "C:\a.lkv" gives "C:", which becomes the root again once
    // "\*" is added. A bare name means the current folder.
    const std::string folder = separator == std::string::npos ? "." : path.substr(0, separator);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WidePath(folder + "\\*").get(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = WideToUtf8(found.cFileName);
        // In a do-while loop `continue` goes to the condition, so the search still moves on to the
        // next entry.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !isLeftover(name)) continue;
        const std::string leftover = folder + "\\" + name;
        // No sharing: the open fails while any program, another run
        // writing it included, has the file open.
        HANDLE handle = CreateFileW(WidePath(leftover).get(), DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) continue;
        MarkForDeletion(handle);
        CloseHandle(handle);
    } while (FindNextFileW(search, &found) != FALSE);
    FindClose(search);
}

#else

namespace {

// The system call runs while the argument is evaluated, so errno still belongs to it when it is
// read here.
SystemError Result(bool done) { return done ? kNoSystemError : errno; }

void FillState(const struct stat& status, FileState& state) {
    state.identity.volume = static_cast<std::uint64_t>(status.st_dev);
    state.identity.index = static_cast<std::uint64_t>(status.st_ino);
    state.size = static_cast<std::uint64_t>(status.st_size);
    // Seconds and the rest are joined into nanoseconds: 2 s and 5 ns give 2000000005. The cast
    // comes first so that the product is formed in 64 bits even where time_t has 32.
    state.lastWrite =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    state.isLink = S_ISLNK(status.st_mode);
    state.isFolder = S_ISDIR(status.st_mode);
    state.permissions = static_cast<unsigned>(status.st_mode & 07777);
}

// A new file is readable by its owner only until it is complete: a
// half-written output of a private file must not be readable by others.
constexpr mode_t kPrivateFile = 0600;

}  // namespace

SystemFile& SystemFile::operator=(SystemFile&& other) noexcept {
    if (this != &other) {
        Close();
        // The mark for closed is -1, since 0 is a valid descriptor.
        descriptor_ = std::exchange(other.descriptor_, -1);
        error_ = other.error_;
    }
    return *this;
}

SystemFile SystemFile::OpenForReading(const std::string& path, const ReadMode& mode) {
    SystemFile file;
    // O_NOFOLLOW makes the open itself fail with ELOOP when the last part of the path is a link,
    // so no check after the open is needed as on Windows; IsLinkRefused recognises the code.
    const int flags =
        O_RDONLY | O_CLOEXEC | (mode.forDeletion || mode.refuseLinks ? O_NOFOLLOW : 0);
    file.descriptor_ = open(path.c_str(), flags);
    if (file.descriptor_ < 0) file.error_ = errno;
    return file;
}

SystemFile SystemFile::CreateNew(const std::string& path, bool& nameTaken) {
    SystemFile file;
    // O_EXCL together with O_CREAT fails with EEXIST for whatever stands under the name, even a
    // link that leads nowhere.
    file.descriptor_ = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile);
    if (file.descriptor_ < 0) file.error_ = errno;
    nameTaken = file.descriptor_ < 0 && IsNameTaken(file.error_);
    return file;
}

bool SystemFile::IsOpen() const { return descriptor_ >= 0; }

std::size_t SystemFile::Read(unsigned char* buffer, std::size_t capacity, bool& failed) {
    std::size_t got = 0;
    while (got < capacity) {
        const ssize_t read = ::read(descriptor_, buffer + got, capacity - got);
        if (read < 0) {
            // A signal arrived before any byte was read; this is no failure, and the same request
            // is made again.
            if (errno == EINTR) continue;
            error_ = errno;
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
        if (written <= 0) {
            // A result of 0 sets no errno, so a full disk is reported in its place rather than a
            // leftover code.
            error_ = written == 0 ? ENOSPC : errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool SystemFile::FlushToDisk() {
    if (fsync(descriptor_) == 0) return true;
    error_ = errno;
    return false;
}

bool SystemFile::Size(std::uint64_t& size) const {
    struct stat status;
    if (fstat(descriptor_, &status) != 0) {
        error_ = errno;
        return false;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

bool SystemFile::State(FileState& state) const {
    struct stat status;
    if (fstat(descriptor_, &status) != 0) {
        error_ = errno;
        return false;
    }
    FillState(status, state);
    return true;
}

// POSIX removes names, not open files, so a deletion in this half goes by path through
// DeleteFileIfUnchanged.
bool SystemFile::CanDeleteThroughHandle() const { return false; }

bool SystemFile::DeleteThroughHandle() {
    error_ = ENOTSUP;
    return false;
}

bool SystemFile::TakePermissionsOf(const FileState& like) {
    // The mask drops the set-user-ID, set-group-ID and sticky bits, so 04755 is applied as 0755.
    // fchmod needs the open descriptor, so this must come before Close.
    if (fchmod(descriptor_, static_cast<mode_t>(like.permissions & 0777)) == 0) return true;
    error_ = errno;
    return false;
}

bool SystemFile::Close() {
    if (descriptor_ < 0) return true;
    // The descriptor is given up whatever close returns. A second try could hit another file that
    // has been given the same number in the meantime.
    if (::close(std::exchange(descriptor_, -1)) == 0) return true;
    error_ = errno;
    return false;
}

PathState ProbeOutputPath(const std::string& path) {
    struct stat status;
    // lstat looks at a link itself, so even one that leads nowhere counts as standing there. It
    // ends as kReplaceable, because a rename puts the new file in the link's place and leaves its
    // target alone.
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

bool StateOfPath(const std::string& path, bool followLinks, FileState& state, SystemError& error) {
    struct stat status;
    const int looked = followLinks ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
    if (looked != 0) {
        error = errno;
        return false;
    }
    FillState(status, state);
    error = kNoSystemError;
    return true;
}

// rename swaps the file in one step: the name leads to the old file or to the new one, never to
// nothing. Both paths must lie on one file system.
SystemError ReplaceFilePath(const std::string& from, const std::string& to) {
    return Result(rename(from.c_str(), to.c_str()) == 0);
}

SystemError PlaceFileNewly(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
    constexpr unsigned kRenameNoReplace = 1;  // RENAME_NOREPLACE
    if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), kRenameNoReplace) ==
        0) {
        return kNoSystemError;
    }
    // These codes say that the kernel or the file system does not know the call or its flag, and
    // the next way is tried. Others, EEXIST for a taken name among them, are final.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
    // A file system without the no-replace rename: a second name, which is
    // never made over an existing one, and then the temporary name goes.
    if (link(from.c_str(), to.c_str()) == 0) return Result(unlink(from.c_str()) == 0);
    // Linux answers EPERM where a file system has no hard links. A taken name gives EEXIST and is
    // returned here.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP) return errno;
    // Nor hard links (FAT on a memory stick): a look just before the rename
    // is the best such a file system allows.
    struct stat status;
    // Here too lstat is used, so that a link leading nowhere counts as a taken name.
    if (lstat(to.c_str(), &status) == 0) return EEXIST;
    return Result(rename(from.c_str(), to.c_str()) == 0);
}

bool IsNameTaken(SystemError error) { return error == EEXIST; }

bool IsHeldByAnotherProgram(SystemError error) { return error == EBUSY || error == ETXTBSY; }

bool IsLinkRefused(SystemError error) { return error == ELOOP; }

namespace {

// Opens `path` with `flags`, has what it holds reach the disk and closes it.
SystemError SyncOpened(const std::string& path, int flags) {
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) return errno;
    // The descriptor is closed even when fsync fails, and the error of fsync, as the earlier one,
    // is then the one returned.
    const SystemError synced = Result(fsync(descriptor) == 0);
    const SystemError closed = Result(::close(descriptor) == 0);
    return synced != kNoSystemError ? synced : closed;
}

}  // namespace

SystemError FlushFileToDisk(const std::string& path) {
    return SyncOpened(path, O_RDONLY | O_NOFOLLOW);
}

SystemError SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A rename changes the folder's own entries, which syncing the file does not cover, so the
    // folder is opened and synced. "out/a" gives "out", "/a" gives "/" and "a" gives ".".
    const std::string folder =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    return SyncOpened(folder, O_RDONLY | O_DIRECTORY);
}

SystemError DeleteFilePath(const std::string& path) { return Result(unlink(path.c_str()) == 0); }

// The Windows half tells an unused file by an open that refuses all sharing; a POSIX open gives no
// such answer, and nothing is removed here.
void RemoveUnusedFilesBeside(const std::string&, bool (*)(const std::string&)) {}

SystemError DeleteFileIfUnchanged(const std::string& path, const FileState& expected,
                                  bool& changed) {
    changed = false;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) {
        // A name that is gone counts as a change, and ENOENT is returned as well; other failures
        // of the look leave `changed` false.
        changed = errno == ENOENT;
        return errno;
    }
    FileState now;
    FillState(status, now);
    if (!Unchanged(expected, now) || now.isLink != expected.isLink) {
        changed = true;
        return kNoSystemError;
    }
    return Result(unlink(path.c_str()) == 0);
}

#endif

}  // namespace lockvane
