#include "framework/dialog.h"

#include "framework/centring.h"
#include "framework/command_ids.h"
#include "framework/guarded.h"
#include "framework/win_app.h"

namespace lockvane {

namespace {

// Messages whose answer is the dialog procedure's own return value rather
// than DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

bool IsKeyDown(int key) { return GetKeyState(key) < 0; }

bool IsTopLevel(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) == 0; }

HWND TopLevelOf(HWND window) {
    while (window != nullptr && !IsTopLevel(window)) window = GetParent(window);
    return window;
}

POINT TopLeft(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return POINT{rect.left, rect.top};
}

RECT WorkArea() {
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return work;
}

CDialog* MainDialog() {
    CWinApp* app = CWinApp::Current();
    return app != nullptr ? app->MainWindow() : nullptr;
}

}  // namespace

CDialog::CDialog(UINT templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

CDialog::~CDialog() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    CWinApp* app = CWinApp::Current();
    if (app != nullptr && app->MainWindow() == this) app->SetMainWindow(nullptr);
}

CDialog* CDialog::FromHandle(HWND window) {
    if (window == nullptr) return nullptr;
    // Only windows made by this class carry the object in their user data.
    if (GetWindowLongPtrW(window, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&CDialog::DialogProc))
        return nullptr;
    return reinterpret_cast<CDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

INT_PTR CDialog::DoModal() {
    const HINSTANCE instance = CurrentInstance();
    const HRSRC resource = FindResourceA(instance, MAKEINTRESOURCEA(templateId_), RT_DIALOG);
    const HGLOBAL loaded = resource != nullptr ? LoadResource(instance, resource) : nullptr;
    const auto* dialogTemplate =
        loaded != nullptr ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (dialogTemplate == nullptr) return -1;

    endCode_.reset();
    postedQuit_ = false;
    const HWND owner = ChooseOwner();
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);

    // A Unicode window, so that its controls hold every character the user
    // types or drops, not only those of the ANSI code page.
    CreateDialogIndirectParamW(instance, dialogTemplate, owner, &CDialog::DialogProc,
                               reinterpret_cast<LPARAM>(this));
    if (hwnd_ != nullptr && !endCode_ && !IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_SHOWNORMAL);
    RunModalLoop();

    // The owner is enabled before this window goes, so that activation
    // returns to it and not to some other program.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    if (hwnd_ != nullptr) {
        ShowWindow(hwnd_, SW_HIDE);
        DestroyWindow(hwnd_);
    }
    return endCode_.value_or(-1);
}

void CDialog::RunModalLoop() {
    MSG message;
    while (!endCode_) {
        // Only the main window's destruction posts a quit message; any other
        // dialog destroyed from inside ends its run here.
        if (hwnd_ == nullptr && !postedQuit_) return;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) return;
        if (got == 0) {
            // Taken for this loop, still meant for the outer ones.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (hwnd_ == nullptr || !IsDialogMessageW(hwnd_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void CDialog::EndDialog(INT_PTR result) { endCode_ = result; }

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::DoDataExchange() {}

void CDialog::OnOK() {
    DoDataExchange();
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

void CDialog::CenterWindow() {
    const RECT work = WorkArea();
    RECT area = work;
    const HWND owner = GetWindow(hwnd_, GW_OWNER);
    if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
    RECT window{};
    GetWindowRect(hwnd_, &window);
    const POINT corner = CentredCorner(window, area, work);
    SetWindowPos(hwnd_, nullptr, corner.x, corner.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CDialog::ChooseOwner() const {
    if (parent_ != nullptr) return TopLevelOf(parent_);
    const CDialog* main = MainDialog();
    if (main == nullptr || main == this || main->hwnd_ == nullptr) return nullptr;
    // A box opened from a box already over the main window goes over that one.
    return GetLastActivePopup(main->hwnd_);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CDialog*>(lParam);
        self->hwnd_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, lParam);
        return self->InitDialog();
    }
    // Messages before WM_INITDIALOG (WM_SETFONT) find no object yet.
    auto* self = reinterpret_cast<CDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    return self != nullptr ? self->Dispatch(message, wParam, lParam) : FALSE;
}

INT_PTR CDialog::InitDialog() {
    const POINT creationCorner = TopLeft(hwnd_);
    BOOL focusDefault = TRUE;
    RunGuarded([&] { focusDefault = OnInitDialog(); });
    if (hwnd_ == nullptr) return FALSE;
    const POINT corner = TopLeft(hwnd_);
    if (corner.x == creationCorner.x && corner.y == creationCorner.y) CenterWindow();
    return focusDefault;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    bool handled = false;
    RunGuarded([&] {
        handled = OnMessage(message, wParam, lParam, result) ||
                  HandleDefault(message, wParam, lParam, result);
    });
    if (message == WM_NCDESTROY) {
        OnNcDestroy();
        return FALSE;
    }
    if (!handled || hwnd_ == nullptr) return FALSE;
    if (AnswersDirectly(message)) return static_cast<INT_PTR>(result);
    SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, result);
    return TRUE;
}

bool CDialog::HandleDefault(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND) return HandleCommand(LOWORD(wParam), HIWORD(wParam), lParam);
    if (message == WM_HELP) {
        // Shift, Ctrl or Alt with F1 leaves the request to the default
        // handling, which does nothing at a top-level window.
        CDialog* main = MainDialog();
        if (!IsTopLevel(hwnd_) || main == nullptr || main->hwnd_ == nullptr) return false;
        if (IsKeyDown(VK_SHIFT) || IsKeyDown(VK_CONTROL) || IsKeyDown(VK_MENU)) return false;
        SendMessageA(main->hwnd_, WM_COMMAND, kHelpCommand, 0);
        result = TRUE;
        return true;
    }
    return false;
}

bool CDialog::HandleCommand(UINT id, UINT code, LPARAM control) {
    // Menus and accelerators send code 0 or 1 with no control; buttons BN_CLICKED.
    const bool clicked = control == 0 || code == BN_CLICKED;
    if (id == IDOK && clicked) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL && clicked) {
        OnCancel();
        return true;
    }
    if (id == kHelpCommand && control == 0) {
        CWinApp* app = CWinApp::Current();
        return app != nullptr && app->OnCommand(id);
    }
    return false;
}

void CDialog::OnNcDestroy() {
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    hwnd_ = nullptr;
    CWinApp* app = CWinApp::Current();
    if (app != nullptr && app->MainWindow() == this) {
        app->SetMainWindow(nullptr);
        PostQuitMessage(0);
        postedQuit_ = true;
    }
}

}  // namespace lockvane
