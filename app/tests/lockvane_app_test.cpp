// The application object with the real main window and About box under
// Wine: its start-up step runs the window to its end, and F1 in either
// dialog reaches the help engine through the application's command map.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "app/lockvane_app.h"
#include "framework/command_ids.h"
#include "framework/dialog.h"
#include "framework_harness.h"
#include "settings/tests/settings_key_cleanup.h"
#include "ui/res/resource.h"

namespace lockvane::testing {
namespace {

// Posted rather than sent, so the step that calls this returns before the dialog acts on the
// click.
void ClickButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Serves as the application's help engine itself, so a Help request ends as an entry in `calls`
// instead of opening a viewer.
class LockvaneAppTest : public ::testing::Test, private HelpEngine {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        app.Startup(GetModuleHandleA(nullptr));
        app.SetHelpEngine(*this);
    }
    BOOL Show(HWND window, const char* file, UINT command, ULONG_PTR context) override {
        calls.push_back(HelpCall{window, file, command, context});
        return TRUE;
    }
    void TearDown() override {
        DrainQueue();
        DeleteSettingsKey();
    }

    // Asked anew each time, since the dialog exists only while InitInstance runs; null before and
    // after.
    HWND MainHwnd() const {
        return app.MainWindow() != nullptr ? app.MainWindow()->GetSafeHwnd() : nullptr;
    }
    bool MainShown() const { return MainHwnd() != nullptr && IsWindowVisible(MainHwnd()); }

    CLockvaneApp app;
    std::vector<HelpCall> calls;
};

TEST_F(LockvaneAppTest, TheStartUpStepRunsTheMainWindowUntilExitAndGivesUp) {
    HWND shown = nullptr;
    // Set up before InitInstance, which blocks until the window closes: each pair is a condition
    // to wait for and the action then taken while the modal loop runs.
    RunSteps({
        {[&] { return MainShown(); }, [&] { shown = MainHwnd(); }},
        {[] { return true; }, [&] { ClickButton(MainHwnd(), IDC_EXIT); }},
    });

    EXPECT_EQ(app.InitInstance(), FALSE);

    EXPECT_NE(shown, nullptr);
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_EQ(app.MainWindow(), nullptr);
    MSG quit;
    // Removed as well as seen, so that the quit message cannot end a later test's message loop.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        << "the main window's end posts it";
}

TEST_F(LockvaneAppTest, F1InTheMainWindowAndInTheAboutBoxStartsHelpWithTheirContexts) {
    const HelpFile helpFilePresent(app.HelpFileWidePath());
    HWND mainWindow = nullptr;
    // The About box runs its own loop inside the system-command handler;
    // the steps go on from there.
    const auto aboutBox = [&] { return GetLastActivePopup(mainWindow); };
    // GetLastActivePopup gives the window itself when no popup of it is active, so equality tells
    // that the About box is gone. The exit click also waits for the main window to be enabled, as
    // a modal box disables its owner.
    RunSteps({
        {[&] { return MainShown(); },
         [&] {
             mainWindow = MainHwnd();
             SetForegroundWindow(mainWindow);
             PressKeys({}, VK_F1);
         }},
        {[&] { return calls.size() == 1; },
         [&] { PostMessageA(mainWindow, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); }},
        {[&] { return aboutBox() != mainWindow && IsWindowVisible(aboutBox()); },
         [] { PressKeys({}, VK_F1); }},
        {[&] { return calls.size() == 2; }, [&] { PostMessageA(aboutBox(), WM_COMMAND, IDOK, 0); }},
        {[&] { return aboutBox() == mainWindow && IsWindowEnabled(mainWindow); },
         [&] { ClickButton(mainWindow, IDC_EXIT); }},
    });

    EXPECT_EQ(app.InitInstance(), FALSE);

    ASSERT_EQ(calls.size(), 2u);
    const std::string helpFile = app.HelpFilePath();
    // 26 is the length of the expected ending; a shorter path would make the subtraction wrap and
    // substr throw.
    EXPECT_EQ(helpFile.substr(helpFile.size() - 26), "\\app_lockvane_app_test.HLP");
    for (const HelpCall& call : calls) {
        // Help is handed the main window even when F1 was pressed in the About box.
        EXPECT_EQ(call.window, mainWindow);
        EXPECT_EQ(call.file, helpFile);
        EXPECT_EQ(call.command, static_cast<UINT>(HELP_CONTEXT));
    }
    EXPECT_EQ(calls[0].context, 0x20066u);
    EXPECT_EQ(calls[1].context, 0x20064u);
}

TEST_F(LockvaneAppTest, TheCommandMapHoldsOnlyTheHelpCommand) {
    const HelpFile helpFilePresent(app.HelpFileWidePath());
    EXPECT_TRUE(app.OnCommand(kHelpCommand));
    EXPECT_EQ(calls.size(), 1u);
    // Ids outside the map fall through to the base class, which declines them, so the count stays
    // at one.
    EXPECT_FALSE(app.OnCommand(kHelpCommand + 1));
    EXPECT_FALSE(app.OnCommand(IDOK));
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
}  // namespace lockvane::testing
