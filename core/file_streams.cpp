#include "core/file_streams.h"

#include "core/platform_files.h"

namespace lockvane {

bool FileHandle::Close() {
    if (file_ == nullptr) {
        return true;
    }
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed;
}

InputFile::InputFile(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}

bool InputFile::Size(std::uint64_t& size) const {
    return file_.get() != nullptr && FileSizeOf(file_.get(), size);
}

std::size_t InputFile::Read(unsigned char* buffer, std::size_t capacity) {
    if (!IsOpen() || ended_) {
        return 0;
    }
    const std::size_t got = std::fread(buffer, 1, capacity, file_.get());
    bytesRead_ += got;
    if (got < capacity) {
        ended_ = true;
        failed_ = std::ferror(file_.get()) != 0;
    }
    return got;
}

OutputFile::OutputFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_.get() != nullptr) {
        // The cipher writes whole blocks, which are this stream's buffer; the
        // C library's own small buffer would only split each block in two
        // system calls at its edge.
        std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    }
}

bool OutputFile::Write(const unsigned char* data, std::size_t size) {
    if (!IsOpen() || failed_) {
        return false;
    }
    if (std::fwrite(data, 1, size, file_.get()) != size) {
        failed_ = true;
    }
    return !failed_;
}

bool OutputFile::Flush(bool toDisk) {
    if (!IsOpen() || failed_ || std::fflush(file_.get()) != 0 ||
        (toDisk && !FlushFileToDisk(file_.get()))) {
        failed_ = true;
    }
    return !failed_;
}

bool OutputFile::SizeOnDisk(std::uint64_t& size) const {
    return IsOpen() && FileSizeOf(file_.get(), size);
}

bool OutputFile::Close() {
    const bool closed = file_.Close();
    return closed && !failed_;
}

std::unique_ptr<InputFile> FileAccess::OpenForReading(const std::string& path) {
    return std::make_unique<InputFile>(path);
}

std::unique_ptr<OutputFile> FileAccess::OpenForWriting(const std::string& path) {
    return std::make_unique<OutputFile>(path);
}

bool FileAccess::RemoveFile(const std::string& path) { return DeleteFilePath(path); }

FileAccess& RealFileAccess() {
    static FileAccess access;
    return access;
}

}  // namespace lockvane
