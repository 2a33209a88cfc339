#include "ui/message_box_prompt.h"

#include "text/unicode_text.h"

namespace lockvane {
namespace {

// The box in UTF-16, so that a path in its text reads as it stands on the disk.
int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return ::MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), type);
}

}  // namespace

void CMessageBoxPrompt::ShowError(const std::string& text, const std::string& caption) {
    ShowBox(owner_, text, caption, MB_ICONERROR | MB_OK);
}

bool CMessageBoxPrompt::AskYesNo(const std::string& text, const std::string& caption) {
    // Only an explicit Yes lets a run go on: the close box and Escape give
    // IDCANCEL, and a box that could not be shown gives 0.
    return ShowBox(owner_, text, caption, MB_ICONQUESTION | MB_YESNO) != IDYES;
}

}  // namespace lockvane
