// Text at the edge between the portable code, which keeps every path in
// UTF-8, and the Windows calls, which take UTF-16. A Windows name may hold a
// lone half of a surrogate pair, so the UTF-8 side is WTF-8: such a unit is
// written as the three bytes of its own value, and read back as that unit.
// Every UTF-16 text thus has one form here, different from every other's,
// and "a\uD800b" never stands for "a\uFFFDb". Bytes that are no character
// at all become U+FFFD, so that no caller has to handle a half-converted
// name. Two such three-byte forms of a high and a low half in a row, which
// this never writes, are read as the pair they make.
#pragma once

#include <cstddef>
#include <string>

namespace lockvane {

std::u16string Utf8ToUtf16(const std::string& utf8);
std::string Utf16ToUtf8(const std::u16string& utf16);

// The code point that starts at `at` in `utf16`, moving `at` past it: the
// character of a surrogate pair, or a lone half as its own unit.
char32_t NextCodePoint(const std::u16string& utf16, std::size_t& at);

// The character that starts at `at` in `utf8`, moving `at` past it; false,
// moving `at` on by one byte, where no well-formed UTF-8 character starts
// (a stray byte, or the WTF-8 form of a lone surrogate).
bool NextUtf8Character(const std::string& utf8, std::size_t& at, char32_t& point);

// True when `utf8` is well-formed UTF-8 throughout (no overlong form, no
// surrogate, nothing past U+10FFFF): a password must be real text, so the
// WTF-8 form of a lone surrogate is not.
bool IsValidUtf8(const std::string& utf8);

#ifdef _WIN32
// The same conversions in the system's own wide characters, which are UTF-16
// code units on Windows: what the W calls take and give.
std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);
#endif

}  // namespace lockvane
