// Where the program's process looks for a DLL that is asked for by name.
#pragma once

#include <windows.h>

namespace lockvane {

// Takes the program's folder and the current folder out of the DLL search,
// so that a DLL planted beside a downloaded program, or in a folder the user
// opened, is never loaded in place of the system's own: the system folder
// only where the system can say so (SetDefaultDllDirectories), else at least
// no current folder. Run before anything of the program can load a DLL.
void KeepDllSearchInSystemFolder();

// Where the DLLs that a DLL loaded by its full path imports in turn are
// looked for.
enum class DependencySearch {
    // The system folder alone (LOAD_LIBRARY_SEARCH_SYSTEM32).
    kSystemFolder,
    // The loaded DLL's own folder first, instead of the program's
    // (LOAD_WITH_ALTERED_SEARCH_PATH): what systems without the first have.
    kBesideTheDll,
};

// kSystemFolder where the system knows it, else kBesideTheDll.
DependencySearch AvailableDependencySearch();

// The system folder's DLL `name`, loaded by its full path, so that no search
// decides which file it is, nor which files its own imports are; nullptr
// when it cannot be loaded.
HMODULE LoadFromSystemFolder(const wchar_t* name,
                             DependencySearch search = AvailableDependencySearch());

}  // namespace lockvane
