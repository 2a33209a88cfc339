#include "framework/win_app.h"

#include <vector>

#include "text/code_page.h"
#include "text/unicode_text.h"
#include "framework/command_ids.h"
#include "framework/dialog.h"
#include "framework/guarded.h"
#include "framework/rules/module_names.h"
#include "framework/system_version.h"
#include "framework/wait_cursor.h"

namespace lockvane {

namespace {

CWinApp* currentApp = nullptr;  // not owned: the global instance owns itself

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The class of the help viewer's window, by which WinHelpA finds a running one.
constexpr wchar_t kHelpViewerClass[] = L"MS_WINHELP";
// How long a starting viewer is given to take requests, as WinHelpA gives it.
constexpr DWORD kHelpViewerStartMs = 30000;

// The help viewer of the system: in the Windows folder, where every system
// with WinHelp keeps it, else in the system folder; empty when neither has it.
std::wstring HelpViewerPath() {
    for (const auto folderOf : {GetSystemWindowsDirectoryW, GetSystemDirectoryW}) {
        wchar_t folder[MAX_PATH] = {};
        const UINT length = folderOf(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) continue;
        const std::wstring path = std::wstring(folder, length) + L"\\winhlp32.exe";
        if (IsFile(path)) return path;
    }
    return std::wstring();
}

// Starts the system's help viewer as WinHelpA would, hidden, and waits until
// it takes requests. In its own folder, so that it looks for nothing in
// the folder the user was in. True once its window is there.
bool StartHelpViewer() {
    const std::wstring viewer = HelpViewerPath();
    if (viewer.empty()) return false;
    const std::wstring folder = viewer.substr(0, viewer.rfind(L'\\'));
    std::wstring commandLine = L"\"" + viewer + L"\" -x";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(viewer.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started))
        return false;
    WaitForInputIdle(started.hProcess, kHelpViewerStartMs);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return FindWindowW(kHelpViewerClass, nullptr) != nullptr;
}

// WinHelpA, which starts a viewer that is not running yet by its bare name,
// from wherever the search finds one first: beside the program or in the
// current folder, where a planted one may wait. So the viewer is started here
// by its full path first, and WinHelpA only ever hands the request to it.
class WinHelpEngine final : public HelpEngine {
public:
    BOOL Show(HWND window, const char* helpFile, UINT command, ULONG_PTR data) override {
        if (FindWindowW(kHelpViewerClass, nullptr) == nullptr && !StartHelpViewer()) return FALSE;
        return WinHelpA(window, helpFile, command, data);
    }
};

// The program file's full path, however long it is and whatever its folder
// is called.
std::wstring ModulePath(HINSTANCE instance) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(instance, buffer.data(), size);
        if (length == 0) return std::wstring();
        if (length < size) return std::wstring(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

// The text in the ANSI code page, which the A calls take; false, with the
// default character in the place of each character that has no exact form
// there, when there is one (the system would put a look-alike there).
bool ToAnsi(const std::wstring& wide, std::string& ansi) {
    char32_t refused = 0;
    return EncodeInCodePage(std::u16string(wide.begin(), wide.end()), static_cast<int>(GetACP()),
                            ansi, refused);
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

HelpEngine& RealHelpEngine() {
    static WinHelpEngine engine;
    return engine;
}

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
    // The names are cut from the UTF-8 path, whose multi-byte characters never
    // hold a backslash or a dot byte. The caption is for reading only, so a
    // default character there does no harm; a help path without an exact
    // form would lead the help engine to another file, and counts as none.
    const std::string path = WideToUtf8(ModulePath(instance));
    static_cast<void>(ToAnsi(Utf8ToWide(AppNameFromModulePath(path)), appName_));
    helpFileWidePath_ = Utf8ToWide(HelpPathFromModulePath(path));
    if (!ToAnsi(helpFileWidePath_, helpFilePath_)) helpFilePath_.clear();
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
    // The help engine is a program of its own; without a help file to show
    // there is nothing to start it for. A path with no exact ANSI form counts
    // as absent: the engine would be handed another file's name.
    const bool helpFileThere = !helpFilePath_.empty() && IsFile(helpFileWidePath_);
    BOOL started = FALSE;
    if (helpFileThere)
        started = helpEngine_->Show(mainWindow, helpFilePath_.c_str(), HELP_CONTEXT, context);
    if (!started) FrameworkMessageBox("Failed to launch help.", MB_OK | MB_ICONEXCLAMATION);
}

BOOL CWinApp::Enable3dControls() {
    // Before 4.0 the CTL3D library would be registered here; none is shipped,
    // so such a system keeps its flat controls.
    return IsVersion4OrLater(GetVersion()) ? TRUE : FALSE;
}

const char* CurrentAppName() {
    const CWinApp* app = CWinApp::Current();
    return app != nullptr ? app->AppName().c_str() : "";
}

HINSTANCE CurrentInstance() {
    const CWinApp* app = CWinApp::Current();
    return app != nullptr && app->Instance() != nullptr ? app->Instance()
                                                        : GetModuleHandleA(nullptr);
}

int RunApplication(HINSTANCE instance) {
    CWinApp* app = CWinApp::Current();
    if (app == nullptr) return 0;
    app->Startup(instance);
    BOOL runLoop = FALSE;
    RunGuarded([&] { runLoop = app->InitInstance(); });
    if (runLoop) return app->Run();
    // A main window left behind by a start-up step that gave up.
    if (const CDialog* main = app->MainWindow();
        main != nullptr && main->GetSafeHwnd() != nullptr) {
        DestroyWindow(main->GetSafeHwnd());
    }
    app->ExitInstance();
    return 0;
}

}  // namespace lockvane
