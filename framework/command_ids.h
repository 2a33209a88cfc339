// Command identifiers that the framework itself raises.
#pragma once

namespace lockvane {

// The Help command: F1 at a top-level window of the program sends it to the
// main window, which hands it to the application object.
inline constexpr unsigned kHelpCommand = 0xE146;

// Help contexts of dialogs are this base plus the dialog's template number.
inline constexpr unsigned long kDialogHelpContextBase = 0x20000;

}  // namespace lockvane
