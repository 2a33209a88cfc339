// The files of a batch run, over the system's own file calls; the cipher
// reads and writes a whole block at a time, so no buffer of their own lies
// between it and the system. An output is written aside under a temporary
// name in its folder and put under its own name only once it is complete, so
// that nothing half-written ever stands under a name the user will open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/byte_streams.h"
#include "core/platform_files.h"

namespace lockvane {

class InputFile : public InputStream {
public:
    // Opens for reading only; never creates the file (see ReadMode). What the
    // file is at the open is kept, to be compared with what it is later.
    explicit InputFile(const std::string& path, const ReadMode& mode = ReadMode());
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool IsOpen() const override { return file_.IsOpen(); }
    std::size_t Read(unsigned char* buffer, std::size_t capacity) override;
    bool Failed() const override { return failed_; }
    // Why the open or the last read failed.
    SystemError Error() const { return file_.Error(); }

    std::uint64_t BytesRead() const { return bytesRead_; }
    // The file's length as the system sees it when asked.
    bool Size(std::uint64_t& size) const;
    // The file as it was when it was opened; false when the system could not
    // say, in which case no later comparison can succeed.
    bool StateAtOpen(FileState& state) const;
    // True when the file is as it was at the open and the reads took every
    // byte of it: nothing was added, cut or rewritten while it was read.
    virtual bool ReadWhole() const;
    // Deletes the file that was read, and only if it is unchanged and still
    // under its name; `changed` is set when it is not, and nothing is deleted.
    virtual SystemError DeleteIfUnchanged(bool& changed);
    void Close() { file_.Close(); }

private:
    const std::string path_;
    SystemFile file_;
    FileState stateAtOpen_;
    bool stateKnown_ = false;
    bool ended_ = false;
    bool failed_ = false;
    std::uint64_t bytesRead_ = 0;
};

// What stands before the name in `path`: its folder with the separator, or
// nothing for a bare name.
std::string FolderPartOf(const std::string& path);

// The temporary name beside `finalPath` that try number `attempt` of a run
// writes to: in the same folder, marked as unfinished, never ending in
// ".lkv" (a later run must not take it for an encrypted file), and unique to
// this run and try.
std::string TemporaryPathFor(const std::string& finalPath, unsigned attempt);
// Whether a file's name (without its folder) is one TemporaryPathFor makes.
bool IsTemporaryName(const std::string& name);

class OutputFile : public OutputStream {
public:
    // Creates a new temporary file beside `finalPath`; nothing under
    // `finalPath` itself is touched until PutInPlace.
    explicit OutputFile(const std::string& finalPath);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A file never put in place is removed.
    ~OutputFile() override;

    bool IsOpen() const override { return file_.IsOpen(); }
    bool Write(const unsigned char* data, std::size_t size) override;
    bool Failed() const override { return failed_; }

    // With `toDisk`, has the system put the bytes on the disk itself before
    // returning; otherwise there is nothing of ours to hand over.
    virtual bool Flush(bool toDisk);
    // The length of the file as the system sees it.
    bool SizeOnDisk(std::uint64_t& size) const;
    // False after a failed write or flush, or when the system reports as it
    // closes the file that bytes handed to it were lost; the file is closed
    // all the same.
    virtual bool Close();
    // Why the creation, a write, a flush or the close failed.
    SystemError Error() const { return file_.Error(); }
    // Gives the open file the permission bits of its source.
    bool TakePermissionsOf(const FileState& source) { return file_.TakePermissionsOf(source); }
    // The identity of the file being written, which it keeps under its final
    // name.
    bool Identity(FileIdentity& identity) const;

    // Moves the closed, complete file under its final name in one step. With
    // `replacing`, what stands there is replaced; without, a file that has
    // come to stand there is left alone and the result IsNameTaken. Nothing
    // is removed on failure: the caller may try again or Discard.
    virtual SystemError PutInPlace(bool replacing);
    // Closes and removes the temporary file. False, with the file still
    // there, when it cannot be removed yet (another program holds it).
    bool Discard();

    const std::string& FinalPath() const { return finalPath_; }
    const std::string& TemporaryPath() const { return temporaryPath_; }

protected:
    // Lets a stream that stands for a failing device mark itself failed.
    void MarkFailed() { failed_ = true; }

private:
    const std::string finalPath_;
    std::string temporaryPath_;  // empty once nothing of ours stands there
    SystemFile file_;
    bool failed_ = false;
};

// How a batch run reaches the file system. The real one is RealFileAccess();
// another lets a test put a failing device under one file.
class FileAccess {
public:
    virtual ~FileAccess() = default;
    virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path,
                                                      const ReadMode& mode);
    virtual PathState ProbeOutput(const std::string& path);
    // The state of the file the name leads to, through links.
    virtual bool LookUp(const std::string& path, FileState& state);
    virtual std::unique_ptr<OutputFile> OpenForWriting(const std::string& path);
    // Has a rename in the folder of `path` reach the disk.
    virtual SystemError SyncFolderOf(const std::string& path);
    // Removes a temporary file of ours that could not be removed when it was
    // given up (another program held it); false while it still cannot be.
    virtual bool RemoveLeftover(const std::string& path);
    // Removes what earlier runs left beside `outputPath` and no one uses
    // (see RemoveUnusedFilesBeside).
    virtual void RemoveLeftoversBeside(const std::string& outputPath);
};

// Temporary files of this process that another program kept from being
// removed when their run gave them up: each run tries them again, at its
// start and at its end, and so does the program as it ends.
void RemoveLeftoversWhenPossible(const std::string& path);
void RetryLeftoverRemovals(FileAccess& access);
std::size_t LeftoverCount();

FileAccess& RealFileAccess();

}  // namespace lockvane
