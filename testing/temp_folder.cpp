/*
 * Creates a randomly named folder on construction and deletes it with its contents on destruction,
 * building the paths inside it from UTF-8 names.
 */
#include "testing/temp_folder.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <system_error>

namespace lockvane::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        std::random_device{}());
    do {
        // create_directory returns false when the folder already exists, so a name in use leads to
        // another try; real errors throw.
        root_ = fs::temp_directory_path() / ("lockvane-test-" + std::to_string(random()));
    } while (!fs::create_directory(root_));
}

TempFolder::~TempFolder() {
    // Passed to the calls below so that they report errors here instead of throwing from a
    // destructor.
    std::error_code ignored;
    // Read-only files left by a test must not keep the folder alive.
    for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root_, ignored);
}

std::string TempFolder::Path(const std::string& name) const {
    return (root_ / NativePath(name)).u8string();
}

fs::path NativePath(const std::string& utf8) { return fs::u8path(utf8); }

}  // namespace lockvane::testing
