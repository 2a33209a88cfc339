#include "framework/system_dlls.h"

#include <cderr.h>

#include "framework/dll_search.h"

namespace lockvane::system_dlls {

namespace {

// A DLL of the system folder, loaded by its full path. Never freed: the
// calls are made until the process ends, and a drop or a dialog may still
// refer to its code.
class SystemLibrary {
public:
    explicit SystemLibrary(const wchar_t* name) : module_(LoadFromSystemFolder(name)) {}
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // nullptr when the DLL or the function is missing.
    template <typename Call>
    Call Find(const char* function) const {
        if (module_ == nullptr) return nullptr;
        return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module_, function)));
    }

private:
    HMODULE module_;  // owned, and kept for the process's life
};

const SystemLibrary& Shell32() {
    static const SystemLibrary library(L"shell32.dll");
    return library;
}

const SystemLibrary& Comdlg32() {
    static const SystemLibrary library(L"comdlg32.dll");
    return library;
}

}  // namespace

void DragAcceptFiles(HWND window, BOOL accept) {
    using Call = void(WINAPI*)(HWND, BOOL);
    static const Call call = Shell32().Find<Call>("DragAcceptFiles");
    if (call != nullptr) call(window, accept);
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT chars) {
    using Call = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
    static const Call call = Shell32().Find<Call>("DragQueryFileW");
    return call != nullptr ? call(drop, index, file, chars) : 0;
}

void DragFinish(HDROP drop) {
    using Call = void(WINAPI*)(HDROP);
    static const Call call = Shell32().Find<Call>("DragFinish");
    if (call != nullptr) call(drop);
}

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show) {
    using Call = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
    static const Call call = Shell32().Find<Call>("ShellExecuteA");
    if (call == nullptr)
        return reinterpret_cast<HINSTANCE>(static_cast<UINT_PTR>(SE_ERR_DLLNOTFOUND));
    return call(owner, verb, file, parameters, directory, show);
}

BOOL GetOpenFileNameW(LPOPENFILENAMEW settings) {
    using Call = BOOL(WINAPI*)(LPOPENFILENAMEW);
    static const Call call = Comdlg32().Find<Call>("GetOpenFileNameW");
    return call != nullptr ? call(settings) : FALSE;
}

DWORD CommDlgExtendedError() {
    using Call = DWORD(WINAPI*)();
    static const Call call = Comdlg32().Find<Call>("CommDlgExtendedError");
    return call != nullptr ? call() : CDERR_INITIALIZATION;
}

}  // namespace lockvane::system_dlls
