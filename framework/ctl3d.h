// The 3-D control look of systems before Windows 4.0.
#pragma once

#include <windows.h>

namespace lockvane {

// True when the system draws its controls in 3-D itself: major version (the
// low byte of GetVersion's result) 4 or more.
bool SystemDraws3dControls(DWORD version);

}  // namespace lockvane
