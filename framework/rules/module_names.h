// The two names the program takes from its own file's path: the caption of
// the framework's message boxes and the help file. Plain text rules, so they
// need no window system. The path is UTF-8, whose multi-byte characters never
// hold a byte equal to a separator or a dot.
#pragma once

#include <string>

namespace lockvane {

// The file name without its folder and its extension ("C:\a\Lockvane.exe"
// gives "Lockvane"); backslash, forward slash and colon end the folder.
std::string AppNameFromModulePath(const std::string& path);

// The full path with the file name's extension replaced by ".HLP"; a name
// without an extension gets ".HLP" appended.
std::string HelpPathFromModulePath(const std::string& path);

}  // namespace lockvane
