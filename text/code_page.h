// Text put into a Windows code page, whose bytes a password's key is made
// from. One rule on every system: a character has a form in the code page
// that turns back into exactly that character, or it is refused. No best
// fit and no look-alike, so two different passwords never give one key, and
// the window, lkv.exe and lkv on Linux give the same bytes, or the same
// refusal, for the same typed text.
#pragma once

#include <string>

namespace lockvane {

// Whether text can be put into `codePage` here. The single-byte ANSI code
// pages, 874 and 1250 to 1258, come with their own tables and are known on
// every system. On Windows so is any other code page that the system
// converts to (a double-byte one such as 932, or 65001), through the
// system's conversion held to the same rule; elsewhere those are not known.
bool IsKnownCodePage(int codePage);

// What stands in the bytes for a refused character: the default character
// of every ANSI code page.
inline constexpr char kRefusedCharacterByte = '?';

// Puts `text` into `codePage`; true when every character has an exact form
// there. Otherwise false, with `refused` the first character that has none
// (a lone half of a surrogate pair as its unit), and with
// kRefusedCharacterByte in the place of each such character in `bytes`:
// bytes to count, never to make a key from. Tag characters
// (U+E0000-U+E007F), which no one sees, are refused in every code page, and
// every character in one that is not known. `bytes` is wiped before it is
// written, and never grows after that, so no copy of a password is freed
// unwiped.
[[nodiscard]] bool EncodeInCodePage(const std::u16string& text, int codePage, std::string& bytes,
                                    char32_t& refused);
// The same for UTF-8 text; bytes that are not UTF-8 give no bytes at all
// and are refused as U+FFFD.
[[nodiscard]] bool EncodeInCodePage(const std::string& utf8, int codePage, std::string& bytes,
                                    char32_t& refused);

// How a message names a character: "U+00E9", "U+E0041".
std::string CodePointName(char32_t point);

}  // namespace lockvane
