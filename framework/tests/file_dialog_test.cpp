// The real file-open dialog under Wine, answered from inside its own loop:
// a chosen file comes back whole, its name in UTF-16 as it stands on the
// disk; Cancel and a result too long for its buffer come back as IDCANCEL.
#include <string>

#include <gtest/gtest.h>

#include "framework/file_dialog.h"
#include "framework_harness.h"

namespace lockvane::testing {
namespace {

constexpr int kFileNameCombo = 0x47C;  // cmb13: the Explorer form's file name field

// The open dialog of this thread: a standard dialog window no CDialog owns.
void AnswerOpenDialog(std::wstring typed, int button, int triesLeft = 200) {
    const HWND dialog = FindMessageBox();
    if (dialog == nullptr) {
        if (triesLeft > 0) RunSoon([=] { AnswerOpenDialog(typed, button, triesLeft - 1); }, 20);
        return;
    }
    if (!typed.empty())
        SendMessageW(dialog, CDM_SETCONTROLTEXT, kFileNameCombo,
                     reinterpret_cast<LPARAM>(typed.c_str()));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

// A name with a letter outside every Western code page and an emoji.
const wchar_t kChosenName[] = L"lockvane file dialog \u0108afe \U0001F600 test.txt";

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        path_ = std::wstring(folder) + kChosenName;
        HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    void TearDown() override {
        DeleteFileW(path_.c_str());
        DrainQueue();
    }

    static INT_PTR Run(CFileDialog& dialog, const std::wstring& typed, int button) {
        RunSoon([=] { AnswerOpenDialog(typed, button); }, 50);
        return dialog.DoModal();
    }

    std::wstring path_;
    TestApp app;
};

TEST_F(FileDialogTest, AChosenFileComesBackAsItsFullPath) {
    CFileDialog dialog(nullptr);
    dialog.m_ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    dialog.SetFilter(std::wstring(L"All files") + L'\0' + L"*.*");

    ASSERT_EQ(Run(dialog, path_, IDOK), IDOK);

    EXPECT_TRUE(dialog.IsExplorerForm()) << "the system offers the Explorer-style dialog";
    EXPECT_EQ(std::wstring(dialog.FileNameBuffer().data()), path_);
    EXPECT_EQ(dialog.m_ofn.nFileOffset, path_.rfind(L'\\') + 1);
}

TEST_F(FileDialogTest, CancelReportsNoFailure) {
    CFileDialog dialog(nullptr);
    dialog.SetFileNameBuffer(260, L"*.*");

    EXPECT_EQ(Run(dialog, L"", IDCANCEL), IDCANCEL);
    EXPECT_EQ(dialog.LastError(), 0u);
}

TEST_F(FileDialogTest, AResultLongerThanItsBufferIsAFailure) {
    CFileDialog dialog(nullptr);
    dialog.SetFileNameBuffer(8, L"*.*");

    EXPECT_EQ(Run(dialog, path_, IDOK), IDCANCEL);
    EXPECT_EQ(dialog.LastError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

}  // namespace
}  // namespace lockvane::testing
