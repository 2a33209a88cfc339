#include "framework/wait_cursor.h"

namespace lockvane {

void WaitCursor::Show() {
    if (shown_) return;
    previous_ = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    shown_ = true;
}

void WaitCursor::Hide() {
    if (!shown_) return;
    // With no cursor before (none over our windows), the arrow is what the
    // user would see once the mouse moves anyway.
    SetCursor(previous_ != nullptr ? previous_ : LoadCursorA(nullptr, IDC_ARROW));
    shown_ = false;
}

}  // namespace lockvane
