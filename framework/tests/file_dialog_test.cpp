// The real file-open dialog under Wine, answered from inside its own loop:
// a chosen file comes back whole, Cancel and a result too long for its
// buffer come back as IDCANCEL.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "framework/file_dialog.h"
#include "framework_harness.h"

namespace lockvane::testing {
namespace {

constexpr int kFileNameCombo = 0x47C;  // cmb13: the Explorer form's file name field

// The open dialog of this thread: a standard dialog window no CDialog owns.
void AnswerOpenDialog(std::string typed, int button, int triesLeft = 200) {
    const HWND dialog = FindMessageBox();
    if (dialog == nullptr) {
        if (triesLeft > 0) RunSoon([=] { AnswerOpenDialog(typed, button, triesLeft - 1); }, 20);
        return;
    }
    if (!typed.empty()) SendMessageA(dialog, CDM_SETCONTROLTEXT, kFileNameCombo, reinterpret_cast<LPARAM>(typed.c_str()));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        path_ = std::string(folder) + "lockvane file dialog test.txt";
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    void TearDown() override {
        DeleteFileA(path_.c_str());
        DrainQueue();
    }

    static INT_PTR Run(CFileDialog& dialog, const std::string& typed, int button) {
        RunSoon([=] { AnswerOpenDialog(typed, button); }, 50);
        return dialog.DoModal();
    }

    std::string path_;
    TestApp app;
};

TEST_F(FileDialogTest, AChosenFileComesBackAsItsFullPath) {
    CFileDialog dialog(nullptr);
    dialog.m_ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    dialog.SetFilter(std::string("All files\0*.*\0", 14));

    ASSERT_EQ(Run(dialog, path_, IDOK), IDOK);

    EXPECT_TRUE(dialog.IsExplorerForm()) << "the system offers the Explorer-style dialog";
    EXPECT_EQ(std::string(dialog.FileNameBuffer().data()), path_);
    EXPECT_EQ(dialog.m_ofn.nFileOffset, path_.rfind('\\') + 1);
}

TEST_F(FileDialogTest, CancelReportsNoFailure) {
    CFileDialog dialog(nullptr);
    dialog.SetFileNameBuffer(260, "*.*");

    EXPECT_EQ(Run(dialog, "", IDCANCEL), IDCANCEL);
    EXPECT_EQ(dialog.LastError(), 0u);
}

TEST_F(FileDialogTest, AResultLongerThanItsBufferIsAFailure) {
    CFileDialog dialog(nullptr);
    dialog.SetFileNameBuffer(8, "*.*");

    EXPECT_EQ(Run(dialog, path_, IDOK), IDCANCEL);
    EXPECT_EQ(dialog.LastError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

}  // namespace
}  // namespace lockvane::testing
