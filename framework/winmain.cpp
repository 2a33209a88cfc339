// The program's entry point, linked as an object into the program only: test
// programs bring their own main.
#include <windows.h>

#include "framework/dll_search.h"
#include "framework/win_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    lockvane::KeepDllSearchInSystemFolder();
    // The command line is not read and the show state not applied: the
    // program's one window decides its own placement.
    return lockvane::RunApplication(instance);
}
