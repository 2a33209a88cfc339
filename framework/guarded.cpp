#include "framework/guarded.h"

#include "framework/dialog.h"
#include "framework/win_app.h"

namespace lockvane {

namespace {

HWND ActiveProgramWindow() {
    const CWinApp* app = CWinApp::Current();
    const CDialog* main = app != nullptr ? app->MainWindow() : nullptr;
    const HWND window = main != nullptr ? main->GetSafeHwnd() : nullptr;
    // While the About box runs, the main window is disabled and the box is
    // its last active pop-up: a message then belongs to the box.
    return window != nullptr ? GetLastActivePopup(window) : nullptr;
}

}  // namespace

int FrameworkMessageBox(const char* text, UINT type) {
    return MessageBoxA(ActiveProgramWindow(), text, CurrentAppName(), type);
}

void ReportOutOfMemory() {
    FrameworkMessageBox("Out of memory.", MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

void ReportFailure(const char* text) {
    const bool hasText = text != nullptr && text[0] != '\0';
    FrameworkMessageBox(hasText ? text : "Internal application error.", MB_OK | MB_ICONSTOP);
}

}  // namespace lockvane
