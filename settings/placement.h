// Keeping a restored window on the screen.
#pragma once

#include <cstdint>

#include "geometry/screen_rect.h"

namespace lockvane {

// Moves the rectangle (size unchanged) to the corner, then pushes it inside a
// screen of the given size: right, bottom, left, top edge, in that order.
ScreenRect PlaceInsideScreen(ScreenRect window, std::int32_t cornerX, std::int32_t cornerY,
                             std::int32_t screenWidth, std::int32_t screenHeight);

}  // namespace lockvane
