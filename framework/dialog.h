// A dialog window from a template in the program's resources, run modally
// with its own message loop. Derived classes handle messages in OnMessage.
#pragma once

#include <windows.h>

#include <optional>

namespace lockvane {

class CDialog {
public:
    // Remembers the template and the owner (nullptr: the main window, if any
    // and not this dialog); creates no window.
    explicit CDialog(UINT templateId, HWND parent = nullptr);
    // Destroys the window if it still exists; clears the main-window reference to this.
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog modally: the end code, or -1 when it was never created
    // or was destroyed without one.
    virtual INT_PTR DoModal();
    // Sets the end code; the modal loop ends at its next turn.
    void EndDialog(INT_PTR result);

    // The window, nullptr before creation and after destruction.
    HWND GetSafeHwnd() const { return hwnd_; }
    // The template's resource number (also the base of its help context).
    UINT TemplateId() const { return templateId_; }
    // The dialog object behind a window created by this class, or nullptr.
    static CDialog* FromHandle(HWND window);

protected:
    // After creation, before the window is shown; TRUE lets the dialog manager
    // set the focus. The base does nothing and returns TRUE. Runs guarded; a
    // window still at its creation corner afterwards is centred.
    virtual BOOL OnInitDialog();
    // Moves data between controls and members; the base does nothing.
    virtual void DoDataExchange();
    // IDOK: DoDataExchange, then EndDialog(IDOK).
    virtual void OnOK();
    // IDCANCEL: EndDialog(IDCANCEL).
    virtual void OnCancel();
    // Any message: return true when handled, with `result` its answer (the
    // dialog procedure's return for messages that answer directly, such as
    // WM_QUERYDRAGICON, else DWLP_MSGRESULT). false: the framework's and the
    // default dialog handling. Runs guarded: an exception ends only it.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Centres the window over its owner, or in the work area when it has none
    // or the owner is minimized or hidden; kept inside the work area.
    void CenterWindow();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR InitDialog();
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    bool HandleDefault(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    bool HandleCommand(UINT id, UINT code, LPARAM control);
    void OnNcDestroy();
    HWND ChooseOwner() const;
    void RunModalLoop();

    UINT templateId_;
    HWND parent_ = nullptr;           // not owned
    HWND hwnd_ = nullptr;             // owned while it exists
    std::optional<INT_PTR> endCode_;  // set by EndDialog: the modal loop stops
    bool postedQuit_ = false;         // this window's end posted the quit message
};

}  // namespace lockvane
