// The framework's start-up: the system version it asks for, the error mode it
// sets, and how the process ends when the start-up step gives up.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/system_version.h"
#include "framework/wait_cursor.h"
#include "framework/win_app.h"
#include "framework_harness.h"
#include "test_dialogs.h"
#include "testing/case_names.h"

namespace lockvane::testing {
namespace {

struct VersionCase {
    const char* name;
    DWORD getVersion;  // as GetVersion returns it: major in the low byte
    bool version4OrLater;
};

// Only the low byte decides: 0x04213303 ends in 03, so it is below 4, and 0x47BB000A ends in 0A,
// so it is 10. Comparing the low words would put NT351 (0x3303) above Windows10 (0x000A).
const VersionCase kVersions[] = {
    {"Windows31", 0x00000A03, false}, {"NT351", 0x04213303, false},
    {"Windows95", 0xC3B60004, true},  {"NT4", 0x05650004, true},
    {"Windows10", 0x47BB000A, true},
};

class SystemVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(SystemVersionTest, Version4OrLaterDrawsItsOwn3dControls) {
    EXPECT_EQ(IsVersion4OrLater(GetParam().getVersion), GetParam().version4OrLater);
}

INSTANTIATE_TEST_SUITE_P(Versions, SystemVersionTest, ::testing::ValuesIn(kVersions),
                         CaseName<VersionCase>);

class GivingUpApp final : public CWinApp {
public:
    BOOL InitInstance() override {
        ++initCalls;
        // Held by the application, not by this function, so the dialog object outlives
        // InitInstance. A null MainWindow() after the run therefore comes from the window's end,
        // not from the object's.
        main = std::make_unique<ScriptedDialog>(IDD_TEST_MAIN);
        SetMainWindow(main.get());
        main->onInit = [](ScriptedDialog& d) {
            PostToDialog(d, [&d] { DestroyWindow(d.GetSafeHwnd()); });
            return TRUE;
        };
        runResult = main->DoModal();
        return FALSE;
    }
    int ExitInstance() override {
        ++exitCalls;
        // A value unlike the expected status of 0, so the test can tell that this result is not
        // what RunApplication returns.
        return 99;
    }

    std::unique_ptr<ScriptedDialog> main;
    int initCalls = 0;
    int exitCalls = 0;
    INT_PTR runResult = 0;
};

TEST(RunApplicationTest, StartsTheApplicationAndEndsWhenItsStartUpStepGivesUp) {
    const UINT modeBefore = SetErrorMode(0);
    // SetErrorMode returns the mode it replaces, so setting is also the way to read. This flag is
    // put in first to see whether it survives the start-up; the call after the run reads the
    // result and restores the old mode.
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    // RunApplication is not handed the application: constructing it is what makes it current, so
    // it must exist before the call.
    GivingUpApp app;

    const int status = RunApplication(GetModuleHandleA(nullptr));

    const UINT mode = SetErrorMode(modeBefore);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(mode, static_cast<UINT>(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS |
                                      SEM_NOOPENFILEERRORBOX))
        << "the framework adds to the error mode, it does not replace it";
    EXPECT_EQ(app.AppName(), "framework_startup_test");
    EXPECT_EQ(app.initCalls, 1);
    EXPECT_EQ(app.exitCalls, 1);
    EXPECT_EQ(app.runResult, -1);
    EXPECT_EQ(app.MainWindow(), nullptr);
    DrainQueue();
}

TEST(CurrentApplicationTest, ConstructingMakesCurrentAndDestroyingEndsIt) {
    EXPECT_EQ(CWinApp::Current(), nullptr);
    {
        TestApp app;
        EXPECT_EQ(CWinApp::Current(), &app);
    }
    EXPECT_EQ(CWinApp::Current(), nullptr);
}

TEST(MainWindowTest, DestroyingTheDialogObjectLeavesNoReferenceToIt) {
    TestApp app;
    {
        // The template is missing, so no window is ever destroyed that could clear the reference.
        // It must be gone once the inner scope ends, or the application would keep a dangling
        // pointer.
        ScriptedDialog never(IDD_TEST_MISSING);
        app.SetMainWindow(&never);
        EXPECT_EQ(never.DoModal(), -1);
    }
    EXPECT_EQ(app.MainWindow(), nullptr);
}

TEST(WaitCursorTest, ShowsTheHourglassAndPutsBackThePreviousCursor) {
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    const HCURSOR hourglass = LoadCursorA(nullptr, IDC_WAIT);
    SetCursor(arrow);
    {
        WaitCursor wait;
        wait.Show();
        // If the second Show saved the cursor again, it would save the hourglass, and Hide would
        // then put back the hourglass instead of the arrow.
        wait.Show();
        EXPECT_EQ(GetCursor(), hourglass);
        wait.Hide();
        EXPECT_EQ(GetCursor(), arrow);
        wait.Hide();
        EXPECT_EQ(GetCursor(), arrow) << "a second Hide changes nothing";
        {
            ScopedWaitCursor scoped;
            EXPECT_EQ(GetCursor(), hourglass);
        }
        EXPECT_EQ(GetCursor(), arrow);
        // Left shown on purpose, so that the destructor has to do the hiding.
        wait.Show();
    }
    EXPECT_EQ(GetCursor(), arrow) << "the end of a shown cursor hides it";
}

}  // namespace
}  // namespace lockvane::testing
