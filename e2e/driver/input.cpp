/*
 * Plays keyboard and mouse input into the system as a user would, through SendInput, so it reaches
 * whichever window has the focus or lies under the pointer. Key names and characters become key
 * events, points become absolute mouse events, and both go out through Send, which throws if the
 * system does not take them all. A pause after each step lets the program keep up.
 */
#include "input.h"

#include <stdexcept>
#include <vector>

namespace lockvane::e2e {
namespace {

struct NamedKey {
    const char* name;
    WORD key;
};

const NamedKey kNamedKeys[] = {
    {"alt", VK_MENU},     {"ctrl", VK_CONTROL},  {"shift", VK_SHIFT},    {"tab", VK_TAB},
    {"enter", VK_RETURN}, {"esc", VK_ESCAPE},    {"space", VK_SPACE},    {"up", VK_UP},
    {"down", VK_DOWN},    {"left", VK_LEFT},     {"right", VK_RIGHT},    {"home", VK_HOME},
    {"end", VK_END},      {"delete", VK_DELETE}, {"backspace", VK_BACK}, {"f1", VK_F1},
    {"f4", VK_F4},
};

// Gives the program time to take each chord before the next arrives, as
// a person's typing would.
constexpr DWORD kChordPauseMs = 40;

INPUT KeyEvent(WORD key, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// A single character stands for its key alone: the shift state in the high byte is dropped, so "A"
// and "a" press the same key. A shifted key has to be written as "shift+a".
WORD KeyNamed(const std::string& name) {
    for (const NamedKey& named : kNamedKeys) {
        if (name == named.name) return named.key;
    }
    if (name.size() == 1) {
        const SHORT scan = VkKeyScanW(static_cast<wchar_t>(name[0]));
        if (scan != -1) return static_cast<WORD>(scan & 0xFF);
    }
    throw std::runtime_error("unknown key: " + name);
}

void Send(std::vector<INPUT>& events) {
    const UINT sent = SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
    if (sent != events.size()) throw std::runtime_error("SendInput refused the events");
}

void PressChord(const std::string& chord) {
    std::vector<WORD> keys;
    size_t start = 0;
    for (;;) {
        const size_t plus = chord.find('+', start);
        // For the last key `plus` is npos, and the huge length makes substr run to the end. An
        // empty part, as in "ctrl+", throws as an unknown key.
        keys.push_back(KeyNamed(chord.substr(start, plus - start)));
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    std::vector<INPUT> events;
    for (WORD key : keys) events.push_back(KeyEvent(key, false));
    // Keys are released in reverse: "ctrl+a" sends ctrl down, a down, a up, ctrl up, so the
    // modifier is held around the key.
    for (auto key = keys.rbegin(); key != keys.rend(); ++key)
        events.push_back(KeyEvent(*key, true));
    Send(events);
    Sleep(kChordPauseMs);
}

void AppendCharacter(std::vector<INPUT>& events, wchar_t character) {
    const SHORT scan = VkKeyScanW(character);
    // The high byte holds the modifiers: 0 for none, 1 for shift. Characters that need others,
    // such as AltGr, or have no key at all are sent as Unicode input below.
    const bool plain = scan != -1 && (scan & 0xFF00) == 0;
    const bool shifted = scan != -1 && (scan & 0xFF00) == 0x0100;
    if (plain || shifted) {
        const WORD key = static_cast<WORD>(scan & 0xFF);
        if (shifted) events.push_back(KeyEvent(VK_SHIFT, false));
        events.push_back(KeyEvent(key, false));
        events.push_back(KeyEvent(key, true));
        if (shifted) events.push_back(KeyEvent(VK_SHIFT, true));
        return;
    }
    for (bool up : {false, true}) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = character;
        input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
        events.push_back(input);
    }
}

INPUT MouseEvent(DWORD flags, POINT point) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute positions run over 65536 steps per screen. At a width of 1920, x = 1 gives 34,
    // which maps back to 0.996 and would fall on pixel 0; adding 1 gives 35, or 1.025.
    input.mi.dx = MulDiv(point.x, 65536, width) + 1;
    input.mi.dy = MulDiv(point.y, 65536, height) + 1;
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

void SendMouse(DWORD flags, POINT point) {
    std::vector<INPUT> events = {MouseEvent(flags, point)};
    Send(events);
    Sleep(kChordPauseMs);
}

}  // namespace

void PressKeys(const std::string& chords) {
    size_t start = 0;
    while (start < chords.size()) {
        size_t space = chords.find(' ', start);
        if (space == std::string::npos) space = chords.size();
        // Skips the empty pieces that repeated spaces leave. The space key itself is written
        // "space".
        if (space > start) PressChord(chords.substr(start, space - start));
        start = space + 1;
    }
}

void TypeText(const std::wstring& text) {
    for (wchar_t character : text) {
        std::vector<INPUT> events;
        AppendCharacter(events, character);
        Send(events);
        Sleep(kChordPauseMs / 4);
    }
}

void ClickAt(POINT point) {
    SendMouse(0, point);
    SendMouse(MOUSEEVENTF_LEFTDOWN, point);
    SendMouse(MOUSEEVENTF_LEFTUP, point);
}

void DragFromTo(POINT from, POINT to) {
    constexpr int kSteps = 10;
    SendMouse(0, from);
    SendMouse(MOUSEEVENTF_LEFTDOWN, from);
    // Moves in stages so that the program sees a drag and not a jump. Multiplying before dividing
    // keeps short distances: 5 pixels at step 3 give 15 / 10 = 1, and step 10 lands exactly on
    // `to`.
    for (int step = 1; step <= kSteps; ++step) {
        const POINT between = {from.x + (to.x - from.x) * step / kSteps,
                               from.y + (to.y - from.y) * step / kSteps};
        SendMouse(0, between);
    }
    SendMouse(MOUSEEVENTF_LEFTUP, to);
}

POINT CentreOf(HWND window) {
    RECT rect = {};
    if (!GetWindowRect(window, &rect)) throw std::runtime_error("no such window");
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace lockvane::e2e
