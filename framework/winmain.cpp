// The program's entry point; kept alone in its file so that test programs,
// which bring their own main, do not pull it in from the library.
#include <windows.h>

#include "framework/win_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // The command line is not read and the show state not applied: the
    // program's one window decides its own placement.
    return lockvane::RunApplication(instance);
}
