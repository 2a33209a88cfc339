#pragma once
// Reading the windows of other processes. Everything that reaches another
// process goes through SendMessageTimeout: a hung window must fail a command,
// not hang the driver.
#include <windows.h>

#include <string>
#include <vector>

namespace lockvane::e2e {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

LRESULT SendBounded(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
std::string WindowText(HWND window);
std::string ClassName(HWND window);

// hwnd, pid, class, text, id, style, exstyle, enabled, visible,
// left, top, right, bottom, owner, parent
Row DescribeWindow(HWND window);
Rows TopLevelWindows();
Rows ChildWindows(HWND parent);  // every descendant, in z-order, depth first

// count, selection, then one row per item with its wide text
Rows ListBoxContents(HWND list);

// focus, active, foreground, capture of the window's own thread
Row FocusOf(HWND window);

}  // namespace lockvane::e2e
