// The application's wait (hourglass) cursor.
#pragma once

#include <windows.h>

namespace lockvane {

// Shown and hidden explicitly; hiding puts back the cursor from before Show.
// A second Show or Hide in a row changes nothing.
class WaitCursor {
public:
    WaitCursor() = default;
    ~WaitCursor() { Hide(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Show();  // the hourglass, until Hide
    void Hide();  // the previous cursor again

private:
    HCURSOR previous_ = nullptr;  // not owned (a shared cursor)
    bool shown_ = false;
};

// The hourglass for the life of a scope.
class ScopedWaitCursor {
public:
    ScopedWaitCursor() { cursor_.Show(); }

private:
    WaitCursor cursor_;
};

}  // namespace lockvane
