#include "cli/console_lines.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/console.h"

namespace lockvane::cli {

void DropLineEnd(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

bool ReadFirstLineOf(std::FILE* file, std::string& line) {
    line.clear();
    if (file == nullptr) return false;
    ReadToLineFeed(
        [file](char& c) {
            const int got = std::fgetc(file);
            c = static_cast<char>(got);
            return got != EOF;
        },
        line);
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    DropLineEnd(line);
    return read;
}

// The same walk on both systems; only how a path becomes text differs.
bool FilesBelow(const std::string& folder, std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator it(FileSystemPath(folder), error), end;
    if (error) return false;
    for (; it != end; it.increment(error)) {
        if (error) return false;
        if (it->is_regular_file(error)) files.push_back(PathText(it->path()));
    }
    std::sort(files.begin(), files.end());
    return true;
}

}  // namespace lockvane::cli
