// One small owner per kind of handle the program uses.
#pragma once

#include <windows.h>

#include "framework/system_dlls.h"

namespace lockvane {

// BeginPaint/EndPaint for one WM_PAINT.
class CPaintDC {
public:
    explicit CPaintDC(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~CPaintDC() { EndPaint(window_, &paint_); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC Handle() const { return dc_; }  // valid while this object lives

private:
    HWND window_;  // not owned
    PAINTSTRUCT paint_{};
    HDC dc_;  // owned: released by EndPaint
};

// GetDC/ReleaseDC on a window's client area.
class CClientDC {
public:
    explicit CClientDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~CClientDC() {
        if (dc_ != nullptr) ReleaseDC(window_, dc_);
    }
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;

    HDC Handle() const { return dc_; }  // nullptr when GetDC failed

private:
    HWND window_;  // not owned
    HDC dc_;       // owned
};

// A drop handle from WM_DROPFILES, finished with DragFinish.
class CDropHandle {
public:
    explicit CDropHandle(HDROP drop) : drop_(drop) {}
    ~CDropHandle() {
        if (drop_ != nullptr) system_dlls::DragFinish(drop_);
    }
    CDropHandle(const CDropHandle&) = delete;
    CDropHandle& operator=(const CDropHandle&) = delete;

    HDROP Handle() const { return drop_; }  // owned until this object ends

private:
    HDROP drop_;  // owned
};

}  // namespace lockvane
