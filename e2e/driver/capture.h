#pragma once
#include <windows.h>

#include <string>

namespace lockvane::e2e {

// Copies what the screen shows of the window's outer rectangle into a
// 24-bit BMP file; the runner turns it into a PNG.
void SaveWindowImage(HWND window, const std::wstring& path);

}  // namespace lockvane::e2e
