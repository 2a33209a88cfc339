// Where the program's process looks for a DLL that is asked for by name.
#pragma once

namespace lockvane {

// Takes the program's folder and the current folder out of the DLL search,
// so that a DLL planted beside a downloaded program, or in a folder the user
// opened, is never loaded in place of the system's own: the system folder
// only where the system can say so (SetDefaultDllDirectories), else at least
// no current folder. Run before anything of the program can load a DLL.
void KeepDllSearchInSystemFolder();

}  // namespace lockvane
