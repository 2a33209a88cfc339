// What the window tests share: the real settings key of the current user,
// a dialog driven from inside its own modal loop, a watcher that answers the
// boxes a handler opens, and drops made the way the shell makes them.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/test_support.h"
#include "settings/tests/settings_key_cleanup.h"

namespace lockvane::testing {

// HKEY_CURRENT_USER\Software\Lockvane, emptied before and after each test.
class SettingsKeyTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

struct StoredValue {
    DWORD type = 0;
    std::vector<std::uint8_t> bytes;
};

std::optional<StoredValue> ReadStoredValue(const char* name);
void StoreValue(const char* name, DWORD type, const void* bytes, DWORD length);
void StorePosition(std::int32_t left, std::int32_t top);
std::int32_t Int32At(const StoredValue& value, std::size_t offset);

// The top-level dialog window of this thread with that caption, if any.
HWND FindThreadDialog(const char* caption);

using Script = std::function<void(HWND dialog)>;

// Plays `script` on the dialog's own thread, from inside its modal loop, once
// the window has been shown and painted, and returns the run's end code. The
// script ends the dialog itself; when it has failed, the dialog is cancelled
// so that the run still returns.
template <class Dialog>
INT_PTR RunScripted(Dialog& dialog, const char* caption, Script script);

void ScheduleScript(const char* caption, Script script);

// A window that ends by its own destruction leaves a quit message meant for
// an outer loop; tests have none, and the next run must not end on it.
void DiscardQuitMessage();

// Processes what is queued for this thread, paints included.
void PumpMessages();

// Moves the focus the way the dialog manager does, then posts a key press
// for the modal loop's dialog manager to see.
void FocusControl(HWND dialog, int controlId);
void PostKey(HWND dialog, WPARAM key);

// Texts here are UTF-8; the window side is UTF-16.
void SetControlText(HWND dialog, int controlId, const char* text);
bool IsControlEnabled(HWND dialog, int controlId);
std::string ControlText(HWND window);
std::vector<std::string> ListRows(HWND dialog, int controlId);
int ListSelection(HWND dialog, int controlId);

// A drop handle holding the paths as the shell hands them over: a DROPFILES
// header and a double-zero-terminated UTF-16 list. The receiver frees it.
HDROP MakeDrop(const std::vector<std::string>& paths);
// The same in the ANSI form an older shell uses.
HDROP MakeAnsiDrop(const std::vector<std::string>& paths);

// Watches, on its own thread, for dialog windows of this process with the
// caption and hands each new one to `answer` (on the watcher's thread);
// stops when destroyed.
class BoxWatcher {
public:
    struct Seen {
        std::string text;  // the longest static text in the box
        HWND owner = nullptr;
        bool ownerEnabled = true;
    };

    BoxWatcher(std::string caption, std::function<void(HWND box)> answer);
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    std::vector<Seen> Boxes() const;

    // Answers with a command, as a click on that button would.
    static std::function<void(HWND)> Press(int commandId);

private:
    void Watch();

    std::string caption_;
    std::function<void(HWND)> answer_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Seen> boxes_;
    std::vector<HWND> handled_;
    std::thread thread_;
};

// A file's whole contents as text; written files give back their path (UTF-8).
std::string WriteText(const std::string& path, const std::string& contents);
std::optional<std::string> ReadText(const std::string& path);

template <class Dialog>
INT_PTR RunScripted(Dialog& dialog, const char* caption, Script script) {
    ScheduleScript(caption, std::move(script));
    INT_PTR code = dialog.DoModal();
    DiscardQuitMessage();
    return code;
}

}  // namespace lockvane::testing
