// lkvdrive: works the windows of another program on a Wine desktop as a
// person would, one command per line on stdin, one reply per command on
// stdout. A reply is "ok<TAB>N" followed by N records, or "err<TAB>text".
// Fields are tab-separated, with tabs, line ends and backslashes escaped.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <string>

#include "capture.h"
#include "input.h"
#include "registry_dump.h"
#include "text.h"
#include "windows_query.h"

namespace lockvane::e2e {
namespace {

using Args = std::vector<std::string>;
using Handler = Rows (*)(const Args&);

struct Command {
    const char* name;
    size_t arguments;
    Handler run;
};

Rows One(const std::string& value) { return {{value}}; }

HWND Window(const std::string& text) {
    const HWND window = ParseHwnd(text);
    if (!IsWindow(window)) throw std::runtime_error("no such window: " + text);
    return window;
}

UINT_PTR Number(const std::string& text) { return static_cast<UINT_PTR>(ParseLong(text)); }

POINT Point(const std::string& x, const std::string& y) {
    return {static_cast<LONG>(ParseLong(x)), static_cast<LONG>(ParseLong(y))};
}

// Joins the desktop that "wine explorer /desktop=NAME" made, so that window
// enumeration and SendInput reach the program under test.
Rows JoinDesktop(const Args& args) {
    const HDESK desktop =
        OpenDesktopW(FromUtf8(args[0]).c_str(), 0, FALSE, GENERIC_ALL);  // kept for the process
    if (!desktop) throw std::runtime_error("no such desktop");
    if (!SetThreadDesktop(desktop)) throw std::runtime_error("could not join the desktop");
    return {};
}

Rows Windows(const Args&) { return TopLevelWindows(); }
Rows Children(const Args& args) { return ChildWindows(Window(args[0])); }
Rows Info(const Args& args) { return {DescribeWindow(Window(args[0]))}; }
Rows Text(const Args& args) { return One(WindowText(Window(args[0]))); }
Rows List(const Args& args) { return ListBoxContents(Window(args[0])); }
Rows Focus(const Args& args) { return {FocusOf(Window(args[0]))}; }
Rows Exists(const Args& args) { return One(IsWindow(ParseHwnd(args[0])) ? "1" : "0"); }

Rows Item(const Args& args) {
    const HWND item = GetDlgItem(Window(args[0]), static_cast<int>(ParseLong(args[1])));
    if (!item) throw std::runtime_error("no control " + args[1]);
    return One(FormatHwnd(item));
}

Rows Checked(const Args& args) {
    return One(std::to_string(SendBounded(Window(args[0]), BM_GETCHECK, 0, 0)));
}

// Moves the focus the way the dialog manager itself does, so that the
// default-button bookkeeping follows.
Rows NextControl(const Args& args) {
    SendBounded(Window(args[0]), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Window(args[1])), TRUE);
    return {};
}

// A click that opens a modal box must be posted: a sent one would wait
// until the box has closed.
Rows Post(const Args& args) {
    if (!PostMessageW(Window(args[0]), static_cast<UINT>(Number(args[1])), Number(args[2]),
                      static_cast<LPARAM>(Number(args[3])))) {
        throw std::runtime_error("PostMessage failed");
    }
    return {};
}

Rows Send(const Args& args) {
    const LRESULT result = SendBounded(Window(args[0]), static_cast<UINT>(Number(args[1])),
                                       Number(args[2]), static_cast<LPARAM>(Number(args[3])));
    return One(std::to_string(result));
}

Rows Click(const Args& args) {
    ClickAt(CentreOf(Window(args[0])));
    return {};
}

Rows ClickPoint(const Args& args) {
    ClickAt(Point(args[0], args[1]));
    return {};
}

Rows Drag(const Args& args) {
    DragFromTo(Point(args[0], args[1]), Point(args[2], args[3]));
    return {};
}

Rows Keys(const Args& args) {
    PressKeys(args[0]);
    return {};
}

Rows Type(const Args& args) {
    TypeText(FromUtf8(args[0]));
    return {};
}

Rows Foreground(const Args& args) { return One(SetForegroundWindow(Window(args[0])) ? "1" : "0"); }

Rows Move(const Args& args) {
    const POINT corner = Point(args[1], args[2]);
    if (!SetWindowPos(Window(args[0]), nullptr, corner.x, corner.y, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE)) {
        throw std::runtime_error("could not move the window");
    }
    return {};
}

Rows Screen(const Args&) {
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return {{std::to_string(GetSystemMetrics(SM_CXSCREEN)),
             std::to_string(GetSystemMetrics(SM_CYSCREEN)), std::to_string(work.left),
             std::to_string(work.top), std::to_string(work.right), std::to_string(work.bottom)}};
}

Rows Cursor(const Args&) {
    POINT point = {};
    GetCursorPos(&point);
    return {{std::to_string(point.x), std::to_string(point.y)}};
}

Rows Snap(const Args& args) {
    SaveWindowImage(Window(args[0]), FromUtf8(args[1]));
    return {};
}

Rows Registry(const Args& args) { return DumpUserKey(FromUtf8(args[0])); }

// Drops files on a window as the shell does: a DROPFILES block with a
// double-zero-terminated UTF-16 list, handed over with WM_DROPFILES. A
// global memory handle of this process means nothing in the program's, so
// the block is written into the program's own memory and its address is
// the drop handle: a fixed block, which is what GlobalLock, and so
// DragQueryFileW, take an address for. The paths come as one field, one
// path per line.
Rows DropFiles(const Args& args) {
    const HWND window = Window(args[0]);
    std::vector<std::wstring> paths;
    const std::wstring all = FromUtf8(args[1]);
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find(L'\n', start);
        if (end == std::wstring::npos) end = all.size();
        if (end > start) paths.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    std::vector<unsigned char> block(sizeof(DROPFILES), 0);
    DROPFILES header = {};
    header.pFiles = sizeof(DROPFILES);
    header.pt = {10, 10};
    header.fWide = TRUE;
    std::copy_n(reinterpret_cast<const unsigned char*>(&header), sizeof header, block.begin());
    for (const std::wstring& path : paths) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(path.c_str());
        block.insert(block.end(), bytes, bytes + (path.size() + 1) * sizeof(wchar_t));
    }
    block.resize(block.size() + sizeof(wchar_t), 0);  // the closing second zero

    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) throw std::runtime_error("cannot reach the window's process");
    void* remote =
        VirtualAllocEx(process, nullptr, block.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    const bool written =
        remote && WriteProcessMemory(process, remote, block.data(), block.size(), nullptr);
    CloseHandle(process);  // the block stays for the life of that process
    if (!written) throw std::runtime_error("cannot write the drop into the window's process");
    if (!PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0)) {
        throw std::runtime_error("PostMessage failed");
    }
    return {};
}

struct ProcessHandle {
    HANDLE handle;  // owned
    explicit ProcessHandle(DWORD pid)
        : handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {}
    ~ProcessHandle() {
        if (handle) CloseHandle(handle);
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
};

Rows Alive(const Args& args) {
    const ProcessHandle process(static_cast<DWORD>(ParseLong(args[0])));
    DWORD code = 0;
    const bool running =
        process.handle && GetExitCodeProcess(process.handle, &code) && code == STILL_ACTIVE;
    return One(running ? "1" : "0");
}

// The middle of the part of the window's frame that answers WM_NCHITTEST
// with the given code (HTCLOSE, 20, for the close box; HTCAPTION, 2, for the
// title bar), found by scanning its top rows from the right.
LRESULT HitTest(HWND window, LONG x, LONG y) {
    return SendBounded(window, WM_NCHITTEST, 0, MAKELPARAM(x, y));
}

Rows HitPoint(const Args& args) {
    const HWND window = Window(args[0]);
    const auto code = static_cast<LRESULT>(ParseLong(args[1]));
    RECT rect = {};
    GetWindowRect(window, &rect);
    for (LONG top = rect.top; top < rect.top + 40 && top < rect.bottom; ++top) {
        for (LONG right = rect.right - 1; right >= rect.left; --right) {
            if (HitTest(window, right, top) != code) continue;
            LONG left = right;
            while (left > rect.left && HitTest(window, left - 1, top) == code) --left;
            const LONG x = (left + right) / 2;
            LONG bottom = top;
            while (bottom + 1 < rect.bottom && HitTest(window, x, bottom + 1) == code) ++bottom;
            return {{std::to_string(x), std::to_string((top + bottom) / 2)}};
        }
    }
    throw std::runtime_error("no such part of the window");
}

const Command kCommands[] = {
    {"desktop", 1, JoinDesktop},
    {"windows", 0, Windows},
    {"children", 1, Children},
    {"info", 1, Info},
    {"item", 2, Item},
    {"text", 1, Text},
    {"check", 1, Checked},
    {"list", 1, List},
    {"focus", 1, Focus},
    {"exists", 1, Exists},
    {"nextctl", 2, NextControl},
    {"post", 4, Post},
    {"send", 4, Send},
    {"click", 1, Click},
    {"clickat", 2, ClickPoint},
    {"drag", 4, Drag},
    {"keys", 1, Keys},
    {"type", 1, Type},
    {"foreground", 1, Foreground},
    {"move", 3, Move},
    {"screen", 0, Screen},
    {"cursor", 0, Cursor},
    {"snap", 2, Snap},
    {"reg", 1, Registry},
    {"alive", 1, Alive},
    {"hitpoint", 2, HitPoint},
    {"drop", 2, DropFiles},
};

Rows Dispatch(const Args& words) {
    for (const Command& command : kCommands) {
        if (words[0] != command.name) continue;
        if (words.size() != command.arguments + 1) {
            throw std::runtime_error(std::string(command.name) + " takes " +
                                     std::to_string(command.arguments) + " arguments");
        }
        return command.run(Args(words.begin() + 1, words.end()));
    }
    throw std::runtime_error("unknown command: " + words[0]);
}

void Reply(const Rows& rows) {
    std::string out = "ok\t" + std::to_string(rows.size()) + "\n";
    for (const Row& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) out += (i ? "\t" : "") + Escape(row[i]);
        out += "\n";
    }
    std::cout << out << std::flush;
}

}  // namespace
}  // namespace lockvane::e2e

int main() {
    using namespace lockvane::e2e;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line == "quit") break;
        try {
            Reply(Dispatch(SplitTabs(line)));
        } catch (const std::exception& error) {
            std::cout << "err\t" << Escape(error.what()) << "\n" << std::flush;
        }
    }
    return 0;
}
