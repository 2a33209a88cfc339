/*
 * Gathers what the driver reports about windows, as rows of text. Queries that need an answer from
 * the window itself go through one send with a time limit, which throws when none comes; the
 * remaining facts are asked of the system. Both enumerations share one callback that appends a
 * full description of each window to the caller's rows.
 */
#include "windows_query.h"

#include <stdexcept>

#include "text.h"

namespace lockvane::e2e {
namespace {

constexpr UINT kSendTimeoutMs = 3000;

std::string Flag(bool value) { return value ? "1" : "0"; }

BOOL CALLBACK CollectWindow(HWND window, LPARAM rows) {
    reinterpret_cast<Rows*>(rows)->push_back(DescribeWindow(window));
    return TRUE;
}

}  // namespace

LRESULT SendBounded(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    DWORD_PTR result = 0;
    // The return value tells only whether the window answered; the answer itself arrives in
    // result, so an answer of 0 is not taken for a failure. SMTO_ABORTIFHUNG gives up on a window
    // already known to hang without waiting out the limit.
    if (!SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG | SMTO_BLOCK,
                             kSendTimeoutMs, &result)) {
        throw std::runtime_error("window " + FormatHwnd(window) + " did not answer message " +
                                 HexNumber(message));
    }
    return static_cast<LRESULT>(result);
}

std::string WindowText(HWND window) {
    const LRESULT length = SendBounded(window, WM_GETTEXTLENGTH, 0, 0);
    // WM_GETTEXTLENGTH leaves out the terminator while the size given to WM_GETTEXT includes it,
    // hence the extra character. The resize below then cuts the text to what was really copied.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendBounded(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    return ToUtf8(text);
}

std::string ClassName(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return ToUtf8(name);
}

Row DescribeWindow(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    RECT rect = {};
    GetWindowRect(window, &rect);
    const auto style = static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE));
    const auto exstyle = static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE));
    std::string text;
    // One silent window must not spoil a whole listing, so its text is replaced and its other
    // fields are still reported.
    try {
        text = WindowText(window);
    } catch (const std::exception&) {
        text = "<no answer>";
    }
    return {FormatHwnd(window),
            std::to_string(pid),
            ClassName(window),
            text,
            std::to_string(GetDlgCtrlID(window)),
            HexNumber(style),
            HexNumber(exstyle),
            Flag(IsWindowEnabled(window) != FALSE),
            Flag(IsWindowVisible(window) != FALSE),
            std::to_string(rect.left),
            std::to_string(rect.top),
            std::to_string(rect.right),
            std::to_string(rect.bottom),
            FormatHwnd(GetWindow(window, GW_OWNER)),
            FormatHwnd(GetAncestor(window, GA_PARENT))};
}

Rows TopLevelWindows() {
    Rows rows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&rows));
    return rows;
}

Rows ChildWindows(HWND parent) {
    Rows rows;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&rows));
    return rows;
}

Rows ListBoxContents(HWND list) {
    const LRESULT count = SendBounded(list, LB_GETCOUNT, 0, 0);
    if (count == LB_ERR) throw std::runtime_error("not a list box: " + FormatHwnd(list));
    const LRESULT selection = SendBounded(list, LB_GETCURSEL, 0, 0);
    // With three items and none selected this first row is 3 and -1, since LB_GETCURSEL answers
    // LB_ERR.
    Rows rows = {{std::to_string(count), std::to_string(selection)}};
    for (WPARAM i = 0; i < static_cast<WPARAM>(count); ++i) {
        // The wide message: across processes the ANSI one comes back cut short.
        const LRESULT length = SendBounded(list, LB_GETTEXTLEN, i, 0);
        // A negative length is LB_ERR; it counts as 0 here and below, so the item becomes an empty
        // row and later rows keep their positions.
        std::wstring item(static_cast<size_t>(length < 0 ? 0 : length) + 1, L'\0');
        const LRESULT copied =
            SendBounded(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<size_t>(copied < 0 ? 0 : copied));
        rows.push_back({ToUtf8(item)});
    }
    return rows;
}

Row FocusOf(HWND window) {
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless cbSize is set beforehand. Handles that are null in its answer
    // come out as 0x0.
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) {
        throw std::runtime_error("no thread information for " + FormatHwnd(window));
    }
    return {FormatHwnd(info.hwndFocus), FormatHwnd(info.hwndActive),
            FormatHwnd(GetForegroundWindow()), FormatHwnd(info.hwndCapture)};
}

}  // namespace lockvane::e2e
