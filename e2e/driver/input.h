#pragma once
// Keyboard and mouse as a person uses them: SendInput events that go to the
// foreground window of the desktop, through its dialog manager.
#include <windows.h>

#include <string>

namespace lockvane::e2e {

// Chords separated by spaces, each "mod+mod+key": "alt+a", "shift+tab",
// "enter", "esc", "f1", "alt+space", "up", "y".
void PressKeys(const std::string& chords);
void TypeText(const std::wstring& text);

void ClickAt(POINT point);
void DragFromTo(POINT from, POINT to);
POINT CentreOf(HWND window);

}  // namespace lockvane::e2e
