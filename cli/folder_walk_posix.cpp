#include "cli/folder_walk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace lockvane::cli {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int Descriptor(std::intptr_t system) { return static_cast<int>(system); }

// Every folder with a file in the run stays open until the run ends, so a
// wide tree needs more descriptors than the usual soft limit.
void AllowManyOpenFolders() {
    static const bool raised = [] {
        struct rlimit limit;
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
        limit.rlim_cur = limit.rlim_max;
        return setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }();
    (void)raised;
}

// The folder's names, sorted; false, with `error` set, when they could not
// all be read (those read are kept).
bool NamesIn(int folder, std::vector<std::string>& names, SystemError& error) {
    // The listing reads through a descriptor of its own, which closedir
    // closes; the held one stays.
    const int own = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* listing = own >= 0 ? fdopendir(own) : nullptr;
    if (listing == nullptr) {
        error = errno;
        if (own >= 0) close(own);
        return false;
    }
    for (;;) {
        errno = 0;
        const struct dirent* entry = readdir(listing);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    error = errno;
    closedir(listing);
    std::sort(names.begin(), names.end());
    return error == kNoSystemError;
}

// Whether "/proc/self/fd/N" leads to the open folder itself, as the run's
// paths need it to.
bool RunPathsLeadThrough(int folder, const std::string& runPrefix, SystemError& error) {
    struct stat opened, throughPrefix;
    if (fstat(folder, &opened) != 0 || stat(runPrefix.c_str(), &throughPrefix) != 0) {
        error = errno;
        return false;
    }
    if (opened.st_dev != throughPrefix.st_dev || opened.st_ino != throughPrefix.st_ino) {
        error = ENOENT;
        return false;
    }
    return true;
}

}  // namespace

FolderWalk::HeldFolder::~HeldFolder() {
    if (system >= 0) close(Descriptor(system));
}

std::string FolderWalk::RunPrefixOf(const HeldFolder& folder) {
    return "/proc/self/fd/" + std::to_string(folder.system);
}

std::unique_ptr<FolderWalk::HeldFolder> FolderWalk::OpenGiven(const std::string& given,
                                                              bool followLink,
                                                              std::vector<WalkFact>& facts) {
    AllowManyOpenFolders();
    // "tree/" is the folder "tree"; the slash would also make the system
    // follow a link there.
    std::string folder = given;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const int descriptor = open(folder.c_str(), kFolderFlags | (followLink ? 0 : O_NOFOLLOW));
    if (descriptor < 0) {
        const SystemError error = errno;
        struct stat status;
        if (!followLink && lstat(folder.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            facts.push_back({WalkStep::kGivenIsLink, folder});
        } else {
            facts.push_back({WalkStep::kOpenFolder, folder, error});
        }
        return nullptr;
    }
    auto held = std::make_unique<HeldFolder>(descriptor, folder);
    SystemError error = kNoSystemError;
    if (!RunPathsLeadThrough(descriptor, RunPrefixOf(*held), error)) {
        facts.push_back({WalkStep::kOpenFolder, folder, error});
        return nullptr;
    }
    return held;
}

bool FolderWalk::Walk(const HeldFolder& folder, PendingFileList& files,
                      std::vector<WalkFact>& facts) {
    const int descriptor = Descriptor(folder.system);
    std::vector<std::string> names;
    SystemError error = kNoSystemError;
    if (!NamesIn(descriptor, names, error)) {
        facts.push_back({WalkStep::kListFolder, folder.shown, error});
    }
    const std::string runPrefix = RunPrefixOf(folder);
    bool anyFile = false;
    for (const std::string& name : names) {
        const std::string shown = JoinedPath(folder.shown, name);
        struct stat status;
        if (fstatat(descriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            facts.push_back({WalkStep::kLookAt, shown, errno});
        } else if (S_ISLNK(status.st_mode)) {
            facts.push_back({WalkStep::kSkippedLink, shown});
        } else if (S_ISREG(status.st_mode)) {
            files.push_back(JoinedPath(runPrefix, name));
            anyFile = true;
        } else if (!S_ISDIR(status.st_mode)) {
            facts.push_back({WalkStep::kSkippedOther, shown});
        } else {
            // Opened from this folder, not by its path, and refused if it has
            // become a link since it was looked at.
            const int sub = openat(descriptor, name.c_str(), kFolderFlags | O_NOFOLLOW);
            if (sub < 0) {
                facts.push_back({WalkStep::kOpenFolder, shown, errno});
                continue;
            }
            auto held = std::make_unique<HeldFolder>(sub, shown);
            if (Walk(*held, files, facts)) Keep(std::move(held));
        }
    }
    return anyFile;
}

}  // namespace lockvane::cli
