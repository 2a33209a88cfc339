// A fresh folder per test, for every layer's tests: real files in a real
// temporary folder, gone with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>

namespace lockvane::testing {

// A new empty folder under the system's temporary folder, removed with
// everything in it at the end of the test.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    // The folder's own full path, in UTF-8 as the file list holds paths.
    std::string Root() const { return root_.u8string(); }
    // The full path of `name` inside the folder, as the file list holds it.
    std::string Path(const std::string& name) const;

private:
    std::filesystem::path root_;
};

// The path the standard library takes for a UTF-8 path: on Windows it then
// reaches the system through the wide calls.
std::filesystem::path NativePath(const std::string& utf8);

}  // namespace lockvane::testing
