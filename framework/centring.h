// Where a dialog goes when the framework centres it, in the window system's
// own types.
#pragma once

#include <windows.h>

namespace lockvane {

// The top-left corner that centres `window` over `area` and keeps it inside
// `workArea` (a window larger than the work area keeps its top-left inside).
POINT CentredCorner(const RECT& window, const RECT& area, const RECT& workArea);

}  // namespace lockvane
