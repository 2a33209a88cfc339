/*
 * Converts window system rectangles to the framework's own type, which selects the CentredCorner
 * overload that does the calculation, and converts the resulting corner back.
 */
#include "framework/centring.h"

#include "framework/rules/centring.h"

namespace lockvane {

namespace {

ScreenRect ToScreenRect(const RECT& rect) {
    return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

POINT CentredCorner(const RECT& window, const RECT& area, const RECT& workArea) {
    const ScreenPoint corner =
        CentredCorner(ToScreenRect(window), ToScreenRect(area), ToScreenRect(workArea));
    return POINT{corner.x, corner.y};
}

}  // namespace lockvane
