// The modal run of a dialog on the real window system: how it ends, what it
// returns, in which order the window goes, and what the next loop sees.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework_harness.h"
#include "test_dialogs.h"
#include "testing/case_names.h"

namespace lockvane::testing {
namespace {

using ::testing::ElementsAre;

// The message queue belongs to the thread, not to one test, so what a test leaves in it would
// reach the next test's loop. TearDown runs before the member app is destroyed, so the application
// object still exists while the queue is drained.
class ModalRunTest : public ::testing::Test {
protected:
    void TearDown() override { DrainQueue(); }

    TestApp app;
};

// Ends a running dialog the way its handlers or its user would.
struct EndingCase {
    const char* name;
    // A plain function pointer, so an entry's lambda can capture nothing and works through the
    // dialog it is given.
    void (*end)(ScriptedDialog& dialog);
    INT_PTR endCode;
};

// The keys and the close command are posted, not sent, so that they pass through the run's own
// message loop. That is where a dialog's Enter and Escape become IDOK and IDCANCEL; a sent key
// would go straight to the edit's window procedure.
const EndingCase kEndings[] = {
    {"EndDialogCode", [](ScriptedDialog& d) { d.EndDialog(42); }, 42},
    {"EnterInEdit",
     [](ScriptedDialog& d) {
         SetFocus(GetDlgItem(d.GetSafeHwnd(), IDC_TEST_EDIT));
         PostMessageA(GetDlgItem(d.GetSafeHwnd(), IDC_TEST_EDIT), WM_KEYDOWN, VK_RETURN, 0);
     },
     IDOK},
    {"Escape",
     [](ScriptedDialog& d) {
         PostMessageA(GetDlgItem(d.GetSafeHwnd(), IDC_TEST_EDIT), WM_KEYDOWN, VK_ESCAPE, 0);
     },
     IDCANCEL},
    {"CloseBox",
     [](ScriptedDialog& d) { PostMessageA(d.GetSafeHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); },
     IDCANCEL},
};

class ModalEndingTest : public ModalRunTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(ModalEndingTest, ReturnsTheEndCodeAndHidesBeforeDestroying) {
    ScriptedDialog dialog(IDD_TEST_MAIN);
    app.SetMainWindow(&dialog);
    dialog.onInit = [&](ScriptedDialog& d) {
        // Posted, so that the dialog gets through its initialisation before it is ended. An end
        // code set within onInit takes another path, which has its own test below.
        PostToDialog(d, [&d] { GetParam().end(d); });
        return TRUE;
    };

    EXPECT_EQ(dialog.DoModal(), GetParam().endCode);

    const std::vector<std::string> hiddenThenDestroyed{"init", "hide", "destroy"};
    std::vector<std::string> order = dialog.events;
    // Only an ending by OK logs an "exchange", between "init" and "hide". With it taken out, one
    // expected order serves every case.
    order.erase(std::remove(order.begin(), order.end(), "exchange"), order.end());
    EXPECT_EQ(order, hiddenThenDestroyed);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(app.MainWindow(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Endings, ModalEndingTest, ::testing::ValuesIn(kEndings),
                         CaseName<EndingCase>);

TEST_F(ModalRunTest, InheritedOkRunsTheDataExchangeAndCancelDoesNot) {
    ScriptedDialog ok(IDD_TEST_MAIN);
    ok.onInit = [](ScriptedDialog& d) {
        // IDOK in the low word and zero, which is BN_CLICKED, in the high word: the same command a
        // press of the button gives.
        PostMessageA(d.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
        return TRUE;
    };
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_THAT(ok.events, ElementsAre("init", "exchange", "hide", "destroy"));

    ScriptedDialog cancel(IDD_TEST_MAIN);
    cancel.onInit = [](ScriptedDialog& d) {
        PostMessageA(d.GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    };
    EXPECT_EQ(cancel.DoModal(), IDCANCEL);
    EXPECT_THAT(cancel.events, ElementsAre("init", "hide", "destroy"));
}

TEST_F(ModalRunTest, MissingTemplateReturnsMinusOneAndShowsNothing) {
    ScriptedDialog dialog(IDD_TEST_MISSING);
    app.SetMainWindow(&dialog);

    EXPECT_EQ(dialog.DoModal(), -1);

    EXPECT_TRUE(dialog.events.empty());
    MSG message;
    // A run ended by a quit message returns -1 as well, so the return value alone would not show
    // that no quit was posted here.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        << "no window, so no quit";
}

TEST_F(ModalRunTest, DestroyingTheMainWindowEndsTheRunThroughTheQuitMessage) {
    ScriptedDialog dialog(IDD_TEST_MAIN);
    app.SetMainWindow(&dialog);
    bool visibleWhenDestroyed = false;
    dialog.onInit = [&](ScriptedDialog& d) {
        PostToDialog(d, [&] {
            // Read before DestroyWindow, since the handle is no longer valid afterwards. Together
            // with the absent "hide" event it shows that the window went while still visible.
            visibleWhenDestroyed = IsWindowVisible(d.GetSafeHwnd()) != FALSE;
            DestroyWindow(d.GetSafeHwnd());
        });
        return TRUE;
    };

    EXPECT_EQ(dialog.DoModal(), -1);

    EXPECT_TRUE(visibleWhenDestroyed);
    EXPECT_THAT(dialog.events, ElementsAre("init", "destroy")) << "the run hid nothing";
    EXPECT_EQ(app.MainWindow(), nullptr);
    MSG message;
    // The run has already taken one quit message to end its loop, so the one found here was posted
    // again. PM_REMOVE also takes it off the queue.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        << "re-posted for the outer loop";
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(ModalRunTest, AQuitMessageEndsTheRunAndIsPostedAgain) {
    ScriptedDialog dialog(IDD_TEST_MAIN);
    dialog.onInit = [](ScriptedDialog& d) {
        // Here the quit arrives while the window still exists, so the run has to hide and destroy
        // it itself, unlike in the test above. The 7 travels in the message's wParam and must
        // still be there in the one posted again.
        PostToDialog(d, [] { PostQuitMessage(7); });
        return TRUE;
    };

    EXPECT_EQ(dialog.DoModal(), -1);

    EXPECT_THAT(dialog.events, ElementsAre("init", "hide", "destroy"));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(ModalRunTest, AnEndCodeSetDuringInitialisationEndsTheRunUnshown) {
    ScriptedDialog dialog(IDD_TEST_BOX);
    bool everShown = false;
    dialog.onInit = [](ScriptedDialog& d) {
        d.EndDialog(IDCANCEL);
        return TRUE;
    };
    dialog.onMessage = [&](ScriptedDialog&, UINT message, WPARAM shown, LPARAM, LRESULT&) {
        // WM_SHOWWINDOW also comes when a window is hidden, with a wParam of zero; only a nonzero
        // one counts as shown.
        if (message == WM_SHOWWINDOW && shown) everShown = true;
        return false;
    };

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(everShown);
}

TEST_F(ModalRunTest, NestedBoxDisablesItsOwnerAndActivatesItAgain) {
    ScriptedDialog main(IDD_TEST_MAIN);
    app.SetMainWindow(&main);
    bool ownerEnabledDuringBox = true;
    HWND boxOwner = nullptr;
    INT_PTR boxResult = 0;
    main.onInit = [&](ScriptedDialog& d) {
        // The box runs from a step posted to the main dialog, so its loop is nested inside the
        // main dialog's, which waits until box.DoModal returns.
        PostToDialog(d, [&] {
            ScriptedDialog box(IDD_TEST_BOX);
            box.onInit = [&](ScriptedDialog& b) {
                PostToDialog(b, [&] {
                    // Sampled while the box is up, because the owner is enabled again by the time
                    // DoModal returns.
                    ownerEnabledDuringBox = IsWindowEnabled(main.GetSafeHwnd()) != FALSE;
                    boxOwner = GetWindow(b.GetSafeHwnd(), GW_OWNER);
                    PostMessageA(b.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
                });
                return TRUE;
            };
            boxResult = box.DoModal();
            EXPECT_TRUE(IsWindowEnabled(main.GetSafeHwnd()));
            // Windows does not activate a disabled window, so the owner has to be enabled before
            // the box is destroyed; otherwise the activation could go to another window.
            EXPECT_EQ(GetActiveWindow(), main.GetSafeHwnd());
            EXPECT_EQ(app.MainWindow(), &main) << "a box's end leaves the main window alone";
            main.EndDialog(IDOK);
        });
        return TRUE;
    };

    EXPECT_EQ(main.DoModal(), IDOK);
    EXPECT_EQ(boxResult, IDCANCEL);
    EXPECT_FALSE(ownerEnabledDuringBox);
    EXPECT_NE(boxOwner, nullptr);
}

TEST_F(ModalRunTest, ABoxDestroyedFromInsideEndsItsRunWithoutQuitting) {
    ScriptedDialog main(IDD_TEST_MAIN);
    app.SetMainWindow(&main);
    INT_PTR boxResult = 0;
    main.onInit = [&](ScriptedDialog& d) {
        PostToDialog(d, [&] {
            ScriptedDialog box(IDD_TEST_BOX);
            box.onInit = [](ScriptedDialog& b) {
                PostToDialog(b, [&b] { DestroyWindow(b.GetSafeHwnd()); });
                return TRUE;
            };
            boxResult = box.DoModal();
            // Had the box's end posted a quit, the outer loop would end with -1 instead of this
            // IDOK.
            main.EndDialog(IDOK);
        });
        return TRUE;
    };

    EXPECT_EQ(main.DoModal(), IDOK) << "the box's destruction posted no quit";
    EXPECT_EQ(boxResult, -1);
}

}  // namespace
}  // namespace lockvane::testing
