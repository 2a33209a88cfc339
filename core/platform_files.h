// The file calls of a run, each with the system's own call: the wide (UTF-16)
// calls on Windows, so that a name reaches the disk exactly as it was chosen,
// and POSIX's byte paths elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lockvane {

// The UTF-16 form of a UTF-8 path as the Windows calls take it. A plain
// absolute path ("X:\..." or "\\server\share\..." with backslashes only and
// no empty, "." or ".." part) gets the "\\?\" form, which lifts MAX_PATH;
// since that form also switches off the system's own handling of '/' and
// "..", every other path is passed on as it stands.
std::u16string WindowsPathForCall(const std::string& utf8);

// One open file of the system; closed when it goes.
class SystemFile {
public:
    SystemFile() = default;
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;
    SystemFile(SystemFile&& other) noexcept;
    SystemFile& operator=(SystemFile&& other) noexcept;
    ~SystemFile() { Close(); }

    // For reading only, read ahead sequentially. With `keepWritersOut` no
    // other program may write to the file while it is open, and the open
    // fails when one already has it open for writing (Windows only: POSIX
    // has no such sharing rule).
    static SystemFile OpenForReading(const std::string& path, bool keepWritersOut);
    // Creates a file that does not exist yet, for writing; fails, with
    // `nameTaken` set, when something stands under the name already, so that
    // nothing there can be reached through it.
    static SystemFile CreateNew(const std::string& path, bool& nameTaken);

    bool IsOpen() const;
    // Up to `capacity` bytes, fewer only at the end of the file or on an
    // error; `failed` is set for an error.
    std::size_t Read(unsigned char* buffer, std::size_t capacity, bool& failed);
    // True when every byte was taken.
    bool Write(const unsigned char* data, std::size_t size);
    // Waits until the bytes handed to the system are on the disk.
    bool FlushToDisk();
    // The file's length as the system sees it.
    bool Size(std::uint64_t& size) const;
    // False when the system reports, as it closes the file, that bytes handed
    // to it were lost; the file is closed all the same.
    bool Close();

private:
#ifdef _WIN32
    void* handle_ = nullptr;  // owned; null while closed
#else
    int descriptor_ = -1;  // owned
#endif
};

// What stands under a name that a run is about to write.
enum class PathState {
    kMissing,
    kReplaceable,     // a file that the finished output may take the place of
    kNotReplaceable,  // a file that is read-only or held by another program
    kFolder,
};
PathState ProbeOutputPath(const std::string& path);

// Puts the file at `from` under the name `to` in one step, replacing what
// stood there (on Windows written through to the disk before it returns).
bool ReplaceFilePath(const std::string& from, const std::string& to);

// Has the names in the folder of `path` reach the disk, so that a rename
// done there outlasts a power cut (POSIX; on Windows the move did it).
bool SyncFolderOf(const std::string& path);

// Deletes a file.
bool DeleteFilePath(const std::string& path);

}  // namespace lockvane
