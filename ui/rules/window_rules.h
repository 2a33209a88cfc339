// The main window's rules that need no window: what a row shows, which paths
// a file-open result holds, which buttons are enabled, which row is
// selected after a removal, and where the minimized window draws its icon. The window feeds them what its controls report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lockvane {

// Whether a byte starts a double-byte character in the ANSI code page in use.
// Windows code passes a wrapper of IsDBCSLeadByte; a single-byte code page
// has none.
using LeadBytePredicate = bool (*)(unsigned char);

bool NoLeadBytes(unsigned char);

// The part of a full path after its last backslash, or the whole path when it
// has none; empty for a path ending in a backslash (a drive's root folder).
// Double-byte characters are stepped over whole, so a trail byte 0x5C does not
// count as a backslash.
std::string DisplayName(const std::string& path, LeadBytePredicate isLeadByte = NoLeadBytes);

// How a multiple-selection file-open dialog separates the folder and names.
enum class OpenFileForm {
    kExplorer,  // zero characters, the list ending in two of them
    kOlder,     // spaces, the list ending at the end of the text
};

// The full paths in a file-open dialog's result buffer, in the order the
// names stand there. `buffer` holds the bytes of the whole buffer (embedded
// zeros included); nothing beyond it is read. `fileOffset` is the offset of
// the file name as the dialog reports it (nFileOffset).
std::vector<std::string> PathsFromOpenFileResult(const std::string& buffer,
                                                 std::size_t fileOffset, OpenFileForm form,
                                                 LeadBytePredicate isLeadByte = NoLeadBytes);

// Whether a result in the Explorer form lists several files but runs to the
// buffer's end without the empty name that closes the list. Some dialogs cut
// a selection that does not fit the buffer short and still report success;
// what such a list holds is not what the user chose.
bool IsCutOffSelection(const std::string& buffer, std::size_t fileOffset);

// Run needs a list to work on and a password typed the same way twice that is
// long enough; Remove file needs a selected row.
inline constexpr std::size_t kShortestPassword = 6;

struct ButtonStates {
    bool run = false;
    bool removeFile = false;
};

// `selectedRow` is the list box's selection, negative for none (LB_ERR).
ButtonStates EnabledButtons(std::size_t rowCount, const std::string& password,
                            const std::string& verify, int selectedRow);

// The row to select once the row at `removedPosition` has gone and
// `rowsLeft` rows remain: the one that took its place, else the new last row,
// else -1 (none).
int SelectionAfterRemove(int rowsLeft, int removedPosition);

// Offset of the icon along one axis, centred in the minimized window's client
// area. Signed division truncates toward zero, so an area narrower than the
// icon by two pixels gives 0 and by four gives -1; the system's own metrics
// are passed in as they are.
constexpr int MinimizedIconOffset(int clientExtent, int iconExtent) {
    return (clientExtent - iconExtent + 1) / 2;
}

// A run holds the window's thread; between blocks it looks at the queue so
// that the system never takes the program for hung, but seldom enough that
// the looking costs the run nothing worth measuring. Times in milliseconds.
inline constexpr std::uint64_t kLookAtMessagesEveryMs = 50;

constexpr bool IsTimeToLookAtMessages(std::uint64_t nowMs, std::uint64_t lastLookMs) {
    return nowMs - lastLookMs >= kLookAtMessagesEveryMs;
}

}  // namespace lockvane
