// What the resource tests share: a dialog made from one of the program's
// templates and left to the dialog manager, and a window's device context
// with the dialog's font in it, for measuring its texts.
#pragma once

#include <windows.h>

namespace lockvane {

// Unicode, as the program makes its dialogs.
class CreatedDialog {
public:
    explicit CreatedDialog(int templateId)
        : window_(CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId),
                                     nullptr, Procedure, 0)) {}
    ~CreatedDialog() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    CreatedDialog(const CreatedDialog&) = delete;
    CreatedDialog& operator=(const CreatedDialog&) = delete;

    HWND get() const { return window_; }

private:
    static INT_PTR CALLBACK Procedure(HWND, UINT message, WPARAM, LPARAM) {
        return message == WM_INITDIALOG ? TRUE : FALSE;
    }

    HWND window_ = nullptr;  // owned
};

class FontContext {
public:
    FontContext(HWND window, HFONT font)
        : window_(window), dc_(GetDC(window)), old_(SelectObject(dc_, font)) {}
    ~FontContext() {
        SelectObject(dc_, old_);
        ReleaseDC(window_, dc_);
    }
    FontContext(const FontContext&) = delete;
    FontContext& operator=(const FontContext&) = delete;

    HDC get() const { return dc_; }

private:
    HWND window_;  // not owned
    HDC dc_;       // owned: released to the window
    HGDIOBJ old_;  // not owned
};

}  // namespace lockvane
