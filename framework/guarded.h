// Every message handler runs inside this guard, so that a failure ends only
// that handler and the window stays open.
#pragma once

#include <windows.h>

#include <exception>
#include <new>

namespace lockvane {

// A box of the framework's own: captioned with the application name, owned by
// the program's active window (none before the main window exists).
int FrameworkMessageBox(const char* text, UINT type);

// The boxes the guard shows.
void ReportOutOfMemory();
void ReportFailure(const char* text);  // nullptr or empty: "Internal application error."

// Runs `handler`; std::bad_alloc shows "Out of memory.", any other
// std::exception its what() text, anything else "Internal application error.".
// Returns false when the handler failed.
template <class Handler>
bool RunGuarded(Handler&& handler) {
    try {
        handler();
        return true;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    } catch (const std::exception& failure) {
        ReportFailure(failure.what());
    } catch (...) {
        ReportFailure(nullptr);
    }
    return false;
}

}  // namespace lockvane
