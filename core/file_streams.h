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
    // Opens for reading only; never creates the file. With `keepWritersOut`
    // no other program may write to it while it is open (see SystemFile).
    explicit InputFile(const std::string& path, bool keepWritersOut = false);

    bool IsOpen() const override { return file_.IsOpen(); }
    std::size_t Read(unsigned char* buffer, std::size_t capacity) override;
    bool Failed() const override { return failed_; }

    std::uint64_t BytesRead() const { return bytesRead_; }
    // The file's length as the system sees it when asked.
    bool Size(std::uint64_t& size) const;
    void Close() { file_.Close(); }

private:
    SystemFile file_;
    bool ended_ = false;
    bool failed_ = false;
    std::uint64_t bytesRead_ = 0;
};

// The temporary name beside `finalPath` that try number `attempt` of a run
// writes to: in the same folder, marked as unfinished, never ending in
// ".lkv" (a later run must not take it for an encrypted file), and unique to
// this run and try.
std::string TemporaryPathFor(const std::string& finalPath, unsigned attempt);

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
    // Moves the closed, complete file under its final name in one step,
    // replacing what stood there. On failure the temporary file is removed
    // and the final name holds what it held.
    virtual bool PutInPlace();
    // Closes and removes the temporary file.
    void Discard();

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
    virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path, bool keepWritersOut);
    virtual PathState ProbeOutput(const std::string& path);
    virtual std::unique_ptr<OutputFile> OpenForWriting(const std::string& path);
    virtual bool RemoveFile(const std::string& path);
};

FileAccess& RealFileAccess();

}  // namespace lockvane
