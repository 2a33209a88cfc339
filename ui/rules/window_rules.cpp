#include "ui/rules/window_rules.h"

namespace lockvane {
namespace {

constexpr char kBackslash = '\\';
constexpr char kSlash = '/';

// One character's length at `pos`: two bytes for a lead byte, except where
// the text ends there, so that a stray lead byte never swallows a terminator.
std::size_t CharLength(const std::string& text, std::size_t pos, std::size_t end,
                       LeadBytePredicate isLeadByte) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (isLeadByte(byte) && pos + 1 < end && text[pos + 1] != '\0') {
        return 2;
    }
    return 1;
}

// The first single-byte `wanted` at or after `pos` and before `end`, or `end`.
std::size_t FindChar(const std::string& text, std::size_t pos, std::size_t end, char wanted,
                     LeadBytePredicate isLeadByte) {
    while (pos < end && text[pos] != wanted) {
        pos += CharLength(text, pos, end, isLeadByte);
    }
    return pos < end ? pos : end;
}

struct LastChars {
    bool hasBackslash = false;
    std::size_t lastBackslash = 0;
    char lastChar = '\0';  // the last character when single-byte, else zero
};

LastChars ScanChars(const std::string& text, LeadBytePredicate isLeadByte) {
    LastChars found;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = CharLength(text, pos, text.size(), isLeadByte);
        found.lastChar = length == 1 ? text[pos] : '\0';
        if (found.lastChar == kBackslash) {
            found.hasBackslash = true;
            found.lastBackslash = pos;
        }
        pos += length;
    }
    return found;
}

std::string JoinFolderAndName(const std::string& folder, const std::string& name,
                              LeadBytePredicate isLeadByte) {
    const LastChars chars = ScanChars(folder, isLeadByte);
    // A drive's root folder already ends in its separator; so may a folder
    // written with forward slashes only.
    const bool endsInSeparator =
        chars.lastChar == kBackslash || (!chars.hasBackslash && chars.lastChar == kSlash);
    return endsInSeparator ? folder + name : folder + kBackslash + name;
}

}  // namespace

bool NoLeadBytes(unsigned char) { return false; }

std::string DisplayName(const std::string& path, LeadBytePredicate isLeadByte) {
    const LastChars chars = ScanChars(path, isLeadByte);
    return chars.hasBackslash ? path.substr(chars.lastBackslash + 1) : path;
}

std::vector<std::string> PathsFromOpenFileResult(const std::string& buffer,
                                                 std::size_t fileOffset, OpenFileForm form,
                                                 LeadBytePredicate isLeadByte) {
    const char separator = form == OpenFileForm::kExplorer ? '\0' : ' ';
    // The older form is one zero-terminated text; the Explorer form runs on
    // past its zeros to the empty name that ends it.
    const std::size_t textEnd =
        form == OpenFileForm::kExplorer ? buffer.size() : FindChar(buffer, 0, buffer.size(), '\0', isLeadByte);

    const std::size_t firstSeparator = FindChar(buffer, 0, textEnd, separator, isLeadByte);
    if (firstSeparator + 1 > fileOffset) {
        return {buffer.substr(0, FindChar(buffer, 0, buffer.size(), '\0', isLeadByte))};
    }

    const std::string folder = buffer.substr(0, firstSeparator);
    std::vector<std::string> paths;
    for (std::size_t pos = firstSeparator + 1; pos < textEnd;) {
        const std::size_t next = FindChar(buffer, pos, textEnd, separator, isLeadByte);
        if (form == OpenFileForm::kExplorer && next == pos) {
            break;
        }
        paths.push_back(JoinFolderAndName(folder, buffer.substr(pos, next - pos), isLeadByte));
        pos = next + 1;
    }
    return paths;
}

bool IsCutOffSelection(const std::string& buffer, std::size_t fileOffset) {
    if (fileOffset == 0 || fileOffset > buffer.size() || buffer[fileOffset - 1] != '\0') {
        return false;  // one full path
    }
    return buffer.find(std::string(2, '\0'), fileOffset) == std::string::npos;
}

ButtonStates EnabledButtons(std::size_t rowCount, const std::string& password,
                            const std::string& verify, int selectedRow) {
    ButtonStates states;
    states.run = rowCount != 0 && password == verify && password.size() >= kShortestPassword;
    states.removeFile = selectedRow >= 0;
    return states;
}

int SelectionAfterRemove(int rowsLeft, int removedPosition) {
    return removedPosition < rowsLeft ? removedPosition : rowsLeft - 1;
}

}  // namespace lockvane
