#include "framework/rules/centring.h"

#include <cstdint>

#include "geometry/span.h"

namespace lockvane {

namespace {

// The start that centres a span of `length` over [low, high); an odd
// leftover rounds toward `low`.
std::int64_t CentredStart(std::int64_t length, std::int32_t low, std::int32_t high) {
    return low + (std::int64_t{high} - low - length) / 2;
}

}  // namespace

ScreenPoint CentredCorner(const ScreenRect& window, const ScreenRect& area,
                          const ScreenRect& workArea) {
    const std::int64_t width = std::int64_t{window.right} - window.left;
    const std::int64_t height = std::int64_t{window.bottom} - window.top;
    const std::int64_t x = CentredStart(width, area.left, area.right);
    const std::int64_t y = CentredStart(height, area.top, area.bottom);
    return ScreenPoint{
        static_cast<std::int32_t>(KeepSpanInside(x, width, workArea.left, workArea.right)),
        static_cast<std::int32_t>(KeepSpanInside(y, height, workArea.top, workArea.bottom))};
}

}  // namespace lockvane
