// Lockvane's only working window: the file list, the two password fields,
// the options and the buttons that start a batch run.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/batch_run.h"
#include "framework/dialog.h"

namespace lockvane {

class CSettingsKey;

// How "Web..." starts the browser: ShellExecuteA's call. An interface because
// a browser that fails to start cannot be arranged on a test machine.
class ShellLauncher {
public:
    virtual ~ShellLauncher() = default;
    // ShellExecuteA's result: above 32 for success, else an error number.
    virtual HINSTANCE Execute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                              LPCSTR directory, INT show) = 0;
};

// The system's own ShellExecuteA.
ShellLauncher& RealShellLauncher();

class CLockvaneDlg : public CDialog, private RunMonitor {
public:
    explicit CLockvaneDlg(HWND parent = nullptr);
    ~CLockvaneDlg() override;

    // A new last row showing the path's name, and the path as the last entry.
    void AppendFile(const std::string& path);
    // The row and the entry at that position; the selection is the list box's.
    void RemoveFileAt(std::size_t position);
    // Run and Remove file enabled by what the list and the fields hold now.
    void UpdateButtons();

    // Replaces the real launcher; `launcher` must outlive the window.
    void SetShellLauncher(ShellLauncher& launcher) { shellLauncher_ = &launcher; }

protected:
    BOOL OnInitDialog() override;
    // No control is bound to a member: each is read when it is needed.
    void DoDataExchange() override {}
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // Enter and Escape; asked during a run, they end the window after it.
    void OnOK() override;
    void OnCancel() override;

private:
    bool OnCommand(WORD controlId, WORD notification);
    bool OnSysCommand(WPARAM command);
    bool OnPaint();
    void OnDropFiles(HDROP drop);
    void OnDestroy();

    void OnAddFiles();
    void OnRemoveFile();
    void OnRun();
    void OnExit();
    void OnWeb();

    // How the window was asked to end while a run held it.
    enum class EndRequest { kNone, kExit, kOK, kCancel };
    void AskToEnd(EndRequest request);
    void EndAsAskedDuringRun();
    bool IgnoredDuringRun(UINT message, WPARAM wParam) const;
    // Between two blocks of a run: lets the system see the thread alive.
    bool OnProgress(const std::string& inputPath, std::uint64_t done, std::uint64_t total) override;
    // While the run waits for another program to let go of a file.
    void OnWaiting() override;
    void LookAtMessages();
    // Removes what runs had to leave behind where it can now be removed.
    void RemoveLeftovers();
    // Tries again later while anything is left behind.
    void ScheduleLeftoverRemoval();

    void AddAboutItem();
    void SetIcons();
    void RestoreSettings(CSettingsKey& settings);
    void SaveSettings();

    HWND Window() const { return GetSafeHwnd(); }
    HWND Control(int id) const { return ::GetDlgItem(Window(), id); }

    HICON icon_ = nullptr;                    // not owned: a resource icon the system shares
    HWND fileList_ = nullptr;                 // not owned: a child of this window
    std::unique_ptr<PendingFileList> files_;  // owned; made by the initialisation
    ShellLauncher* shellLauncher_ = &RealShellLauncher();  // not owned
    bool running_ = false;                                 // inside RunBatch
    EndRequest endAfterRun_ = EndRequest::kNone;
    ULONGLONG lastLook_ = 0;  // GetTickCount64 of the last look at the queue

    struct CommandHandler;
    static const CommandHandler kCommandHandlers[];
};

}  // namespace lockvane
