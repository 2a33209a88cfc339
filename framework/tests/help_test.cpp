// F1 on the real window system: the help request travels up to a top-level
// window, which sends the Help command to the main window and so to the
// application, which starts the help engine with the focused dialog's context.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/command_ids.h"
#include "framework_harness.h"
#include "test_dialogs.h"

namespace lockvane::testing {
namespace {

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.SetHelpEngine([this](HWND window, const char* file, UINT command, ULONG_PTR context) {
            calls.push_back(HelpCall{window, file, command, context, AnyModifierHeld()});
            return engineSucceeds ? TRUE : FALSE;
        });
    }
    void TearDown() override { DrainQueue(); }

    // Runs the main dialog; `script` runs once it is shown and focused, and
    // the dialog ends once the help engine has been called `expectedCalls` times.
    void RunMain(size_t expectedCalls, std::function<void(ScriptedDialog&)> script) {
        ScriptedDialog main(IDD_TEST_MAIN);
        app.SetMainWindow(&main);
        main.onInit = [&](ScriptedDialog& d) {
            PostToDialog(d, [&] {
                SetForegroundWindow(d.GetSafeHwnd());
                script(d);
                RunWhen([&] { return calls.size() >= expectedCalls; }, [&d] { d.EndDialog(IDOK); });
            });
            return TRUE;
        };
        main.DoModal();
    }

    static std::string ExpectedHelpFile() {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string file = path;
        return file.substr(0, file.rfind('.')) + ".HLP";
    }

    TestApp app;
    std::vector<HelpCall> calls;
    bool engineSucceeds = true;
};

TEST_F(HelpTest, F1InTheMainWindowStartsHelpWithItsContext) {
    HWND mainWindow = nullptr;
    RunMain(1, [&](ScriptedDialog& d) {
        mainWindow = d.GetSafeHwnd();
        SetFocus(GetDlgItem(d.GetSafeHwnd(), IDC_TEST_EDIT));
        PressKeys({}, VK_F1);
    });

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, mainWindow);
    EXPECT_EQ(calls[0].file, ExpectedHelpFile());
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(calls[0].context, kDialogHelpContextBase + IDD_TEST_MAIN);
}

TEST_F(HelpTest, F1InABoxOverTheMainWindowUsesTheBoxsContext) {
    HWND mainWindow = nullptr;
    RunMain(1, [&](ScriptedDialog& d) {
        mainWindow = d.GetSafeHwnd();
        ScriptedDialog box(IDD_TEST_BOX);
        box.onInit = [&](ScriptedDialog& b) {
            PostToDialog(b, [&] {
                PressKeys({}, VK_F1);
                RunWhen([&] { return !calls.empty(); }, [&b] { b.EndDialog(IDOK); });
            });
            return TRUE;
        };
        box.DoModal();
    });

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, mainWindow) << "help belongs to the main window";
    EXPECT_EQ(calls[0].context, kDialogHelpContextBase + IDD_TEST_BOX);
}

struct ModifierCase {
    const char* name;
    WORD key;
};

const ModifierCase kModifiers[] = {
    {"Shift", VK_SHIFT},
    {"Ctrl", VK_CONTROL},
    {"Alt", VK_MENU},
};

class HelpModifierTest : public HelpTest, public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(HelpModifierTest, F1WithAModifierDoesNothing) {
    RunMain(1, [](ScriptedDialog& d) {
        SetFocus(GetDlgItem(d.GetSafeHwnd(), IDC_TEST_EDIT));
        // The plain F1 behind it proves the keys arrived; input is handled in
        // order, so once it has reached the engine the first has been handled.
        PressKeys({GetParam().key}, VK_F1);
        PressKeys({}, VK_F1);
    });

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].modifierHeld) << "only the plain F1 starts help";
}

INSTANTIATE_TEST_SUITE_P(Modifiers, HelpModifierTest, ::testing::ValuesIn(kModifiers),
                         [](const ::testing::TestParamInfo<ModifierCase>& c) { return std::string(c.param.name); });

TEST_F(HelpTest, AFailingHelpEngineIsReported) {
    engineSucceeds = false;
    MessageBoxSeen seen;
    RunMain(1, [&](ScriptedDialog&) {
        AnswerNextMessageBox(seen);
        PressKeys({}, VK_F1);
    });

    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.text, "Failed to launch help.");
    EXPECT_EQ(seen.caption, "framework_help_test");
    EXPECT_EQ(seen.icon, LoadIconA(nullptr, IDI_EXCLAMATION));
    EXPECT_FALSE(seen.topmost);
}

}  // namespace
}  // namespace lockvane::testing
