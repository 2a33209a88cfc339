// Text at the edge between the portable code, which keeps every path in
// UTF-8, and the Windows calls, which take UTF-16. The conversion never
// fails: a byte or unit that is not valid text becomes U+FFFD, so that no
// caller has to handle a half-converted name.
#pragma once

#include <string>

namespace lockvane {

std::u16string Utf8ToUtf16(const std::string& utf8);
std::string Utf16ToUtf8(const std::u16string& utf16);

// True when `utf8` is well-formed UTF-8 throughout (no overlong form, no
// surrogate, nothing past U+10FFFF).
bool IsValidUtf8(const std::string& utf8);

#ifdef _WIN32
// The same conversions in the system's own wide characters, which are UTF-16
// code units on Windows: what the W calls take and give.
std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);
#endif

}  // namespace lockvane
