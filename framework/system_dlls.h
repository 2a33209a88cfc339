// The calls the program makes into shell32 and comdlg32. The program does not
// import those DLLs: the loader would resolve what they import in turn
// (shcore, winspool, compstui, ...) by the system's default search when the
// process starts, before the first statement keeps the search in the system
// folder, so a DLL of such a name planted beside the program would be loaded.
// Instead each DLL is loaded here by its full path in the system folder the
// first time one of its calls is made, and stays loaded.
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

namespace lockvane::system_dlls {

// Each is the system's call of the same name. When its DLL or the function
// cannot be found, each fails as the system's call does when it fails.

// Does nothing on failure.
void DragAcceptFiles(HWND window, BOOL accept);
// 0 on failure.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT chars);
// Does nothing on failure (the drop's memory is then left to the process).
void DragFinish(HDROP drop);
// SE_ERR_DLLNOTFOUND on failure, like every error a value of 32 or less.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                        INT show);

// FALSE on failure; CommDlgExtendedError then gives CDERR_INITIALIZATION.
BOOL GetOpenFileNameW(LPOPENFILENAMEW settings);
// CDERR_INITIALIZATION when comdlg32 could not be loaded.
DWORD CommDlgExtendedError();

}  // namespace lockvane::system_dlls
