#include "core/file_streams.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace lockvane {

namespace {

// Tries at further names before a run gives up on writing one output: only
// leftovers of earlier runs that happen to share this run's names take any.
constexpr unsigned kTemporaryNameTries = 16;

// A name longer than this cannot carry the temporary suffix within the file
// systems' limit of 255 units a name; such an output is written aside under a
// short name of its own.
constexpr std::size_t kLongestNameWithSuffix = 255 - 20;

std::uint64_t Mix(std::uint64_t value) {
    value += 0x9E3779B97F4A7C15ull;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// Different for every process, so that two programs writing into one folder,
// or a run after one that was killed, do not meet on a name.
std::uint64_t ProcessToken() {
    static const std::uint64_t token = [] {
        std::uint64_t seed =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        seed ^=
            static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())
            << 1;
        try {
            seed ^= static_cast<std::uint64_t>(std::random_device{}()) << 32;
        } catch (...) {
            // The clocks alone still differ between processes.
        }
        return Mix(seed);
    }();
    return token;
}

std::size_t NameStart(const std::string& path) {
#ifdef _WIN32
    const std::size_t separator = path.find_last_of("\\/");
#else
    const std::size_t separator = path.rfind('/');
#endif
    return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

InputFile::InputFile(const std::string& path, bool keepWritersOut)
    : file_(SystemFile::OpenForReading(path, keepWritersOut)) {}

bool InputFile::Size(std::uint64_t& size) const { return file_.IsOpen() && file_.Size(size); }

std::size_t InputFile::Read(unsigned char* buffer, std::size_t capacity) {
    if (!IsOpen() || ended_) {
        return 0;
    }
    const std::size_t got = file_.Read(buffer, capacity, failed_);
    bytesRead_ += got;
    if (got < capacity) {
        ended_ = true;
    }
    return got;
}

std::string TemporaryPathFor(const std::string& finalPath, unsigned attempt) {
    static const char kHex[] = "0123456789abcdef";
    const std::size_t nameStart = NameStart(finalPath);
    std::string path = finalPath.size() - nameStart > kLongestNameWithSuffix
                           ? finalPath.substr(0, nameStart) + "~lockvane"
                           : finalPath;
    std::uint64_t unique = Mix(ProcessToken() + attempt);
    path += ".~";
    for (int digit = 0; digit < 8; ++digit, unique >>= 4) {
        path += kHex[unique & 0xF];
    }
    path += ".partial";
    return path;
}

OutputFile::OutputFile(const std::string& finalPath) : finalPath_(finalPath) {
    for (unsigned attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        const std::string candidate = TemporaryPathFor(finalPath_, attempt);
        bool nameTaken = false;
        file_ = SystemFile::CreateNew(candidate, nameTaken);
        if (file_.IsOpen()) {
            temporaryPath_ = candidate;
            return;
        }
        if (!nameTaken) return;
    }
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Write(const unsigned char* data, std::size_t size) {
    if (!IsOpen() || failed_) {
        return false;
    }
    if (!file_.Write(data, size)) {
        failed_ = true;
    }
    return !failed_;
}

bool OutputFile::Flush(bool toDisk) {
    if (!IsOpen() || failed_ || (toDisk && !file_.FlushToDisk())) {
        failed_ = true;
    }
    return !failed_;
}

bool OutputFile::SizeOnDisk(std::uint64_t& size) const { return IsOpen() && file_.Size(size); }

bool OutputFile::Close() {
    const bool closed = file_.Close();
    return closed && !failed_;
}

bool OutputFile::PutInPlace() {
    file_.Close();
    if (temporaryPath_.empty() || !ReplaceFilePath(temporaryPath_, finalPath_)) {
        Discard();
        return false;
    }
    temporaryPath_.clear();
    return true;
}

void OutputFile::Discard() {
    file_.Close();
    if (!temporaryPath_.empty()) {
        DeleteFilePath(temporaryPath_);
        temporaryPath_.clear();
    }
}

std::unique_ptr<InputFile> FileAccess::OpenForReading(const std::string& path,
                                                      bool keepWritersOut) {
    return std::make_unique<InputFile>(path, keepWritersOut);
}

PathState FileAccess::ProbeOutput(const std::string& path) { return ProbeOutputPath(path); }

std::unique_ptr<OutputFile> FileAccess::OpenForWriting(const std::string& path) {
    return std::make_unique<OutputFile>(path);
}

bool FileAccess::RemoveFile(const std::string& path) { return DeleteFilePath(path); }

FileAccess& RealFileAccess() {
    static FileAccess access;
    return access;
}

}  // namespace lockvane
