// Where a dialog goes when the framework centres it: plain arithmetic on
// screen rectangles, so it needs no window system.
#pragma once

#include "geometry/screen_rect.h"

namespace lockvane {

// The top-left corner that centres `window` over `area` and keeps it inside
// `workArea` (a window larger than the work area keeps its top-left inside).
ScreenPoint CentredCorner(const ScreenRect& window, const ScreenRect& area,
                          const ScreenRect& workArea);

}  // namespace lockvane
