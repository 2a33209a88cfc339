// A handler that fails ends alone: the framework's box says why, captioned
// with the application name, and the dialog goes on.
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "framework_harness.h"
#include "test_dialogs.h"
#include "testing/case_names.h"

namespace lockvane::testing {
namespace {

// Must differ from the number the harness uses for posted work, WM_APP + 0x100, which
// ScriptedDialog takes for itself.
constexpr UINT kFailingMessage = WM_APP + 1;

struct FailureCase {
    const char* name;
    void (*fail)();
    const char* text;
    LPCSTR icon;   // the system icon the box shows
    bool topmost;  // system-modal
};

// Covers each way the text is chosen: running out of memory has its own text, icon and
// system-modal box; an exception with text shows that text; an empty text or a thrown value that
// is no standard exception falls back to the general one.
const FailureCase kFailures[] = {
    {"OutOfMemory", [] { throw std::bad_alloc(); }, "Out of memory.", IDI_EXCLAMATION, true},
    {"FailureWithText", [] { throw std::runtime_error("The list is in a bad state."); },
     "The list is in a bad state.", IDI_HAND, false},
    {"FailureWithoutText", [] { throw std::runtime_error(""); }, "Internal application error.",
     IDI_HAND, false},
    {"NotAStandardException", [] { throw 42; }, "Internal application error.", IDI_HAND, false},
};

class GuardedDispatchTest : public ::testing::TestWithParam<FailureCase> {
protected:
    void TearDown() override { DrainQueue(); }

    TestApp app;
};

TEST_P(GuardedDispatchTest, ShowsTheFailureAndKeepsTheDialogOpen) {
    ScriptedDialog dialog(IDD_TEST_MAIN);
    app.SetMainWindow(&dialog);
    MessageBoxSeen seen;
    bool handlerWentOn = false;
    bool openAfterFailure = false;
    dialog.onMessage = [&](ScriptedDialog&, UINT message, WPARAM, LPARAM, LRESULT&) {
        // Other messages are left unhandled, so the dialog otherwise behaves as usual.
        if (message != kFailingMessage) return false;
        GetParam().fail();
        // Reached only if `fail` returned, so the flag staying false shows that the exception left
        // the handler.
        handlerWentOn = true;
        return true;
    };
    dialog.onInit = [&](ScriptedDialog& d) {
        // Scheduled before the failure, because the box then runs its own loop and only work
        // already waiting can answer it.
        AnswerNextMessageBox(seen);
        PostMessageA(d.GetSafeHwnd(), kFailingMessage, 0, 0);
        // Posted behind the failing message: runs once its box is closed.
        PostToDialog(d, [&] {
            openAfterFailure = IsWindowVisible(d.GetSafeHwnd()) != FALSE;
            d.EndDialog(IDOK);
        });
        return TRUE;
    };

    EXPECT_EQ(dialog.DoModal(), IDOK);

    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.text, GetParam().text);
    EXPECT_EQ(seen.caption, "framework_guarded_dispatch_test");
    // System icons are shared, so loading the same one again gives the same handle and the two can
    // be compared.
    EXPECT_EQ(seen.icon, LoadIconA(nullptr, GetParam().icon));
    EXPECT_EQ(seen.topmost, GetParam().topmost);
    EXPECT_FALSE(handlerWentOn);
    EXPECT_TRUE(openAfterFailure);
}

INSTANTIATE_TEST_SUITE_P(Failures, GuardedDispatchTest, ::testing::ValuesIn(kFailures),
                         CaseName<FailureCase>);

TEST(GuardedInitialisationTest, AFailingInitialisationStillShowsTheDialog) {
    TestApp app;
    ScriptedDialog dialog(IDD_TEST_MAIN);
    app.SetMainWindow(&dialog);
    MessageBoxSeen seen;
    bool shown = false;
    // The return type is spelled out because the body only throws: it would be deduced as void,
    // which does not fit a handler that returns BOOL.
    dialog.onInit = [&](ScriptedDialog&) -> BOOL {
        AnswerNextMessageBox(seen);
        throw std::bad_alloc();
    };
    // The first paint comes only once the window is on the screen.
    dialog.onMessage = [&](ScriptedDialog& d, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_PAINT) {
            shown = IsWindowVisible(d.GetSafeHwnd()) != FALSE;
            d.EndDialog(IDCANCEL);
        }
        // Left unhandled so that the default handling validates the window; otherwise the paint
        // message would keep coming.
        return false;
    };

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(seen.text, "Out of memory.");
    // This is the real proof, as the flag is set only from a paint of the visible window.
    EXPECT_TRUE(shown);
    // There is no fixture to do this, so the queue is emptied here, while the application object
    // still exists.
    DrainQueue();
}

}  // namespace
}  // namespace lockvane::testing
