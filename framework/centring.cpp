#include "framework/centring.h"

#include "geometry/span.h"

namespace lockvane {

POINT CentredCorner(const RECT& window, const RECT& area, const RECT& workArea) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    const LONG x = area.left + (area.right - area.left - width) / 2;
    const LONG y = area.top + (area.bottom - area.top - height) / 2;
    return POINT{static_cast<LONG>(KeepSpanInside(x, width, workArea.left, workArea.right)),
                 static_cast<LONG>(KeepSpanInside(y, height, workArea.top, workArea.bottom))};
}

}  // namespace lockvane
