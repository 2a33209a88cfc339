// How long the real window takes to show a thousand dropped files, and to
// take the processed ones out of its list at the end of a run over a
// thousand small files. Prints the figures; asserts nothing about them.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "framework/win_app.h"
#include "ui/lockvane_dlg.h"
#include "ui/res/resource.h"
#include "testing/temp_folder.h"
#include "ui/tests/wine_harness.h"

namespace lockvane {
namespace {

using namespace lockvane::testing;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 1000;
// Each round starts with an empty list, because the run before it took every row out.
constexpr int kRounds = 3;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The time of the first row taken out, seen from inside the list box.
WNDPROC listProcedure = nullptr;
// Holds a time of the current round only while deleteSeen is true.
Clock::time_point firstDelete;
bool deleteSeen = false;

// Stamps the first LB_DELETESTRING before passing it on, so the cost of that first removal is
// counted too. Later ones leave the stamp alone, and every message still reaches the list box's
// own procedure.
LRESULT CALLBACK WatchDeletes(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == LB_DELETESTRING && !deleteSeen) {
        deleteSeen = true;
        firstDelete = Clock::now();
    }
    return ::CallWindowProcA(listProcedure, list, message, wParam, lParam);
}

class ListBench : public SettingsKeyTest {
protected:
    void SetUp() override {
        SettingsKeyTest::SetUp();
        app_.SetMainWindow(&dialog_);
    }
    // Declared before the dialog, so it is built first and destroyed last.
    CWinApp app_;
    CLockvaneDlg dialog_;
};

TEST_F(ListBench, ThousandRowsDroppedAndRemovedAtTheEndOfARun) {
    TempFolder folder;
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
        // Sizes differ by one byte from file to file: 1024 bytes for the first, 2023 for the last.
        paths.push_back(WriteText(folder.Path("small-" + std::to_string(i) + ".txt"),
                                  std::string(static_cast<std::size_t>(1024 + i), 'x')));
    }
    RunScripted(dialog_, "Lockvane", [&](HWND dialog) {
        HWND list = ::GetDlgItem(dialog, IDC_FILE_LIST);
        // The replaced procedure is kept because WatchDeletes hands every message to it.
        listProcedure = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchDeletes)));
        ::SetDlgItemTextA(dialog, IDC_PASSWORD, "secret1");
        ::SetDlgItemTextA(dialog, IDC_VERIFY, "secret1");
        for (int round = 0; round < kRounds; ++round) {
            const Clock::time_point dropped = Clock::now();
            ::SendMessageA(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
            ::UpdateWindow(dialog);
            ::UpdateWindow(list);
            // SendMessageA returns once the drop is handled, and UpdateWindow paints at once
            // instead of waiting for the queue, so this figure includes the drawing.
            const double dropMs = MillisecondsSince(dropped);
            EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), kFiles);

            // Cleared before the click, or this round would measure from the first removal of an
            // earlier one.
            deleteSeen = false;
            const Clock::time_point clicked = Clock::now();
            ::SendMessageA(::GetDlgItem(dialog, IDC_RUN), BM_CLICK, 0, 0);
            ::UpdateWindow(dialog);
            ::UpdateWindow(list);
            const double runMs = MillisecondsSince(clicked);
            // Runs from the first removal to the end of the repaint, so it is a part of runMs; 0
            // when no row was taken out.
            const double removalMs = deleteSeen ? MillisecondsSince(firstDelete) : 0.0;
            EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
            std::printf(
                "round %d: drop of %d rows shown after %.0f ms; run %.0f ms, "
                "of which removing the rows %.0f ms\n",
                round + 1, kFiles, dropMs, runMs, removalMs);
            // The next round drops the same paths, so this round's results are deleted first. A
            // failed deletion does not stop the bench.
            for (const std::string& path : paths) {
                std::error_code ignored;
                std::filesystem::remove(testing::NativePath(path + ".lkv"), ignored);
            }
        }
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

}  // namespace
}  // namespace lockvane
