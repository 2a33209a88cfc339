// The main window's rules that need no window: what a row shows, which paths
// a file-open result holds, which buttons are enabled, which row is
// selected after a removal, what a password is in the code page, and where
// the minimized window draws its icon. The window feeds them what its
// controls report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/password_rules.h"

namespace lockvane {

// The part of a full path (UTF-8) after its last backslash, or the whole
// path when it has none; empty for a path ending in a backslash (a drive's
// root folder).
std::string DisplayName(const std::string& path);

// How a multiple-selection file-open dialog separates the folder and names.
enum class OpenFileForm {
    kExplorer,  // zero characters, the list ending in two of them
    kOlder,     // spaces, the list ending at the end of the text
};

// The full paths in a file-open dialog's UTF-16 result buffer, in the order
// the names stand there. `buffer` holds the units of the whole buffer
// (embedded zeros included); nothing beyond it is read. `fileOffset` is the
// offset of the file name in units, as the dialog reports it (nFileOffset).
std::vector<std::u16string> PathsFromOpenFileResult(const std::u16string& buffer,
                                                    std::size_t fileOffset, OpenFileForm form);

// Whether a result in the Explorer form lists several files but runs to the
// buffer's end without the empty name that closes the list. Some dialogs cut
// a selection that does not fit the buffer short and still report success;
// what such a list holds is not what the user chose.
bool IsCutOffSelection(const std::u16string& buffer, std::size_t fileOffset);

// A password field's text: as typed, and in the ANSI code page, whose bytes
// the key is made from (files made before depend on them). A character the
// code page lacks is given as the code page's default character and clears
// `fitsCodePage`: a look-alike would silently give different passwords one key.
struct PasswordText {
    std::u16string typed;
    std::string ansi;
    bool fitsCodePage = true;
};

// The code page a password is put into: the system's in the window, a
// known table where the rules are tested without one.
class CodePageEncoder {
public:
    virtual ~CodePageEncoder() = default;
    // Writes `text` in the code page into `bytes` (in place, so that no copy
    // of a password is left behind) without look-alikes; sets `usedDefault`
    // when some character had to become the default character.
    virtual void Encode(const std::u16string& text, std::string& bytes,
                        bool& usedDefault) const = 0;
};

// Fills `text.ansi` and `text.fitsCodePage` from `text.typed`.
void PutIntoCodePage(PasswordText& text, const CodePageEncoder& encoder);

// Overwrites both texts' whole allocations with zeros and empties them.
void WipePasswordText(PasswordText& text);

// What a click on Run leads to. An empty list and differing texts end it
// without a word; a password the code page cannot hold is refused with a
// message; anything else goes to the batch run.
enum class RunEntry { kEndSilently, kRefuseCodePage, kRun };

RunEntry CheckRunEntry(std::size_t entries, const PasswordText& password,
                       const PasswordText& verification);

// Run needs a list to work on and a password typed the same way twice that is
// long enough (core/password_rules.h); Remove file needs a selected row.
struct ButtonStates {
    bool run = false;
    bool removeFile = false;
};

// `selectedRow` is the list box's selection, negative for none (LB_ERR).
// Run is enabled for identical texts whose bytes in the code page number at
// least kShortestPassword, a character the code page lacks counting as its
// default character, so that such a password can be refused with a reason.
ButtonStates EnabledButtons(std::size_t rowCount, const PasswordText& password,
                            const PasswordText& verify, int selectedRow);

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
