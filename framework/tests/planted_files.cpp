/*
 * Copies a marker DLL or program from the test program's own folder to a chosen path and tells
 * later whether the copy was run. Both kinds go through Plant, which clears the target and its
 * mark, copies, and records the target for the destructor to remove. Ran only looks for the mark
 * on disk, so ask it while the PlantedFiles object still lives.
 */
#include "planted_files.h"

#include <windows.h>

#include <system_error>
#include <vector>

namespace lockvane::testing {

namespace {

std::filesystem::path MarkOf(const std::filesystem::path& target) {
    std::filesystem::path mark = target;
    // Appends to the name itself, so a.dll gives a.dll.ran; /= would name something inside a.dll.
    mark += L".ran";
    return mark;
}

}  // namespace

std::filesystem::path ProgramFolder() {
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return std::filesystem::path(std::wstring(path.data(), length)).parent_path();
}

CurrentFolder::CurrentFolder(const std::filesystem::path& folder)
    : before_(std::filesystem::current_path()) {
    entered_ = SetCurrentDirectoryW(folder.c_str()) != FALSE;
}

CurrentFolder::~CurrentFolder() { SetCurrentDirectoryW(before_.c_str()); }

PlantedFiles::~PlantedFiles() {
    for (const std::filesystem::path& target : planted_) {
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        std::filesystem::remove(MarkOf(target), ignored);
    }
}

bool PlantedFiles::PlantDll(const std::filesystem::path& target) {
    return Plant(ProgramFolder() / L"lockvane_planted_marker.dll", target);
}

bool PlantedFiles::PlantProgram(const std::filesystem::path& target) {
    return Plant(ProgramFolder() / L"lockvane_planted_marker.exe", target);
}

bool PlantedFiles::Ran(const std::filesystem::path& target) {
    std::error_code ignored;
    return std::filesystem::exists(MarkOf(target), ignored);
}

bool PlantedFiles::Plant(const std::filesystem::path& source, const std::filesystem::path& target) {
    // What an earlier run left behind goes first: a copy still loaded when its
    // process ended could not be removed then.
    std::error_code failed;
    std::filesystem::remove(MarkOf(target), failed);
    std::filesystem::remove(target, failed);
    // With no overwrite option the copy fails if the old target could not be removed, so a stale
    // file is never recorded as planted.
    if (!std::filesystem::copy_file(source, target, failed)) {
        return false;
    }
    planted_.push_back(target);
    return true;
}

}  // namespace lockvane::testing
