// Where the framework puts a dialog left at its creation corner: the real
// window over the real work area (the rule itself is tested natively too).
#include <gtest/gtest.h>

#include "framework_harness.h"
#include "test_dialogs.h"

namespace lockvane::testing {
namespace {

// The work area is the primary monitor's screen without the taskbar.
RECT WorkArea() {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Both positions must match to the pixel, so the framework has to round as the integer division
// here does: a 300 wide window in a 1001 wide area starts (1001 - 300) / 2 = 350 from its left
// edge.
void ExpectCentredOver(const RECT& window, const RECT& area) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    EXPECT_EQ(window.left, area.left + (area.right - area.left - width) / 2);
    EXPECT_EQ(window.top, area.top + (area.bottom - area.top - height) / 2);
}

class DialogCentringTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so messages still queued are dispatched while the
    // application object exists.
    void TearDown() override { DrainQueue(); }

    TestApp app;
};

TEST_F(DialogCentringTest, AWindowLeftAtItsCreationCornerIsCentredInTheWorkArea) {
    ScriptedDialog dialog(IDD_TEST_MAIN);
    RECT shownAt{};
    dialog.onInit = [&](ScriptedDialog& d) {
        // The position is read from posted work, because during the initialisation handler the
        // window has not yet reached its final place.
        PostToDialog(d, [&] {
            shownAt = WindowRect(d.GetSafeHwnd());
            d.EndDialog(IDOK);
        });
        return TRUE;
    };
    dialog.DoModal();
    ExpectCentredOver(shownAt, WorkArea());
}

TEST_F(DialogCentringTest, AWindowMovedByItsInitialisationStaysWhereItWasPut) {
    ScriptedDialog dialog(IDD_TEST_MAIN);
    RECT shownAt{};
    dialog.onInit = [&](ScriptedDialog& d) {
        // SWP_NOSIZE makes the two zeros ignored, so only the corner changes.
        SetWindowPos(d.GetSafeHwnd(), nullptr, 37, 53, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PostToDialog(d, [&] {
            shownAt = WindowRect(d.GetSafeHwnd());
            d.EndDialog(IDOK);
        });
        return TRUE;
    };
    dialog.DoModal();
    EXPECT_EQ(shownAt.left, 37);
    EXPECT_EQ(shownAt.top, 53);
}

// Runs the box over the main window in the given state and reports where
// the box and the main window were.
struct BoxPlacement {
    RECT box{};
    RECT main{};
};

// Two modal loops are nested: the box runs inside work posted to the main dialog, so the main
// dialog ends only after the box has closed and both rectangles are filled in.
BoxPlacement RunBoxOverMain(TestApp& app, int mainShowCommand) {
    ScriptedDialog main(IDD_TEST_MAIN);
    app.SetMainWindow(&main);
    BoxPlacement placement;
    main.onInit = [&](ScriptedDialog& d) {
        // Off the middle of the screen, so that centring over the main window and centring in the
        // work area give different results.
        SetWindowPos(d.GetSafeHwnd(), nullptr, 20, 30, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        PostToDialog(d, [&] {
            // The state must be set before the box is created, since it decides what the box is
            // centred over.
            ShowWindow(d.GetSafeHwnd(), mainShowCommand);
            placement.main = WindowRect(d.GetSafeHwnd());
            ScriptedDialog box(IDD_TEST_BOX);
            box.onInit = [&](ScriptedDialog& b) {
                PostToDialog(b, [&] {
                    placement.box = WindowRect(b.GetSafeHwnd());
                    b.EndDialog(IDOK);
                });
                return TRUE;
            };
            box.DoModal();
            d.EndDialog(IDOK);
        });
        return TRUE;
    };
    main.DoModal();
    return placement;
}

TEST_F(DialogCentringTest, ABoxWithAnOwnerIsCentredOverIt) {
    const BoxPlacement placement = RunBoxOverMain(app, SW_SHOWNORMAL);
    ExpectCentredOver(placement.box, placement.main);
}

TEST_F(DialogCentringTest, ABoxOverAMinimizedOwnerIsCentredInTheWorkArea) {
    const BoxPlacement placement = RunBoxOverMain(app, SW_MINIMIZE);
    ExpectCentredOver(placement.box, WorkArea());
}

}  // namespace
}  // namespace lockvane::testing
