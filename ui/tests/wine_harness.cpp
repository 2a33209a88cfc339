/*
 * Drives real windows and registry values for the window tests. A script is parked in thread-local
 * state while a timer, dispatched by the dialog's modal loop, polls until the captioned dialog is
 * visible and then runs the script on that same thread. Boxes opened meanwhile are handled by a
 * second thread, which scans the process's windows, records what it sees under a mutex and then
 * answers. Window text is read through UTF-16 calls and converted to UTF-8, so tests compare plain
 * strings.
 */
#include "ui/tests/wine_harness.h"

#include <shlobj.h>

#include "text/unicode_text.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace lockvane::testing {
namespace {

constexpr const char* kKeyName = "Software\\Lockvane";

class OpenKey {
public:
    explicit OpenKey(REGSAM access) {
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, kKeyName, 0, access, &key_) != ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~OpenKey() {
        if (key_ != nullptr) ::RegCloseKey(key_);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;  // owned
};

struct PendingScript {
    std::string caption;
    Script script;
    int attempts = 0;
};

// One scheduled script per thread: the dialog under test runs on it.
thread_local PendingScript pendingScript;

void CALLBACK OnScriptTimer(HWND, UINT, UINT_PTR timerId, DWORD) {
    HWND dialog = FindThreadDialog(pendingScript.caption.c_str());
    // The counter moves only while no dialog is found. At a 10 ms interval, 499 ticks return here
    // and the 500th gives up, after roughly five seconds.
    if (dialog == nullptr && ++pendingScript.attempts < 500) return;  // not created yet
    ::KillTimer(nullptr, timerId);
    // The script is moved out and the shared state reset before it runs, so a script may itself
    // schedule the next one.
    Script script = std::move(pendingScript.script);
    pendingScript = PendingScript{};
    if (dialog == nullptr) {
        ADD_FAILURE() << "no dialog captioned as expected appeared";
        return;
    }
    ::UpdateWindow(dialog);
    PumpMessages();
    script(dialog);
    // The script may already have closed the dialog, hence the window check. HasFailure also
    // counts failures from earlier in the same test.
    if (::testing::Test::HasFailure() && ::IsWindow(dialog)) {
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
}

std::string ClassName(HWND window) {
    char name[64] = {};
    ::GetClassNameA(window, name, static_cast<int>(sizeof name));
    return name;
}

bool IsDialogWithCaption(HWND window, const std::string& caption) {
    // "#32770" is the system's dialog class. A dialog that exists but is still hidden does not
    // match, so callers keep polling until it is shown.
    return ClassName(window) == "#32770" && ::IsWindowVisible(window) &&
           ControlText(window) == caption;
}

struct ThreadSearch {
    std::string caption;
    HWND found = nullptr;
};

BOOL CALLBACK MatchThreadWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ThreadSearch*>(param);
    if (!IsDialogWithCaption(window, search->caption)) return TRUE;
    // Returning FALSE ends the enumeration, so the first match wins.
    search->found = window;
    return FALSE;
}

BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM param) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == ::GetCurrentProcessId()) {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
    }
    return TRUE;
}

BOOL CALLBACK KeepLongestStatic(HWND child, LPARAM param) {
    auto* longest = reinterpret_cast<std::string*>(param);
    if (ClassName(child) == "Static") {
        std::string text = ControlText(child);
        // On a tie the earlier control stays. Lengths are compared in UTF-8 bytes.
        if (text.size() > longest->size()) *longest = std::move(text);
    }
    return TRUE;
}

}  // namespace

void SettingsKeyTest::SetUp() { DeleteSettingsKey(); }
void SettingsKeyTest::TearDown() { DeleteSettingsKey(); }

std::optional<StoredValue> ReadStoredValue(const char* name) {
    OpenKey key(KEY_READ);
    if (key.get() == nullptr) return std::nullopt;
    DWORD length = 0;
    // With no buffer this call reports just the size; the second one fetches type and data. A
    // value that exists but is empty comes back with no bytes, unlike a missing one, which gives
    // nullopt.
    if (::RegQueryValueExA(key.get(), name, nullptr, nullptr, nullptr, &length) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    StoredValue value;
    value.bytes.resize(length);
    if (::RegQueryValueExA(key.get(), name, nullptr, &value.type, value.bytes.data(), &length) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.bytes.resize(length);
    return value;
}

void StoreValue(const char* name, DWORD type, const void* bytes, DWORD length) {
    HKEY key = nullptr;  // owned below
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kKeyName, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The result is kept until the key is closed, because a failing ASSERT_EQ returns at once and
    // would leak the handle.
    LONG result = ::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(bytes), length);
    ::RegCloseKey(key);
    ASSERT_EQ(result, ERROR_SUCCESS);
}

void StorePosition(std::int32_t left, std::int32_t top) {
    // Eight bytes, left first: Int32At reads left at offset 0 and top at offset 4.
    const std::int32_t corner[2] = {left, top};
    StoreValue("Position", REG_NONE, corner, sizeof corner);
}

std::int32_t Int32At(const StoredValue& value, std::size_t offset) {
    std::int32_t number = 0;
    // A number that would run past the end reads as 0: with 8 bytes, offset 4 fits and offset 5
    // does not. Check the size of the value where 0 is a meaningful result.
    if (offset + sizeof number <= value.bytes.size()) {
        std::memcpy(&number, value.bytes.data() + offset, sizeof number);
    }
    return number;
}

HWND FindThreadDialog(const char* caption) {
    ThreadSearch search{caption, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), MatchThreadWindow,
                        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void ScheduleScript(const char* caption, Script script) {
    // There is one slot, so a second call before the first script has run replaces it.
    pendingScript = PendingScript{caption, std::move(script), 0};
    ::SetTimer(nullptr, 0, 10, OnScriptTimer);
}

void DiscardQuitMessage() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {}
}

void PumpMessages() {
    MSG message;
    // Messages go straight to dispatch without the dialog manager's key handling. A script that
    // uses PostKey for navigation must therefore return to the modal loop instead of pumping here.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the modal loop, which ends on it.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            // Looping on would fetch the reposted quit message again without end.
            return;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

void FocusControl(HWND dialog, int controlId) {
    ::SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(::GetDlgItem(dialog, controlId)),
                   TRUE);
}

void PostKey(HWND dialog, WPARAM key) {
    // GetFocus sees just the calling thread's focus, so call this on the dialog's thread.
    HWND target = ::GetFocus();
    ::PostMessageA(target != nullptr ? target : dialog, WM_KEYDOWN, key, 1);
}

void SetControlText(HWND dialog, int controlId, const char* text) {
    ::SetDlgItemTextW(dialog, controlId, Utf8ToWide(text).c_str());
}

bool IsControlEnabled(HWND dialog, int controlId) {
    // A control that does not exist also reports as disabled.
    return ::IsWindowEnabled(::GetDlgItem(dialog, controlId)) != FALSE;
}

std::string ControlText(HWND window) {
    // The extra character is room for the terminating zero. The reported length can exceed the
    // real one, so the text is cut to the count actually copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    int copied = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return WideToUtf8(text);
}

std::vector<std::string> ListRows(HWND dialog, int controlId) {
    HWND list = ::GetDlgItem(dialog, controlId);
    LRESULT count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
    std::vector<std::string> rows;
    // An error count of -1 skips the loop and yields no rows.
    for (LRESULT row = 0; row < count; ++row) {
        WPARAM index = static_cast<WPARAM>(row);
        std::wstring text(
            static_cast<std::size_t>(::SendMessageW(list, LB_GETTEXTLEN, index, 0)) + 1, L'\0');
        LRESULT copied =
            ::SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
        rows.push_back(WideToUtf8(text));
    }
    return rows;
}

int ListSelection(HWND dialog, int controlId) {
    // Gives -1 when the list has no selection.
    return static_cast<int>(::SendDlgItemMessageA(dialog, controlId, LB_GETCURSEL, 0, 0));
}

namespace {

template <class Char>
HDROP MakeDropOf(const std::vector<std::basic_string<Char>>& paths, BOOL wide) {
    std::size_t listChars = 1;  // the closing second zero
    // Each path takes its length plus one zero: "a" and "bc" need 1 + 2 + 3 = 6 characters, or 12
    // bytes when wide.
    for (const auto& path : paths) listChars += path.size() + 1;
    // GHND zeroes the block, which supplies the closing zero and leaves the unset header fields at
    // 0.
    HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + listChars * sizeof(Char));
    auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = wide;
    auto* next = reinterpret_cast<Char*>(reinterpret_cast<char*>(header) + sizeof(DROPFILES));
    for (const auto& path : paths) {
        std::memcpy(next, path.c_str(), (path.size() + 1) * sizeof(Char));
        next += path.size() + 1;
    }
    ::GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

}  // namespace

HDROP MakeDrop(const std::vector<std::string>& paths) {
    std::vector<std::wstring> wide;
    for (const std::string& path : paths) wide.push_back(Utf8ToWide(path));
    return MakeDropOf(wide, TRUE);
}

// The bytes are copied unconverted and the receiver reads them in the ANSI code page, so paths
// must already be in that encoding.
HDROP MakeAnsiDrop(const std::vector<std::string>& paths) { return MakeDropOf(paths, FALSE); }

// The thread starts during construction and uses the other members at once; thread_ must stay
// declared last in the class so that they are ready.
BoxWatcher::BoxWatcher(std::string caption, std::function<void(HWND box)> answer)
    : caption_(std::move(caption)), answer_(std::move(answer)), thread_([this] { Watch(); }) {}

BoxWatcher::~BoxWatcher() {
    // The loop checks the flag once per pass, so the join can wait for a running answer and the 10
    // ms sleep.
    stop_ = true;
    thread_.join();
}

std::vector<BoxWatcher::Seen> BoxWatcher::Boxes() const {
    // Returns a copy, since the watcher may append while the caller reads.
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
}

std::function<void(HWND)> BoxWatcher::Press(int commandId) {
    // The command is posted, so the watcher thread does not wait while the box handles it.
    return [commandId](HWND box) {
        ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(box, commandId)));
    };
}

void BoxWatcher::Watch() {
    while (!stop_) {
        std::vector<HWND> windows;
        ::EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows) {
            if (!IsDialogWithCaption(window, caption_)) continue;
            // A box stays open for a while after being answered; remembering its handle keeps
            // later passes from answering it twice. This list needs no lock because just the
            // watcher thread uses it.
            if (std::find(handled_.begin(), handled_.end(), window) != handled_.end()) continue;
            handled_.push_back(window);
            Seen seen;
            ::EnumChildWindows(window, KeepLongestStatic, reinterpret_cast<LPARAM>(&seen.text));
            // Owner and text are read before the answer, which may close the box. A box without an
            // owner records ownerEnabled as false.
            seen.owner = ::GetWindow(window, GW_OWNER);
            seen.ownerEnabled = seen.owner != nullptr && ::IsWindowEnabled(seen.owner) != FALSE;
            {
                // Recorded before answering, so the entry exists by the time the box closes. The
                // lock is released first, which lets the answer call Boxes() without deadlock.
                std::lock_guard<std::mutex> lock(mutex_);
                boxes_.push_back(seen);
            }
            answer_(window);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string WriteText(const std::string& path, const std::string& contents) {
    // The temporary stream closes at the end of this statement, so the contents are flushed before
    // the path is returned. Binary mode keeps line endings unchanged.
    std::ofstream(std::filesystem::u8path(path), std::ios::binary) << contents;
    return path;
}

std::optional<std::string> ReadText(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    // Nullopt means the file could not be opened; an empty file gives an empty string.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lockvane::testing
