/*
 * Drives a recursive walk and translates between the paths the run opens and the names the user
 * knows. Add opens and walks a folder through the platform's own code, and Keep holds it open and
 * records its run prefix beside its shown one. Holds and Shown look up that record, so a path is
 * recognised only once its folder has been kept. The listener, monitor and file access wrappers
 * consult it on each call that carries a path.
 */
#include "cli/folder_walk.h"

#include "cli/terminal_prompt.h"
#include "core/file_streams.h"

namespace lockvane::cli {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

struct WalkWords {
    WalkStep step;
    bool failure;
    const char* words;
};

constexpr WalkWords kWalkWords[] = {
    {WalkStep::kOpenFolder, true, "cannot open the folder"},
    {WalkStep::kListFolder, true, "cannot list the whole folder"},
    {WalkStep::kLookAt, true, "cannot find out what it is"},
    {WalkStep::kGivenIsLink, true,
     "is a symbolic link; with --delete a folder is walked only when given by its own name"},
    {WalkStep::kSkippedLink, false, "is a symbolic link; skipped"},
    {WalkStep::kSkippedOther, false, "is neither a file nor a folder; skipped"},
};

const WalkWords* WordsFor(WalkStep step) {
    for (const WalkWords& words : kWalkWords) {
        if (words.step == step) return &words;
    }
    return nullptr;
}

}  // namespace

// A step missing from the table counts as a failure, so it is never passed off as a mere note.
bool IsWalkFailure(WalkStep step) {
    const WalkWords* words = WordsFor(step);
    return words == nullptr || words->failure;
}

std::string WalkLine(const WalkFact& fact, const std::string& reason) {
    const WalkWords* words = WordsFor(fact.step);
    return FileLine(fact.path, words ? words->words : "left out", reason);
}

// An empty name gives the folder with its separator, "docs" becoming "docs/", which is the form
// Keep stores.
std::string JoinedPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == kSeparator) return folder + name;
    return folder + kSeparator + name;
}

void FolderWalk::Add(const std::string& folder, bool followLink, PendingFileList& files,
                     std::vector<WalkFact>& facts) {
    std::unique_ptr<HeldFolder> held = OpenGiven(folder, followLink, facts);
    if (held == nullptr) return;
    // Walk keeps subfolders itself; when it returns false, only this folder is closed here.
    if (Walk(*held, files, facts)) Keep(std::move(held));
}

void FolderWalk::Keep(std::unique_ptr<HeldFolder> folder) {
    // With descriptor 7 open on "docs", this maps "/proc/self/fd/7/" to "docs/". It must come
    // before the move, which empties the pointer.
    shownPrefixOf_[JoinedPath(RunPrefixOf(*folder), "")] = JoinedPath(folder->shown, "");
    held_.push_back(std::move(folder));
}

bool FolderWalk::Holds(const std::string& runPath) const {
    const std::size_t end = runPath.rfind(kSeparator);
    // Only the immediate folder is compared, so a name the walk never listed, such as a new output
    // there, matches too.
    return end != std::string::npos && shownPrefixOf_.count(runPath.substr(0, end + 1)) != 0;
}

std::string FolderWalk::Shown(const std::string& runPath) const {
    const std::size_t end = runPath.rfind(kSeparator);
    if (end == std::string::npos) return runPath;
    const auto found = shownPrefixOf_.find(runPath.substr(0, end + 1));
    if (found == shownPrefixOf_.end()) return runPath;
    return found->second + runPath.substr(end + 1);
}

void ShownNamesReport::OnFileFailed(const FileFact& fact) {
    FileFact shown = fact;
    shown.inputPath = walk_.Shown(fact.inputPath);
    shown.outputPath = walk_.Shown(fact.outputPath);
    inner_.OnFileFailed(shown);
}

bool ShownNamesReport::ShouldReplace(const std::string& outputPath) {
    return inner_.ShouldReplace(walk_.Shown(outputPath));
}

bool ShownNamesMonitor::OnProgress(const std::string& inputPath, std::uint64_t done,
                                   std::uint64_t total) {
    return inner_.OnProgress(walk_.Shown(inputPath), done, total);
}

std::unique_ptr<InputFile> WalkFileAccess::OpenForReading(const std::string& path,
                                                          const ReadMode& mode) {
    ReadMode chosen = mode;
    // Only ever tightens the mode: a refusal the caller asked for stays.
    chosen.refuseLinks = chosen.refuseLinks || walk_.Holds(path);
    return FileAccess::OpenForReading(path, chosen);
}

}  // namespace lockvane::cli
