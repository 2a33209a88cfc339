#include "ui/rules/window_rules.h"

#include "text/wipe.h"

namespace lockvane {
namespace {

constexpr char16_t kBackslash = u'\\';
constexpr char16_t kSlash = u'/';

// The first `wanted` at or after `pos` and before `end`, or `end`.
std::size_t FindUnit(const std::u16string& text, std::size_t pos, std::size_t end,
                     char16_t wanted) {
    const std::size_t found = text.find(wanted, pos);
    return found < end ? found : end;
}

std::u16string JoinFolderAndName(const std::u16string& folder, const std::u16string& name) {
    const char16_t last = folder.empty() ? u'\0' : folder.back();
    const bool hasBackslash = folder.find(kBackslash) != std::u16string::npos;
    // A drive's root folder already ends in its separator; so may a folder
    // written with forward slashes only.
    const bool endsInSeparator = last == kBackslash || (!hasBackslash && last == kSlash);
    return endsInSeparator ? folder + name : folder + kBackslash + name;
}

}  // namespace

std::string DisplayName(const std::string& path) {
    // No byte of a UTF-8 sequence for another character is ever 0x5C.
    const std::size_t lastBackslash = path.rfind('\\');
    return lastBackslash == std::string::npos ? path : path.substr(lastBackslash + 1);
}

std::vector<std::u16string> PathsFromOpenFileResult(const std::u16string& buffer,
                                                    std::size_t fileOffset, OpenFileForm form) {
    const char16_t separator = form == OpenFileForm::kExplorer ? u'\0' : u' ';
    // The older form is one zero-terminated text; the Explorer form runs on
    // past its zeros to the empty name that ends it.
    const std::size_t textEnd =
        form == OpenFileForm::kExplorer ? buffer.size() : FindUnit(buffer, 0, buffer.size(), u'\0');

    const std::size_t firstSeparator = FindUnit(buffer, 0, textEnd, separator);
    if (firstSeparator + 1 > fileOffset) {
        return {buffer.substr(0, FindUnit(buffer, 0, buffer.size(), u'\0'))};
    }

    const std::u16string folder = buffer.substr(0, firstSeparator);
    std::vector<std::u16string> paths;
    for (std::size_t pos = firstSeparator + 1; pos < textEnd;) {
        const std::size_t next = FindUnit(buffer, pos, textEnd, separator);
        if (form == OpenFileForm::kExplorer && next == pos) {
            break;
        }
        paths.push_back(JoinFolderAndName(folder, buffer.substr(pos, next - pos)));
        pos = next + 1;
    }
    return paths;
}

bool IsCutOffSelection(const std::u16string& buffer, std::size_t fileOffset) {
    if (fileOffset == 0 || fileOffset > buffer.size() || buffer[fileOffset - 1] != u'\0') {
        return false;  // one full path
    }
    return buffer.find(std::u16string(2, u'\0'), fileOffset) == std::u16string::npos;
}

void PutIntoCodePage(PasswordText& text, const CodePageEncoder& encoder) {
    bool usedDefault = false;
    encoder.Encode(text.typed, text.ansi, usedDefault);
    text.fitsCodePage = !usedDefault;
}

void WipePasswordText(PasswordText& text) {
    WipeText(text.typed);
    WipeText(text.ansi);
}

RunEntry CheckRunEntry(std::size_t entries, const PasswordText& password,
                       const PasswordText& verification) {
    if (entries == 0 || password.typed != verification.typed) return RunEntry::kEndSilently;
    if (!password.fitsCodePage || !verification.fitsCodePage) return RunEntry::kRefuseCodePage;
    return RunEntry::kRun;
}

ButtonStates EnabledButtons(std::size_t rowCount, const PasswordText& password,
                            const PasswordText& verify, int selectedRow) {
    ButtonStates states;
    // Texts the code page holds are the same exactly when their bytes are;
    // others are compared as typed, since their bytes would hide a difference.
    states.run = rowCount != 0 && password.typed == verify.typed &&
                 LongEnoughToRun(password.ansi.size());
    states.removeFile = selectedRow >= 0;
    return states;
}

int SelectionAfterRemove(int rowsLeft, int removedPosition) {
    return removedPosition < rowsLeft ? removedPosition : rowsLeft - 1;
}

}  // namespace lockvane
