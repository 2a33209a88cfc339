// The file calls of a run, each with the system's own call: the wide (UTF-16)
// calls on Windows, so that a name reaches the disk exactly as it was chosen,
// and POSIX's byte paths elsewhere. Every failure keeps the system's own
// error code (GetLastError's or errno's), so that a front end can give the
// reason in its own words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lockvane {

// The system's code for what went wrong; kNoSystemError when nothing did, or
// when a check of our own refused.
using SystemError = int;
inline constexpr SystemError kNoSystemError = 0;

// The UTF-16 form of a UTF-8 path as the Windows calls take it. A plain
// absolute path ("X:\..." or "\\server\share\..." with backslashes only and
// no empty, "." or ".." part) gets the "\\?\" form, which lifts MAX_PATH;
// since that form also switches off the system's own handling of '/' and
// "..", every other path is passed on as it stands.
std::u16string WindowsPathForCall(const std::string& utf8);

// Which file a name leads to: the volume and file index on Windows, the
// device and inode elsewhere. Two names lead to one file exactly when their
// identities are equal, whatever their spelling, case or links.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && index == other.index;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// What a run remembers of a file to tell later whether it is still the same
// file with the same contents.
struct FileState {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t lastWrite = 0;  // in the system's own units
    bool isLink = false;         // the name itself is a symbolic link or junction
    bool isFolder = false;
    unsigned permissions = 0;  // POSIX permission bits; 0 on Windows
};

// Same file, same length, same last write.
bool Unchanged(const FileState& before, const FileState& now);

// How a source is opened.
struct ReadMode {
    // No other program may write to the file while it is open, and the open
    // fails when one already has it open for writing (Windows only: POSIX
    // has no such sharing rule).
    bool keepWritersOut = false;
    // The file is to be deleted once its output is safe: a link is opened as
    // the link itself, so that it can be refused, and on Windows the handle
    // is asked for the right to delete, so that the deletion goes to exactly
    // this file whatever comes to stand under its name meanwhile.
    bool forDeletion = false;
    // A symbolic link or junction at the name is refused rather than
    // followed (IsLinkRefused of the error): the caller chose this file by
    // looking at the name itself, and a link put there since would lead out
    // of what it looked at.
    bool refuseLinks = false;
};

// One open file of the system; closed when it goes.
class SystemFile {
public:
    SystemFile() = default;
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;
    SystemFile(SystemFile&& other) noexcept;
    SystemFile& operator=(SystemFile&& other) noexcept;
    ~SystemFile() { Close(); }

    // For reading only, read ahead sequentially.
    static SystemFile OpenForReading(const std::string& path, const ReadMode& mode);
    // Creates a file that does not exist yet, for writing; fails, with
    // `nameTaken` set, when something stands under the name already, so that
    // nothing there can be reached through it. Natively it is made readable
    // by its owner only, until PutInPlace gives it its source's permissions.
    static SystemFile CreateNew(const std::string& path, bool& nameTaken);

    bool IsOpen() const;
    // Why the last call failed (the open included, when IsOpen is false).
    SystemError Error() const { return error_; }
    // Up to `capacity` bytes, fewer only at the end of the file or on an
    // error; `failed` is set for an error.
    std::size_t Read(unsigned char* buffer, std::size_t capacity, bool& failed);
    // True when every byte was taken.
    bool Write(const unsigned char* data, std::size_t size);
    // Waits until the bytes handed to the system are on the disk.
    bool FlushToDisk();
    // The file's length as the system sees it.
    bool Size(std::uint64_t& size) const;
    // Identity, length and last write of the open file.
    bool State(FileState& state) const;
    // Whether this handle may delete its file (Windows, opened for deletion).
    bool CanDeleteThroughHandle() const;
    // Deletes the open file itself, never another that has taken its name
    // meanwhile; the file goes when the handle is closed.
    bool DeleteThroughHandle();
    // Gives the file the permission bits of `like`, never more open than
    // they are (POSIX; on Windows a file takes its folder's rights).
    bool TakePermissionsOf(const FileState& like);
    // False when the system reports, as it closes the file, that bytes handed
    // to it were lost; the file is closed all the same.
    bool Close();

private:
#ifdef _WIN32
    void* handle_ = nullptr;  // owned; null while closed
    bool mayDelete_ = false;
#else
    int descriptor_ = -1;  // owned
#endif
    mutable SystemError error_ = kNoSystemError;
};

// What stands under a name that a run is about to write.
enum class PathState {
    kMissing,
    kReplaceable,     // a file that the finished output may take the place of
    kNotReplaceable,  // a file that is read-only or held by another program
    kFolder,
};
PathState ProbeOutputPath(const std::string& path);

// The state of the file a name leads to: through links with `followLinks`,
// otherwise of the name itself. False, with `error` set, when nothing can be
// found there.
bool StateOfPath(const std::string& path, bool followLinks, FileState& state, SystemError& error);

// Puts the file at `from` under the name `to` in one step, replacing what
// stood there (on Windows written through to the disk before it returns).
SystemError ReplaceFilePath(const std::string& from, const std::string& to);
// The same, but only when nothing stands under `to`: a file that has come to
// stand there is never replaced (IsNameTaken of the result).
SystemError PlaceFileNewly(const std::string& from, const std::string& to);

// The error of a move or delete whose name is taken by something else.
bool IsNameTaken(SystemError error);
// The error of a call on a file another program holds open without letting
// it be moved or deleted; such a call may succeed once the program lets go.
bool IsHeldByAnotherProgram(SystemError error);

// The error of an open that met a symbolic link where none may be followed:
// for deletion (POSIX refuses to follow it; Windows opens the link itself
// instead, for the caller to see) and with ReadMode::refuseLinks.
bool IsLinkRefused(SystemError error);

// Has the bytes of a closed file reach the disk.
SystemError FlushFileToDisk(const std::string& path);

// Has the names in the folder of `path` reach the disk, so that a rename
// done there outlasts a power cut (POSIX; on Windows the move did it).
SystemError SyncFolderOf(const std::string& path);

// Deletes a file.
SystemError DeleteFilePath(const std::string& path);
// Deletes the file at `path` only if it is still the file `expected`
// describes, unchanged; kNoSystemError when it was deleted, the system's
// error when it could not be, and `changed` set (nothing deleted) when the
// name now leads elsewhere or the file has changed.
SystemError DeleteFileIfUnchanged(const std::string& path, const FileState& expected,
                                  bool& changed);

// Removes, from the folder of `path`, the files whose names `isLeftover`
// accepts and that no program has open: what a run that was killed, or
// whose finished file another program held past its end, left behind. Only
// Windows can tell a file in use by another run from a leftover, by opening
// it with no sharing at all; elsewhere nothing is removed.
void RemoveUnusedFilesBeside(const std::string& path, bool (*isLeftover)(const std::string& name));

// Waits about `milliseconds`.
void PauseFor(unsigned milliseconds);

}  // namespace lockvane
