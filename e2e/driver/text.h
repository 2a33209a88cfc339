#pragma once
// Text helpers of the driver's line protocol: UTF-8 on the wire, UTF-16 for
// the wide window functions, and an escape for tabs and line ends so that one
// record always stays on one line.
#include <windows.h>

#include <string>
#include <vector>

namespace lockvane::e2e {

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
std::string Escape(const std::string& text);
std::string Unescape(const std::string& text);
std::vector<std::string> SplitTabs(const std::string& line);
std::string HexBytes(const unsigned char* bytes, size_t length);
std::string HexNumber(unsigned long long value);

HWND ParseHwnd(const std::string& text);
std::string FormatHwnd(HWND window);
long ParseLong(const std::string& text);

}  // namespace lockvane::e2e
