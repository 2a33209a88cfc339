#include "cli/folder_walk.h"

#include <windows.h>

#include <algorithm>

#include "text/unicode_text.h"

namespace lockvane::cli {

namespace {

HANDLE Handle(std::intptr_t system) { return reinterpret_cast<HANDLE>(system); }

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// A folder held without FILE_SHARE_DELETE cannot be renamed, deleted or
// swapped for a junction while the handle is open, so the path of every file
// below it keeps leading to the same place for the whole run. `followLink`
// opens what a junction or link at the name leads to; otherwise the link
// itself is opened, and refused.
HANDLE OpenFolderAt(const std::string& path, bool followLink, SystemError& error,
                    bool& isLink) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE handle = CreateFileW(Wide(WindowsPathForCall(path)), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags,
                                nullptr);
    isLink = false;
    if (handle == INVALID_HANDLE_VALUE) {
        error = static_cast<SystemError>(GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info) == FALSE) {
        error = static_cast<SystemError>(GetLastError());
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        isLink = true;
    } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = ERROR_DIRECTORY;
    } else {
        return handle;
    }
    CloseHandle(handle);
    return INVALID_HANDLE_VALUE;
}

struct Entry {
    std::string name;
    DWORD attributes;
    bool operator<(const Entry& other) const { return name < other.name; }
};

// The folder's entries, sorted; false, with `error` set, when they could
// not all be read (those read are kept).
bool EntriesIn(const std::string& folder, std::vector<Entry>& entries, SystemError& error) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide(WindowsPathForCall(JoinedPath(folder, "*"))), &found);
    if (search == INVALID_HANDLE_VALUE) {
        error = static_cast<SystemError>(GetLastError());
        return error == ERROR_FILE_NOT_FOUND;
    }
    do {
        const std::string name = WideToUtf8(found.cFileName);
        if (name != "." && name != "..") entries.push_back({name, found.dwFileAttributes});
    } while (FindNextFileW(search, &found) != FALSE);
    error = static_cast<SystemError>(GetLastError());
    FindClose(search);
    std::sort(entries.begin(), entries.end());
    if (error == ERROR_NO_MORE_FILES) error = kNoSystemError;
    return error == kNoSystemError;
}

}  // namespace

FolderWalk::HeldFolder::~HeldFolder() {
    if (Handle(system) != INVALID_HANDLE_VALUE) CloseHandle(Handle(system));
}

// The path itself: while the folder is held, it leads to that folder.
std::string FolderWalk::RunPrefixOf(const HeldFolder& folder) { return folder.shown; }

std::unique_ptr<FolderWalk::HeldFolder> FolderWalk::OpenGiven(const std::string& folder,
                                                              bool followLink,
                                                              std::vector<WalkFact>& facts) {
    SystemError error = kNoSystemError;
    bool isLink = false;
    HANDLE handle = OpenFolderAt(folder, followLink, error, isLink);
    if (handle == INVALID_HANDLE_VALUE) {
        facts.push_back(isLink ? WalkFact{WalkStep::kGivenIsLink, folder}
                               : WalkFact{WalkStep::kOpenFolder, folder, error});
        return nullptr;
    }
    return std::make_unique<HeldFolder>(reinterpret_cast<std::intptr_t>(handle), folder);
}

bool FolderWalk::Walk(const HeldFolder& folder, PendingFileList& files,
                      std::vector<WalkFact>& facts) {
    std::vector<Entry> entries;
    SystemError error = kNoSystemError;
    if (!EntriesIn(folder.shown, entries, error)) {
        facts.push_back({WalkStep::kListFolder, folder.shown, error});
    }
    for (const Entry& entry : entries) {
        const std::string path = JoinedPath(folder.shown, entry.name);
        if ((entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            facts.push_back({WalkStep::kSkippedLink, path});
        } else if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            files.push_back(path);
        } else {
            bool isLink = false;
            HANDLE handle = OpenFolderAt(path, false, error, isLink);
            if (handle == INVALID_HANDLE_VALUE) {
                facts.push_back(isLink ? WalkFact{WalkStep::kSkippedLink, path}
                                       : WalkFact{WalkStep::kOpenFolder, path, error});
                continue;
            }
            auto held = std::make_unique<HeldFolder>(reinterpret_cast<std::intptr_t>(handle), path);
            if (Walk(*held, files, facts)) Keep(std::move(held));
        }
    }
    // Every folder is kept, with files or not: the handle of a folder is
    // what keeps the paths below it leading where they did.
    return true;
}

}  // namespace lockvane::cli
