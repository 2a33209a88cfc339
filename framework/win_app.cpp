#include "framework/win_app.h"

#include <vector>

#include "framework/command_ids.h"
#include "framework/dialog.h"
#include "framework/guarded.h"
#include "framework/rules/module_names.h"
#include "framework/system_version.h"
#include "framework/wait_cursor.h"

namespace lockvane {

namespace {

CWinApp* currentApp = nullptr;  // not owned: the global instance owns itself

// The program file's full path, however long it is.
std::string ModulePath(HINSTANCE instance) {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameA(instance, buffer.data(), size);
        if (length == 0) return std::string();
        if (length < size) return std::string(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

// The template number of the dialog holding the keyboard focus: the focused
// control's own dialog, else the main window's.
UINT FocusedDialogTemplate(const CDialog* mainWindow) {
    for (HWND window = GetFocus(); window != nullptr; window = GetParent(window)) {
        if (const CDialog* dialog = CDialog::FromHandle(window)) return dialog->TemplateId();
    }
    return mainWindow != nullptr ? mainWindow->TemplateId() : 0;
}

}  // namespace

CWinApp::CWinApp() { currentApp = this; }

CWinApp::~CWinApp() {
    if (currentApp == this) currentApp = nullptr;
}

CWinApp* CWinApp::Current() { return currentApp; }

void CWinApp::Startup(HINSTANCE instance) {
    instance_ = instance;
    // A drive that is not ready or a missing file makes the failing call
    // report failure to its caller instead of the system asking the user.
    SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const std::string path = ModulePath(instance);
    appName_ = AppNameFromModulePath(path, IsAnsiLeadByte);
    helpFilePath_ = HelpPathFromModulePath(path, IsAnsiLeadByte);
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
    MSG message;
    // Wide, so that a typed character outside the ANSI code page is not
    // turned into "?" on its way to a control.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    ExitInstance();
    return static_cast<int>(message.wParam);
}

int CWinApp::ExitInstance() { return 0; }

bool CWinApp::OnCommand(UINT) { return false; }

void CWinApp::OnHelp() {
    const HWND mainWindow = mainWindow_ != nullptr ? mainWindow_->GetSafeHwnd() : nullptr;
    const ULONG_PTR context = kDialogHelpContextBase + FocusedDialogTemplate(mainWindow_);
    ScopedWaitCursor wait;
    const BOOL started = helpEngine_ ? helpEngine_(mainWindow, helpFilePath_.c_str(), HELP_CONTEXT, context)
                                     : WinHelpA(mainWindow, helpFilePath_.c_str(), HELP_CONTEXT, context);
    if (!started) FrameworkMessageBox("Failed to launch help.", MB_OK | MB_ICONEXCLAMATION);
}

BOOL CWinApp::Enable3dControls() {
    // Before 4.0 the CTL3D library would be registered here; none is shipped,
    // so such a system keeps its flat controls.
    return IsVersion4OrLater(GetVersion()) ? TRUE : FALSE;
}

void CWinApp::SetHelpEngine(HelpEngine engine) { helpEngine_ = std::move(engine); }

const char* CurrentAppName() {
    const CWinApp* app = CWinApp::Current();
    return app != nullptr ? app->AppName().c_str() : "";
}

HINSTANCE CurrentInstance() {
    const CWinApp* app = CWinApp::Current();
    return app != nullptr && app->Instance() != nullptr ? app->Instance() : GetModuleHandleA(nullptr);
}

int RunApplication(HINSTANCE instance) {
    CWinApp* app = CWinApp::Current();
    if (app == nullptr) return 0;
    app->Startup(instance);
    BOOL runLoop = FALSE;
    RunGuarded([&] { runLoop = app->InitInstance(); });
    if (runLoop) return app->Run();
    // A main window left behind by a start-up step that gave up.
    if (const CDialog* main = app->MainWindow(); main != nullptr && main->GetSafeHwnd() != nullptr) {
        DestroyWindow(main->GetSafeHwnd());
    }
    app->ExitInstance();
    return 0;
}

bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

}  // namespace lockvane
