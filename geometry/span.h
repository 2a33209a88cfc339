// Keeping a window on the screen, one axis at a time: shared by the restored
// main window and the centred dialogs.
#pragma once

#include <cstdint>

namespace lockvane {

// The start that keeps [start, start + length) inside [low, high): moved back
// from the high edge first, then from the low edge, so that a span that does
// not fit starts at `low` and a window keeps its caption reachable. 64-bit,
// so that edges near the ends of the 32-bit range do not overflow.
std::int64_t KeepSpanInside(std::int64_t start, std::int64_t length, std::int64_t low,
                            std::int64_t high);

}  // namespace lockvane
