// Keeping a restored window on the screen.
#pragma once

#include <cstdint>

namespace lockvane {

// Screen pixels; right and bottom exclusive, as GetWindowRect gives them.
struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Moves the rectangle (size unchanged) to the corner, then pushes it inside a
// screen of the given size: right, bottom, left, top edge, in that order.
ScreenRect PlaceInsideScreen(ScreenRect window, std::int32_t cornerX, std::int32_t cornerY,
                             std::int32_t screenWidth, std::int32_t screenHeight);

}  // namespace lockvane
