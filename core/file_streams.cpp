#include "core/file_streams.h"

#ifdef _WIN32
#include <winerror.h>
#else
#include <cerrno>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace lockvane {

namespace {

// Tries at further names before a run gives up on writing one output: only
// leftovers of earlier runs that happen to share this run's names take any.
constexpr unsigned kTemporaryNameTries = 16;

// A name longer than this cannot carry the temporary suffix within the file
// systems' limit of 255 units a name; such an output is written aside under a
// short name of its own.
constexpr std::size_t kLongestNameWithSuffix = 255 - 20;

// A temporary name is its output's name, this mark, hexadecimal digits
// unique to the process and try, and this end.
constexpr char kTemporaryMark[] = ".~";
constexpr std::size_t kTemporaryDigits = 8;
constexpr char kTemporaryEnd[] = ".partial";
constexpr char kHexDigits[] = "0123456789abcdef";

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

InputFile::InputFile(const std::string& path, const ReadMode& mode)
    : path_(path), file_(SystemFile::OpenForReading(path, mode)) {
    stateKnown_ = file_.IsOpen() && file_.State(stateAtOpen_);
}

bool InputFile::Size(std::uint64_t& size) const { return file_.IsOpen() && file_.Size(size); }

bool InputFile::StateAtOpen(FileState& state) const {
    state = stateAtOpen_;
    return stateKnown_;
}

bool InputFile::ReadWhole() const {
    FileState now;
    return stateKnown_ && !failed_ && ended_ && file_.IsOpen() && file_.State(now) &&
           Unchanged(stateAtOpen_, now) && bytesRead_ == stateAtOpen_.size;
}

SystemError InputFile::DeleteIfUnchanged(bool& changed) {
    changed = !ReadWhole();
    if (changed) return kNoSystemError;
    // Without the right to delete through the handle, the check and the
    // deletion go together, by name.
    if (!file_.CanDeleteThroughHandle()) return DeleteFileIfUnchanged(path_, stateAtOpen_, changed);
    // The name must still lead to the file that was read; a new version an
    // editor put there is not ours to delete.
    FileState underName;
    SystemError error = kNoSystemError;
    changed = !StateOfPath(path_, false, underName, error) ||
              underName.identity != stateAtOpen_.identity || underName.isLink;
    if (changed) return kNoSystemError;
    if (!file_.DeleteThroughHandle()) return file_.Error();
    file_.Close();
    return kNoSystemError;
}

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

std::string FolderPartOf(const std::string& path) { return path.substr(0, NameStart(path)); }

std::string TemporaryPathFor(const std::string& finalPath, unsigned attempt) {
    const std::size_t nameStart = NameStart(finalPath);
    std::string path = finalPath.size() - nameStart > kLongestNameWithSuffix
                           ? finalPath.substr(0, nameStart) + "~lockvane"
                           : finalPath;
    std::uint64_t unique = Mix(ProcessToken() + attempt);
    path += kTemporaryMark;
    for (std::size_t digit = 0; digit < kTemporaryDigits; ++digit, unique >>= 4) {
        path += kHexDigits[unique & 0xF];
    }
    path += kTemporaryEnd;
    return path;
}

bool IsTemporaryName(const std::string& name) {
    const std::size_t end = sizeof kTemporaryEnd - 1;
    const std::size_t mark = sizeof kTemporaryMark - 1;
    if (name.size() < mark + kTemporaryDigits + end + 1) return false;
    if (name.compare(name.size() - end, end, kTemporaryEnd) != 0) return false;
    const std::size_t digits = name.size() - end - kTemporaryDigits;
    if (name.find_first_not_of(kHexDigits, digits) != name.size() - end) return false;
    return name.compare(digits - mark, mark, kTemporaryMark) == 0;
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

OutputFile::~OutputFile() {
    if (!Discard()) RemoveLeftoversWhenPossible(temporaryPath_);
}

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

bool OutputFile::Identity(FileIdentity& identity) const {
    FileState state;
    if (!IsOpen() || !file_.State(state)) return false;
    identity = state.identity;
    return true;
}

SystemError OutputFile::PutInPlace(bool replacing) {
    file_.Close();
#ifdef _WIN32
    if (temporaryPath_.empty()) return ERROR_FILE_NOT_FOUND;
#else
    if (temporaryPath_.empty()) return ENOENT;
#endif
    const SystemError error = replacing ? ReplaceFilePath(temporaryPath_, finalPath_)
                                        : PlaceFileNewly(temporaryPath_, finalPath_);
    if (error == kNoSystemError) temporaryPath_.clear();
    return error;
}

bool OutputFile::Discard() {
    file_.Close();
    if (temporaryPath_.empty()) return true;
    if (DeleteFilePath(temporaryPath_) != kNoSystemError) return false;
    temporaryPath_.clear();
    return true;
}

namespace {

// The program's one thread runs every run, so no lock is needed.
std::vector<std::string>& TheLeftovers() {
    static std::vector<std::string> leftovers;
    return leftovers;
}

}  // namespace

void RemoveLeftoversWhenPossible(const std::string& path) { TheLeftovers().push_back(path); }

void RetryLeftoverRemovals(FileAccess& access) {
    std::vector<std::string>& leftovers = TheLeftovers();
    leftovers.erase(
        std::remove_if(leftovers.begin(), leftovers.end(),
                       [&access](const std::string& path) { return access.RemoveLeftover(path); }),
        leftovers.end());
}

std::size_t LeftoverCount() { return TheLeftovers().size(); }

std::unique_ptr<InputFile> FileAccess::OpenForReading(const std::string& path,
                                                      const ReadMode& mode) {
    return std::make_unique<InputFile>(path, mode);
}

PathState FileAccess::ProbeOutput(const std::string& path) { return ProbeOutputPath(path); }

bool FileAccess::LookUp(const std::string& path, FileState& state) {
    SystemError error = kNoSystemError;
    return StateOfPath(path, true, state, error);
}

std::unique_ptr<OutputFile> FileAccess::OpenForWriting(const std::string& path) {
    return std::make_unique<OutputFile>(path);
}

SystemError FileAccess::SyncFolderOf(const std::string& path) {
    return lockvane::SyncFolderOf(path);
}

void FileAccess::RemoveLeftoversBeside(const std::string& outputPath) {
    RemoveUnusedFilesBeside(outputPath, IsTemporaryName);
}

bool FileAccess::RemoveLeftover(const std::string& path) {
    const SystemError error = DeleteFilePath(path);
    if (error == kNoSystemError) return true;
    FileState state;
    SystemError lookError = kNoSystemError;
    // Gone already, then nothing is left over.
    return !StateOfPath(path, false, state, lookError);
}

FileAccess& RealFileAccess() {
    static FileAccess access;
    return access;
}

}  // namespace lockvane
