/*
 * Clamps a span's start: length 1200 from 100 in [0, 1024) gives -176, then 0.
 */
#include "geometry/span.h"

namespace lockvane {

std::int64_t KeepSpanInside(std::int64_t start, std::int64_t length, std::int64_t low,
                            std::int64_t high) {
    if (start + length > high) start = high - length;
    if (start < low) start = low;
    return start;
}

}  // namespace lockvane
