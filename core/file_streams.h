// The files of a batch run: binary streams over the C library's FILE, which
// the cipher reads and writes a whole block at a time. They are opened
// without locking, so that other programs may use the files meanwhile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "core/byte_streams.h"

namespace lockvane {

// Owns one FILE*; closing is explicit where its result matters.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(std::FILE* file) : file_(file) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    std::FILE* get() const { return file_; }
    // False when the C library reports that buffered bytes were lost.
    bool Close();

private:
    std::FILE* file_ = nullptr;  // owned
};

class InputFile : public InputStream {
public:
    // Opens for binary reading; never creates the file.
    explicit InputFile(const std::string& path);

    bool IsOpen() const override { return file_.get() != nullptr; }
    std::size_t Read(unsigned char* buffer, std::size_t capacity) override;
    bool Failed() const override { return failed_; }

    std::uint64_t BytesRead() const { return bytesRead_; }
    // The file's length as the system sees it when asked.
    bool Size(std::uint64_t& size) const;
    void Close() { file_.Close(); }

private:
    FileHandle file_;
    bool ended_ = false;
    bool failed_ = false;
    std::uint64_t bytesRead_ = 0;
};

class OutputFile : public OutputStream {
public:
    // Opens for binary writing: creates the file or cuts it to zero length.
    explicit OutputFile(const std::string& path);

    bool IsOpen() const override { return file_.get() != nullptr; }
    bool Write(const unsigned char* data, std::size_t size) override;
    bool Failed() const override { return failed_; }

    // Hands the buffered bytes to the system and, when `toDisk` is set, has
    // the system put them on the disk itself before returning.
    virtual bool Flush(bool toDisk);
    // The length of the file as the system sees it, after a Flush.
    bool SizeOnDisk(std::uint64_t& size) const;
    // False after a failed write or flush, or when the system reports as it
    // closes the file that bytes handed to it were lost; the file is closed
    // all the same.
    virtual bool Close();

protected:
    // Lets a stream that stands for a failing device mark itself failed.
    void MarkFailed() { failed_ = true; }

private:
    FileHandle file_;
    bool failed_ = false;
};

// How a batch run reaches the file system. The real one is RealFileAccess();
// another lets a test put a failing device under one file.
class FileAccess {
public:
    virtual ~FileAccess() = default;
    virtual std::unique_ptr<InputFile> OpenForReading(const std::string& path);
    virtual std::unique_ptr<OutputFile> OpenForWriting(const std::string& path);
    virtual bool RemoveFile(const std::string& path);
};

FileAccess& RealFileAccess();

}  // namespace lockvane
