// Where the icon goes in the client area of the minimized window.
#pragma once

namespace lockvane {

// Offset of the icon along one axis, centred in the client area. Signed
// division truncates toward zero, so an area narrower than the icon by two
// pixels gives 0 and by four gives -1; the system's own metrics are passed in
// as they are.
constexpr int MinimizedIconOffset(int clientExtent, int iconExtent) {
    return (clientExtent - iconExtent + 1) / 2;
}

}  // namespace lockvane
