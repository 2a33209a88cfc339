// What the framework asks of the system's version.
#pragma once

#include <windows.h>

namespace lockvane {

// True from Windows 4.0 on (the low byte of GetVersion's result is the major
// version): the system draws 3-D controls itself and offers the Explorer-style
// file dialogs.
constexpr bool IsVersion4OrLater(DWORD getVersionResult) {
    return LOBYTE(LOWORD(getVersionResult)) >= 4;
}

}  // namespace lockvane
