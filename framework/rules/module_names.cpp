/*
 * One left-to-right scan finds where the file name and its extension start, and both public
 * functions cut their result from the path at those offsets.
 */
#include "framework/rules/module_names.h"

namespace lockvane {

namespace {

struct NameParts {
    std::string::size_type nameStart = 0;
    std::string::size_type extensionStart = std::string::npos;  // the last dot of the name
};

bool IsFolderSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

NameParts SplitName(const std::string& path) {
    NameParts parts;
    for (std::string::size_type i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (IsFolderSeparator(c)) {
            parts.nameStart = i + 1;
            // A dot seen earlier belonged to a folder: in "C:\tools.v2\lockvane" the one at offset
            // 8 is dropped here.
            parts.extensionStart = std::string::npos;
        } else if (c == '.') {
            parts.extensionStart = i;
        }
    }
    return parts;
}

}  // namespace

std::string AppNameFromModulePath(const std::string& path) {
    const NameParts parts = SplitName(path);
    const auto end = parts.extensionStart == std::string::npos ? path.size() : parts.extensionStart;
    return path.substr(parts.nameStart, end - parts.nameStart);
}

std::string HelpPathFromModulePath(const std::string& path) {
    const NameParts parts = SplitName(path);
    // Without an extension the count is npos, so substr keeps the whole path.
    return path.substr(0, parts.extensionStart) + ".HLP";
}

}  // namespace lockvane
