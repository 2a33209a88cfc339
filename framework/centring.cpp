#include "framework/centring.h"

namespace lockvane {

namespace {

// Keeps [start, start + length) inside [low, high); the low edge wins when it
// does not fit, so the caption stays reachable.
LONG KeepInside(LONG start, LONG length, LONG low, LONG high) {
    if (start + length > high) start = high - length;
    if (start < low) start = low;
    return start;
}

}  // namespace

POINT CentredCorner(const RECT& window, const RECT& area, const RECT& workArea) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    const LONG x = area.left + (area.right - area.left - width) / 2;
    const LONG y = area.top + (area.bottom - area.top - height) / 2;
    return POINT{KeepInside(x, width, workArea.left, workArea.right),
                 KeepInside(y, height, workArea.top, workArea.bottom)};
}

}  // namespace lockvane
