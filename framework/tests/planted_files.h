// Files planted where a program might pick them up by name: copies of a
// marker that leaves "<its path>.ran" when it is loaded or started, removed
// again (with their marks) when the test ends.
#pragma once

#include <filesystem>
#include <vector>

namespace lockvane::testing {

// This test program's own folder, where the marker DLL and program are built.
std::filesystem::path ProgramFolder();

// The current folder for as long as it lives, then the one before.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    bool Entered() const { return entered_; }

private:
    std::filesystem::path before_;
    bool entered_ = false;
};

class PlantedFiles {
public:
    PlantedFiles() = default;
    PlantedFiles(const PlantedFiles&) = delete;
    PlantedFiles& operator=(const PlantedFiles&) = delete;
    ~PlantedFiles();

    // Copies the marker DLL to `target`; returns false when it could not.
    bool PlantDll(const std::filesystem::path& target);
    // Copies the marker program to `target`.
    bool PlantProgram(const std::filesystem::path& target);

    // Whether the file planted as `target` has been loaded or started.
    static bool Ran(const std::filesystem::path& target);

private:
    bool Plant(const std::filesystem::path& source, const std::filesystem::path& target);

    std::vector<std::filesystem::path> planted_;
};

}  // namespace lockvane::testing
