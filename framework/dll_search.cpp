#include "framework/dll_search.h"

#include <windows.h>

namespace lockvane {

void KeepDllSearchInSystemFolder() {
    // Looked up rather than imported: systems before Windows 8 have it only
    // with an update, and a missing import would stop the program starting.
    using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD directoryFlags);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");  // not owned: always loaded
    const auto setDefaultDllDirectories =
        kernel == nullptr ? nullptr
                          : reinterpret_cast<SetDefaultDllDirectoriesCall>(reinterpret_cast<void*>(
                                GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories != nullptr &&
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    SetDllDirectoryW(L"");
}

}  // namespace lockvane
