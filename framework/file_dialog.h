// The file-open dialog: a thin owner of OPENFILENAMEW and its buffers, in
// UTF-16 so that every name comes back as the user chose it.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

namespace lockvane {

class CFileDialog {
public:
    // An open dialog owned by `owner`; buffers of MAX_PATH and 64 characters,
    // empty file name, no filter. Every m_ofn field may be changed before DoModal.
    explicit CFileDialog(HWND owner);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // The result buffer: `chars` characters holding `initial` (cut to fit).
    void SetFileNameBuffer(size_t chars, const std::wstring& initial);
    // The file-title buffer, `chars` characters, empty.
    void SetFileTitleBuffer(size_t chars);
    // The file-type list as pairs "label\0pattern\0"; the final extra zero is added here.
    void SetFilter(const std::wstring& pairs);

    // Shows the dialog: IDOK when the user chose, IDCANCEL on Cancel or any
    // failure (see LastError). Adds OFN_EXPLORER where the system offers it.
    INT_PTR DoModal();
    // CommDlgExtendedError after the last DoModal; 0 for a plain Cancel.
    DWORD LastError() const { return lastError_; }

    // The result buffer, whole (the Explorer form holds zeros inside it).
    const std::vector<wchar_t>& FileNameBuffer() const { return fileName_; }
    // True when the result uses the Explorer form (zero separators).
    bool IsExplorerForm() const { return (m_ofn.Flags & OFN_EXPLORER) != 0; }

    OPENFILENAMEW m_ofn{};  // the dialog's settings and its report (nFileOffset, ...)

private:
    std::vector<wchar_t> fileName_;
    std::vector<wchar_t> fileTitle_;
    std::wstring filter_;
    DWORD lastError_ = 0;
};

}  // namespace lockvane
