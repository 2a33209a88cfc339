// Rectangles and points in screen pixels, as the window system gives them.
#pragma once

#include <cstdint>

namespace lockvane {

// Right and bottom exclusive, as GetWindowRect gives them.
struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct ScreenPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

}  // namespace lockvane
