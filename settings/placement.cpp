#include "settings/placement.h"

#include "geometry/span.h"

namespace lockvane {

ScreenRect PlaceInsideScreen(ScreenRect window, std::int32_t cornerX, std::int32_t cornerY,
                             std::int32_t screenWidth, std::int32_t screenHeight) {
    // 64-bit, because the corner comes from the registry and may be anything:
    // near the ends of the 32-bit range the edges and the moves would overflow.
    const std::int64_t width = std::int64_t{window.right} - window.left;
    const std::int64_t height = std::int64_t{window.bottom} - window.top;
    const std::int64_t left = KeepSpanInside(cornerX, width, 0, screenWidth);
    const std::int64_t top = KeepSpanInside(cornerY, height, 0, screenHeight);
    return ScreenRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                      static_cast<std::int32_t>(left + width),
                      static_cast<std::int32_t>(top + height)};
}

}  // namespace lockvane
