/*
 * Reads a file's first line through the shared byte loop, trimming a carriage return.
 */
#include "cli/console_lines.h"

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
    // Asked before the close, which invalidates the stream; an empty file still counts as read.
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    DropLineEnd(line);
    return read;
}

}  // namespace lockvane::cli
