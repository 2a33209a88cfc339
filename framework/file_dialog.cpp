#include "framework/file_dialog.h"

#include <algorithm>

#include "framework/system_dlls.h"
#include "framework/system_version.h"
#include "framework/win_app.h"

namespace lockvane {

namespace {

constexpr size_t kDefaultTitleChars = 64;

// Some file dialogs (Wine's, measured) write the whole of a multiple
// selection that does not fit before they report FNERR_BUFFERTOOSMALL, past
// the end of the buffer they were given. Room beyond what the dialog is told
// keeps such an overrun inside memory of ours; it is never read.
constexpr size_t kOverrunRoomChars = 256 * 1024;

}  // namespace

CFileDialog::CFileDialog(HWND owner) {
    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hwndOwner = owner;
    m_ofn.hInstance = CurrentInstance();
    SetFileNameBuffer(MAX_PATH, std::wstring());
    SetFileTitleBuffer(kDefaultTitleChars);
}

void CFileDialog::SetFileNameBuffer(size_t chars, const std::wstring& initial) {
    fileName_.assign(std::max<size_t>(chars, 1), L'\0');
    std::copy_n(initial.begin(), std::min(initial.size(), fileName_.size() - 1), fileName_.begin());
}

void CFileDialog::SetFileTitleBuffer(size_t chars) { fileTitle_.assign(chars, L'\0'); }

void CFileDialog::SetFilter(const std::wstring& pairs) {
    // c_str() supplies the second zero that ends the list.
    filter_ = pairs;
    if (!filter_.empty() && filter_.back() != L'\0') filter_.push_back(L'\0');
}

INT_PTR CFileDialog::DoModal() {
    if (IsVersion4OrLater(GetVersion())) m_ofn.Flags |= OFN_EXPLORER;
    // The buffers are pointed at here, so the vectors may have been resized.
    const size_t usable = fileName_.size();
    fileName_.resize(usable + kOverrunRoomChars, L'\0');
    m_ofn.lpstrFile = fileName_.data();
    m_ofn.nMaxFile = static_cast<DWORD>(usable);
    m_ofn.lpstrFileTitle = fileTitle_.empty() ? nullptr : fileTitle_.data();
    m_ofn.nMaxFileTitle = static_cast<DWORD>(fileTitle_.size());
    m_ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
    const BOOL chosen = system_dlls::GetOpenFileNameW(&m_ofn);
    fileName_.resize(usable);
    m_ofn.lpstrFile = fileName_.data();
    lastError_ = chosen ? 0 : system_dlls::CommDlgExtendedError();
    return chosen ? IDOK : IDCANCEL;
}

}  // namespace lockvane
