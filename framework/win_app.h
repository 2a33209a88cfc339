// The application object: one global instance per program, made by a static
// initialiser. The framework's WinMain starts it and ends the process.
#pragma once

#include <windows.h>

#include <string>

namespace lockvane {

class CDialog;

// What F1 starts: WinHelpA's call. An interface because the help viewer is
// another program, whose start a test cannot watch.
class HelpEngine {
public:
    virtual ~HelpEngine() = default;
    virtual BOOL Show(HWND window, const char* helpFile, UINT command, ULONG_PTR data) = 0;
};

// The system's own WinHelpA, its viewer started from the system's folder.
HelpEngine& RealHelpEngine();

class CWinApp {
public:
    // Makes this object the process's current application.
    CWinApp();
    // Stops being current (only if it still is).
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The current application, or nullptr outside one's lifetime.
    static CWinApp* Current();

    // Framework start-up before InitInstance: error mode, the two derived names.
    void Startup(HINSTANCE instance);
    // The per-instance start-up step; FALSE ends the process without a message loop.
    virtual BOOL InitInstance();
    // The framework's own message loop, only run when InitInstance returned
    // TRUE; runs ExitInstance and gives the quit message's code.
    virtual int Run();
    // The shutdown step; the base writes nothing (no profile, no recent files).
    virtual int ExitInstance();

    // The application's command map: true when it handled the command.
    virtual bool OnCommand(UINT id);
    // The Help command: help context of the focused dialog, WinHelpA when the
    // help file exists, else (or when WinHelpA fails) the failure box.
    void OnHelp();

    // Switches on the 3-D control look: from Windows 4.0 on the system's own
    // (TRUE); before it, CTL3D is not shipped, so nothing happens (FALSE).
    BOOL Enable3dControls();

    // The module handle that resources are loaded from.
    HINSTANCE Instance() const { return instance_; }
    // The program file's name without folder and extension: the framework's caption.
    const std::string& AppName() const { return appName_; }
    // The program file's path with the extension ".HLP", in the ANSI code
    // page as the help engine takes it; empty when the path has no exact form
    // there.
    const std::string& HelpFilePath() const { return helpFilePath_; }
    // The same path as the file system knows it.
    const std::wstring& HelpFileWidePath() const { return helpFileWidePath_; }

    // The main window, or nullptr; cleared when that window is destroyed.
    CDialog* MainWindow() const { return mainWindow_; }
    // Sets the main window reference; nullptr clears it.
    void SetMainWindow(CDialog* window) { mainWindow_ = window; }

    // Replaces the help engine (RealHelpEngine by default); `engine` must
    // outlive its use here.
    void SetHelpEngine(HelpEngine& engine) { helpEngine_ = &engine; }

private:
    HINSTANCE instance_ = nullptr;  // not owned
    std::string appName_;
    std::string helpFilePath_;
    std::wstring helpFileWidePath_;
    CDialog* mainWindow_ = nullptr;               // not owned
    HelpEngine* helpEngine_ = &RealHelpEngine();  // not owned
};

// Derived from the current application, with safe defaults when there is none.
const char* CurrentAppName();
HINSTANCE CurrentInstance();

// What WinMain does: start-up, InitInstance, the loop when asked for,
// shutdown. A start-up step that gives up ends the process with status 0.
int RunApplication(HINSTANCE instance);

}  // namespace lockvane
