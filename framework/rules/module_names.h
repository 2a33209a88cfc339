// The two names the program takes from its own file's path: the caption of
// the framework's message boxes and the help file. Plain text rules, so they
// need no window system.
#pragma once

#include <string>

namespace lockvane {

// Tells whether a byte starts a double-byte character of the ANSI code page,
// so that a trail byte equal to '\\' or '.' is not taken for one.
using CodePageLeadByte = bool (*)(unsigned char byte);

// A predicate for single-byte code pages: no byte leads a pair.
bool SingleByteCodePage(unsigned char byte);

// The file name without its folder and its extension ("C:\a\Lockvane.exe"
// gives "Lockvane"); backslash, forward slash and colon end the folder.
std::string AppNameFromModulePath(const std::string& path, CodePageLeadByte isLeadByte = SingleByteCodePage);

// The full path with the file name's extension replaced by ".HLP"; a name
// without an extension gets ".HLP" appended.
std::string HelpPathFromModulePath(const std::string& path, CodePageLeadByte isLeadByte = SingleByteCodePage);

}  // namespace lockvane
