#include "ui/message_box_prompt.h"

namespace lockvane {

void CMessageBoxPrompt::ShowError(const std::string& text, const std::string& caption) {
    ::MessageBoxA(owner_, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
}

bool CMessageBoxPrompt::AskYesNo(const std::string& text, const std::string& caption) {
    return ::MessageBoxA(owner_, text.c_str(), caption.c_str(), MB_ICONQUESTION | MB_YESNO) == IDNO;
}

}  // namespace lockvane
