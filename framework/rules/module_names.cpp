#include "framework/rules/module_names.h"

namespace lockvane {

namespace {

struct NameParts {
    std::string::size_type nameStart = 0;
    std::string::size_type extensionStart = std::string::npos;  // the last dot of the name
};

bool IsFolderSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Walks forward so that a double-byte character is stepped over whole: its
// trail byte may equal '\\' or '.' in some code pages.
NameParts SplitName(const std::string& path, CodePageLeadByte isLeadByte) {
    NameParts parts;
    for (std::string::size_type i = 0; i < path.size();) {
        const char c = path[i];
        if (isLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
            i += 2;
            continue;
        }
        if (IsFolderSeparator(c)) {
            parts.nameStart = i + 1;
            parts.extensionStart = std::string::npos;
        } else if (c == '.') {
            parts.extensionStart = i;
        }
        ++i;
    }
    return parts;
}

}  // namespace

bool SingleByteCodePage(unsigned char) { return false; }

std::string AppNameFromModulePath(const std::string& path, CodePageLeadByte isLeadByte) {
    const NameParts parts = SplitName(path, isLeadByte);
    const auto end = parts.extensionStart == std::string::npos ? path.size() : parts.extensionStart;
    return path.substr(parts.nameStart, end - parts.nameStart);
}

std::string HelpPathFromModulePath(const std::string& path, CodePageLeadByte isLeadByte) {
    const NameParts parts = SplitName(path, isLeadByte);
    return path.substr(0, parts.extensionStart) + ".HLP";
}

}  // namespace lockvane
