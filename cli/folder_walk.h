// lkv -r: the files below a folder, found and then acted on through the
// folders themselves, never through names looked up again later. In a folder
// that other users can write (a shared project folder, /tmp) a name can be
// made to lead elsewhere at any moment: a subfolder swapped for a link while
// the overwrite question waits, a file replaced by a link to someone's key.
// So the walk opens each folder relative to the one above it without
// following links, keeps open every folder whose files the run will take,
// and hands the run paths that lead through what it holds:
// "/proc/self/fd/<descriptor>/<name>" on Linux, which the system resolves
// from the open folder itself. On Windows each folder is held open without
// letting anyone rename or delete it, so its path cannot change while the
// run is on. Messages still show the names the user gave.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/platform_files.h"
#include "core/run_files.h"

namespace lockvane::cli {

// Why the walk left out an entry below a folder.
enum class WalkStep {
    kOpenFolder,   // a folder cannot be opened (unreadable, or gone)
    kListFolder,   // its names cannot be read to the end
    kLookAt,       // what an entry is cannot be found out
    kGivenIsLink,  // with --delete, the folder given is a symbolic link
    kSkippedLink,  // a symbolic link inside the tree: not followed (a note)
    kSkippedOther, // neither file nor folder (a pipe, a device): a note
};

struct WalkFact {
    WalkStep step;
    std::string path;  // as the user knows it
    SystemError error = kNoSystemError;
};

// Whether the fact means something asked for was not done (exit status 1),
// rather than a note.
bool IsWalkFailure(WalkStep step);

// A fact in lkv's words, without the "lkv: " that starts the line.
std::string WalkLine(const WalkFact& fact, const std::string& reason);

class FolderWalk {
public:
    FolderWalk() = default;
    ~FolderWalk() = default;
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // Appends the run paths of the plain files at every depth below `folder`
    // (as the user gave it) to `files`: each folder's names in byte order,
    // a subfolder's files where its name sorts. `followLink` lets `folder`
    // itself be a symbolic link; a link below it is never followed. What is
    // left out is appended to `facts`.
    void Add(const std::string& folder, bool followLink, PendingFileList& files,
             std::vector<WalkFact>& facts);

    // Whether the run path came from this walk.
    bool Holds(const std::string& runPath) const;
    // A run path as the user knows it; any other path as it stands.
    std::string Shown(const std::string& runPath) const;

private:
    // One open folder, of the system's own kind (a descriptor, a handle);
    // closed when it goes.
    struct HeldFolder {
        HeldFolder(std::intptr_t opened, const std::string& name) : system(opened), shown(name) {}
        ~HeldFolder();
        HeldFolder(const HeldFolder&) = delete;
        HeldFolder& operator=(const HeldFolder&) = delete;

        const std::intptr_t system;  // owned
        const std::string shown;     // as the user knows it
    };

    // Opens the folder given, or says why not.
    static std::unique_ptr<HeldFolder> OpenGiven(const std::string& folder, bool followLink,
                                                 std::vector<WalkFact>& facts);
    // What the run paths of the folder's files start with.
    static std::string RunPrefixOf(const HeldFolder& folder);
    // Appends the files of `folder` and of its subfolders; true when any
    // file of `folder` itself was appended, and so the folder must be kept.
    bool Walk(const HeldFolder& folder, PendingFileList& files, std::vector<WalkFact>& facts);
    void Keep(std::unique_ptr<HeldFolder> folder);

    std::vector<std::unique_ptr<HeldFolder>> held_;  // open until the walk goes
    // The folder part of a run path, up to its last separator, and that
    // folder's name as the user knows it, with a separator at its end.
    std::map<std::string, std::string> shownPrefixOf_;
};

// `folder` and `name` with one separator between them.
std::string JoinedPath(const std::string& folder, const std::string& name);

// The run's listener and monitor with every path shown as the user knows
// it; the run itself only ever sees the run paths.
class ShownNamesReport final : public RunListener {
public:
    ShownNamesReport(RunListener& inner, const FolderWalk& walk) : inner_(inner), walk_(walk) {}
    void OnFileFailed(const FileFact& fact) override;
    bool ShouldReplace(const std::string& outputPath) override;

private:
    RunListener& inner_;     // not owned
    const FolderWalk& walk_;  // not owned
};

class ShownNamesMonitor final : public RunMonitor {
public:
    ShownNamesMonitor(RunMonitor& inner, const FolderWalk& walk) : inner_(inner), walk_(walk) {}
    bool OnProgress(const std::string& inputPath, std::uint64_t done,
                    std::uint64_t total) override;
    void OnWaiting() override { inner_.OnWaiting(); }

private:
    RunMonitor& inner_;      // not owned
    const FolderWalk& walk_;  // not owned
};

// The run's file access with every file the walk found read without
// following a link at its name: the walk chose it as the plain file it
// was, and a link put there since would lead out of the tree.
class WalkFileAccess final : public FileAccess {
public:
    explicit WalkFileAccess(const FolderWalk& walk) : walk_(walk) {}
    std::unique_ptr<InputFile> OpenForReading(const std::string& path,
                                              const ReadMode& mode) override;

private:
    const FolderWalk& walk_;  // not owned
};

}  // namespace lockvane::cli
