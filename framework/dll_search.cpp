#include "framework/dll_search.h"

#include <string>

namespace lockvane {

namespace {

// A call of kernel32 looked up rather than imported: systems before
// Windows 8 have the new DLL search calls only with an update, and a missing
// import would stop the program starting.
FARPROC Kernel32Call(const char* name) {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");  // not owned: always loaded
    return kernel != nullptr ? GetProcAddress(kernel, name) : nullptr;
}

}  // namespace

void KeepDllSearchInSystemFolder() {
    using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD directoryFlags);
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesCall>(
        reinterpret_cast<void*>(Kernel32Call("SetDefaultDllDirectories")));
    if (setDefaultDllDirectories != nullptr &&
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    SetDllDirectoryW(L"");
}

DependencySearch AvailableDependencySearch() {
    // The system's own test for the LOAD_LIBRARY_SEARCH flags: they came
    // with AddDllDirectory.
    return Kernel32Call("AddDllDirectory") != nullptr ? DependencySearch::kSystemFolder
                                                      : DependencySearch::kBesideTheDll;
}

HMODULE LoadFromSystemFolder(const wchar_t* name, DependencySearch search) {
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(folder, length) + L"\\" + name;
    // Without either flag the DLL's own imports would be looked for in the
    // program's folder first, where a planted copy may wait.
    const DWORD flags = search == DependencySearch::kSystemFolder ? LOAD_LIBRARY_SEARCH_SYSTEM32
                                                                  : LOAD_WITH_ALTERED_SEARCH_PATH;
    return LoadLibraryExW(path.c_str(), nullptr, flags);
}

}  // namespace lockvane
