// The main window as the user meets it: created in this process on the
// virtual display, driven with window messages from inside its own modal
// loop, its settings in the test prefix's real registry.
#include "ui/lockvane_dlg.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "text/unicode_text.h"
#include "framework/win_app.h"
#include "ui/res/maker.h"
#include "ui/message_box_prompt.h"
#include "ui/res/resource.h"
#include "ui/secret_text.h"
#include "ui/tests/wine_harness.h"
#include "testing/case_names.h"

namespace lockvane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace lockvane::testing;
using namespace std::string_literals;

constexpr const char kMainCaption[] = "Lockvane";

// The corner is in screen coordinates, the same ones MoveTo takes, so a test can compare the two
// directly.
POINT TopLeft(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return {rect.left, rect.top};
}

// SWP_NOSIZE makes the two zeros for width and height ignored, and SWP_NOZORDER does the same for
// the null window to insert after, so the corner alone changes.
void MoveTo(HWND window, int x, int y) {
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The click is sent, not posted: the call returns only after the button's parent has handled it,
// including any box or dialog that the handler opened. The scripts therefore check the result on
// the very next line, and a watcher that answers such a box has to exist before the click.
void Click(HWND dialog, int controlId) {
    ::SendMessageA(::GetDlgItem(dialog, controlId), BM_CLICK, 0, 0);
}

// A mouse click on a row, as the user selects one.
void ClickRow(HWND dialog, int row) {
    // Going through the mouse messages makes the list box notify its parent of the new selection.
    // LB_SETCURSEL sends no such notification, and several tests below use that difference to
    // leave Remove file in an outdated state.
    HWND list = ::GetDlgItem(dialog, IDC_FILE_LIST);
    RECT item{};
    ::SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    // The row's rectangle is in the list's client coordinates, as the mouse messages expect. A row
    // from (0, 16) to (100, 32) is hit in its middle, at (50, 24).
    LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(list, WM_LBUTTONUP, 0, at);
}

// The message is sent, so the rows can be checked as soon as this returns. By the WM_DROPFILES
// convention the receiving window releases the drop handle, which is why it is not freed here.
void Drop(HWND dialog, const std::vector<std::string>& paths) {
    ::SendMessageA(dialog, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
}

// Sets each field's whole text in one step, without any key messages; PostTyped is the counterpart
// that goes through the keyboard path. The password is set first, so between the two calls the
// fields usually differ, and the state of Run that counts is the one after the second.
void TypePasswords(HWND dialog, const char* password, const char* verify) {
    SetControlText(dialog, IDC_PASSWORD, password);
    SetControlText(dialog, IDC_VERIFY, verify);
}

// A box in the indeterminate third state counts as not checked.
bool IsChecked(HWND dialog, int controlId) {
    return ::IsDlgButtonChecked(dialog, controlId) == BST_CHECKED;
}

// The wording has to match the program's message character for character, because the tests
// compare whole box texts.
std::string InputError(const std::string& path) {
    return "Could not open \"" + path + "\" for input.";
}

// Keeps the order in which the boxes were seen and keeps repeated texts, so a comparison also
// checks how many boxes there were.
std::vector<std::string> Texts(const std::vector<BoxWatcher::Seen>& boxes) {
    std::vector<std::string> texts;
    for (const BoxWatcher::Seen& box : boxes) texts.push_back(box.text);
    return texts;
}

void ExpectStored(const char* name, const std::vector<std::uint8_t>& bytes) {
    std::optional<StoredValue> value = ReadStoredValue(name);
    // Ends only this helper when the value is missing, so that the optional is not read while
    // empty; the calling test goes on and can report its other values too.
    ASSERT_TRUE(value.has_value()) << name;
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_NONE)) << name;
    EXPECT_EQ(value->bytes, bytes) << name;
}

// Lays the numbers out one after another, four bytes each and lowest byte first, as they stand in
// the registry. 300 is 0x12C and gives 2C 01 00 00; -100 gives 9C FF FF FF.
std::vector<std::uint8_t> Int32Bytes(std::initializer_list<std::int32_t> numbers) {
    std::vector<std::uint8_t> bytes;
    for (std::int32_t number : numbers) {
        // Shifting the unsigned form moves the plain bit pattern of a negative number, with no
        // sign involved.
        auto bits = static_cast<std::uint32_t>(number);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
    }
    return bytes;
}

// Position is one value of eight bytes, x before y, while each option is a value of four bytes.
// OverwriteFiles holds the state of the box that asks first, so 1 stands for asking and 0 for
// overwriting without a question.
void ExpectSaved(POINT corner, std::uint32_t askBeforeOverwriting, std::uint32_t deleteSources) {
    ExpectStored("Position", Int32Bytes({corner.x, corner.y}));
    ExpectStored("OverwriteFiles", Int32Bytes({static_cast<std::int32_t>(askBeforeOverwriting)}));
    ExpectStored("DeleteSources", Int32Bytes({static_cast<std::int32_t>(deleteSources)}));
}

// Centring is measured against the work area, which leaves out the taskbar, and not against the
// whole screen.
void ExpectCentredInWorkArea(HWND window) {
    RECT work{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT rect{};
    ::GetWindowRect(window, &rect);
    // One pixel of slack covers integer halving. A window 301 wide in a work area 1024 wide starts
    // at 361 and ends at 662; its middle comes out as 511 against 512.
    EXPECT_NEAR((rect.left + rect.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((rect.top + rect.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

// The shell's arrangement: one application object whose main window is the
// dialog under test, so that the About box and message boxes find their owner.
class MainWindowTest : public SettingsKeyTest {
protected:
    void SetUp() override {
        SettingsKeyTest::SetUp();
        // Has to happen before Run, because the boxes opened from the dialog look for their owner
        // through the application object.
        app_.SetMainWindow(&dialog_);
    }

    // Returns the dialog's end code once its modal loop is over. The script runs inside that loop,
    // so it must see to it that the window ends, in most tests by posting Escape as its last step.
    INT_PTR Run(Script script) { return RunScripted(dialog_, kMainCaption, std::move(script)); }

    CWinApp app_;
    CLockvaneDlg dialog_;
};

TEST_F(MainWindowTest, FirstStartIsCentredWithAddFilesFocusedAndNothingToRunOrRemove) {
    // Filled in by the script, because the window no longer exists when the saved position is
    // compared after the run.
    POINT shownAt{};
    INT_PTR code = Run([&](HWND dialog) {
        ExpectCentredInWorkArea(dialog);
        EXPECT_FALSE(IsControlEnabled(dialog, IDC_RUN));
        EXPECT_FALSE(IsControlEnabled(dialog, IDC_REMOVE_FILE));
        EXPECT_TRUE(IsControlEnabled(dialog, IDC_ADD_FILES));
        // GetFocus reports the focus of the calling thread only; it works here because the script
        // runs on the window's own thread.
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog, IDC_ADD_FILES));
        EXPECT_TRUE(IsChecked(dialog, IDC_ASK_OVERWRITE));
        EXPECT_FALSE(IsChecked(dialog, IDC_DELETE_SOURCES));
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        // Nothing is written before the window ends.
        EXPECT_FALSE(ReadStoredValue("Position").has_value());
        shownAt = TopLeft(dialog);
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(code, IDCANCEL);
    // Cancelling saves as well: the corner is the one the window was centred to, and the options
    // are the defaults, asking on and deleting off.
    ExpectSaved(shownAt, 1, 0);
}

TEST_F(MainWindowTest, SystemMenuEndsWithTheAboutItemAndTheWindowCarriesItsIcon) {
    Run([](HWND dialog) {
        // With FALSE this gives the window's own copy of the system menu, the one the dialog added
        // its item to, and does not reset it.
        HMENU menu = ::GetSystemMenu(dialog, FALSE);
        ASSERT_NE(menu, nullptr);
        int count = ::GetMenuItemCount(menu);
        // Guards the position count - 2 below. For an item that does not exist GetMenuState
        // returns all bits set, which would pass for a separator.
        ASSERT_GE(count, 2);
        EXPECT_NE(::GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR,
                  0u);
        EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
        char text[64] = {};
        ::GetMenuStringA(menu, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "&About Lockvane...");

        LRESULT big = ::SendMessageA(dialog, WM_GETICON, ICON_BIG, 0);
        EXPECT_NE(big, 0);
        // One icon handle serves for both sizes and for the minimized window as well.
        EXPECT_EQ(::SendMessageA(dialog, WM_GETICON, ICON_SMALL, 0), big);
        EXPECT_EQ(::SendMessageA(dialog, WM_QUERYDRAGICON, 0, 0), big);
        PostKey(dialog, VK_ESCAPE);
    });
}

// ---------------------------------------------------------------------------
// Ending the window

struct CloseCase {
    // Used for the test's name, so it must be unique within its table and consist of letters,
    // digits and underscores only, as GoogleTest demands. The same holds for the name in the other
    // case structures.
    const char* name;
    // Runs inside the script, so it posts its message and returns; the window ends once the modal
    // loop gets to it.
    void (*close)(HWND dialog);
    // What the dialog's modal run returns for this way of closing.
    INT_PTR endCode;
};

// The focus comes first because the dialog decides by the focused control what Enter means: on a
// push button it presses that button, elsewhere it stands for IDOK.
void EnterIn(HWND dialog, int controlId) {
    FocusControl(dialog, controlId);
    PostKey(dialog, VK_RETURN);
}

const CloseCase kCloseCases[] = {
    {"EnterInPasswordField", [](HWND d) { EnterIn(d, IDC_PASSWORD); }, IDOK},
    {"EnterInVerifyField", [](HWND d) { EnterIn(d, IDC_VERIFY); }, IDOK},
    {"EnterInFileList", [](HWND d) { EnterIn(d, IDC_FILE_LIST); }, IDOK},
    {"EnterOnCheckBox", [](HWND d) { EnterIn(d, IDC_DELETE_SOURCES); }, IDOK},
    {"Escape", [](HWND d) { PostKey(d, VK_ESCAPE); }, IDCANCEL},
    {"CloseBox", [](HWND d) { ::PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    // Destroyed without an end code: the run ends on the quit message.
    {"Exit", [](HWND d) { ::PostMessageA(::GetDlgItem(d, IDC_EXIT), BM_CLICK, 0, 0); }, -1},
};

// The fixture already derives from GoogleTest's Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base. The other parameterised
// window tests are built the same way.
class ClosingTest : public MainWindowTest, public ::testing::WithParamInterface<CloseCase> {};

// Every saved setting is first moved away from its default, so that stale or default values cannot
// pass: the corner goes to (37, 41), asking from 1 to 0 and deleting from 0 to 1.
TEST_P(ClosingTest, EndsTheRunAndSavesPositionAndOptionsAsRegNone) {
    INT_PTR code = Run([](HWND dialog) {
        MoveTo(dialog, 37, 41);
        Click(dialog, IDC_ASK_OVERWRITE);
        Click(dialog, IDC_DELETE_SOURCES);
        TypePasswords(dialog, "secret1", "secret1");
        // A listed file and two equal passwords of seven bytes make Run available, so Enter is
        // tested at a moment when a run could be started. It must end the window all the same.
        Drop(dialog, {"C:\\nowhere\\a.txt"});
        GetParam().close(dialog);
    });
    EXPECT_EQ(code, GetParam().endCode);
    // The object has let go of its window handle, and the next line checks that no window with
    // that caption is left on the thread either.
    EXPECT_EQ(dialog_.GetSafeHwnd(), nullptr);
    EXPECT_EQ(FindThreadDialog(kMainCaption), nullptr);
    ExpectSaved({37, 41}, 0, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingTest, ::testing::ValuesIn(kCloseCases), CaseName<CloseCase>);

// A minimized window has no corner worth restoring, so Position must keep its old value. The
// window is moved to (200, 100) before it is minimized, and the registry still has to say (123,
// 45) afterwards, while the changed asking option is saved as 0.
TEST_F(MainWindowTest, ClosedWhileMinimizedKeepsTheSavedPositionButSavesTheOptions) {
    StorePosition(123, 45);
    Run([](HWND dialog) {
        EXPECT_EQ(TopLeft(dialog).x, 123);
        EXPECT_EQ(TopLeft(dialog).y, 45);
        MoveTo(dialog, 200, 100);
        Click(dialog, IDC_ASK_OVERWRITE);
        ::SendMessageA(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        // The minimize command was sent and not posted, so the window is already an icon when the
        // close command is queued behind it.
        EXPECT_TRUE(::IsIconic(dialog));
        ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    ExpectSaved({123, 45}, 0, 0);
}

TEST_F(MainWindowTest, WhatOneRunSavesTheNextRestores) {
    Run([](HWND dialog) {
        MoveTo(dialog, 210, 150);
        Click(dialog, IDC_ASK_OVERWRITE);
        Click(dialog, IDC_DELETE_SOURCES);
        PostKey(dialog, VK_ESCAPE);
    });
    // A second object, so that whatever it shows can come only from the registry and not from
    // members left over from the first run.
    CLockvaneDlg next;
    app_.SetMainWindow(&next);
    RunScripted(next, kMainCaption, [](HWND dialog) {
        EXPECT_EQ(TopLeft(dialog).x, 210);
        EXPECT_EQ(TopLeft(dialog).y, 150);
        EXPECT_FALSE(IsChecked(dialog, IDC_ASK_OVERWRITE));
        EXPECT_TRUE(IsChecked(dialog, IDC_DELETE_SOURCES));
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        PostKey(dialog, VK_ESCAPE);
    });
    // The local dialog is about to go out of scope, and the application object must not keep
    // pointing at it.
    app_.SetMainWindow(&dialog_);
    // The second run saved on its way out too, so this also checks that restoring and saving again
    // leaves the values unchanged.
    ExpectSaved({210, 150}, 0, 1);
}

// ---------------------------------------------------------------------------
// Restoring the saved corner

struct PlacementCase {
    const char* name;
    // Stored with y as two consecutive 32-bit numbers, eight bytes in all.
    std::int32_t x;
    std::int32_t y;
    DWORD type;
    // How many of those eight bytes are written; 4 stores x alone, which is not a whole position.
    DWORD length;
    // Where the window ends, from the screen and window sizes; null: centred.
    POINT (*expected)(SIZE screen, SIZE window);
};

// The first three rows give corners that are used, pushed inside the screen where needed. A corner
// that ends up at (0, 0), whether stored so or pushed there from (-100, -50), counts as no
// position at all, and the window is centred as on a first start. A value of another type or
// length is treated the same way.
const PlacementCase kPlacementCases[] = {
    {"FarCornerEndsFlushWithRightAndBottom", 5000, 5000, REG_NONE, 8,
     [](SIZE s, SIZE w) {
         // On a screen of 1024 by 768, a window of 400 by 300 saved at (5000, 5000) ends at (624,
         // 468), with its right and bottom edges on the screen's.
         return POINT{s.cx - w.cx, s.cy - w.cy};
     }},
    {"LeftOfTheScreenIsPushedIn", -100, 20, REG_NONE, 8,
     [](SIZE, SIZE) {
         // Each axis is corrected by itself: x is raised to 0 and y keeps its stored 20.
         return POINT{0, 20};
     }},
    {"InsideStaysPut", 300, 200, REG_NONE, 8,
     [](SIZE, SIZE) {
         return POINT{300, 200};
     }},
    {"PushedBackToTheCreationCornerIsCentred", -100, -50, REG_NONE, 8, nullptr},
    {"SavedOriginIsCentred", 0, 0, REG_NONE, 8, nullptr},
    {"BinaryTypeIsIgnored", 300, 200, REG_BINARY, 8, nullptr},
    {"FourBytesAreIgnored", 300, 200, REG_NONE, 4, nullptr},
};

class PlacementTest : public MainWindowTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, SavedCornerIsRestoredInsideTheScreen) {
    const PlacementCase& c = GetParam();
    const std::int32_t corner[2] = {c.x, c.y};
    // The value has to be stored before Run, since the dialog reads it while it is being set up.
    StoreValue("Position", c.type, corner, c.length);
    Run([&c](HWND dialog) {
        RECT rect{};
        ::GetWindowRect(dialog, &rect);
        if (c.expected == nullptr) {
            ExpectCentredInWorkArea(dialog);
        } else {
            SIZE screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
            // The expected corner depends on the real window size, which is known only now that
            // the window exists; hence a function in the table and not a fixed point.
            POINT want = c.expected(screen, {rect.right - rect.left, rect.bottom - rect.top});
            EXPECT_EQ(rect.left, want.x);
            EXPECT_EQ(rect.top, want.y);
        }
        PostKey(dialog, VK_ESCAPE);
    });
}

INSTANTIATE_TEST_SUITE_P(Corners, PlacementTest, ::testing::ValuesIn(kPlacementCases),
                         CaseName<PlacementCase>);

struct OptionsCase {
    const char* name;
    DWORD overwriteType;
    // The state of the asking box, despite the value's name: 0 stores it as unchecked.
    std::uint32_t overwrite;
    DWORD deleteType;
    std::uint32_t deleteSources;
    bool askChecked;
    bool deleteChecked;
};

// Both rows store 0 and 1, the opposites of the defaults. Read as REG_NONE they turn the boxes to
// unchecked and checked; as REG_DWORD they are passed over and the defaults, checked and
// unchecked, remain. Equal numbers in both rows leave the type as the only difference.
const OptionsCase kOptionsCases[] = {
    {"StoredStatesAreApplied", REG_NONE, 0, REG_NONE, 1, false, true},
    {"DwordTypeIsIgnored", REG_DWORD, 0, REG_DWORD, 1, true, false},
};

class StoredOptionsTest : public MainWindowTest,
                          public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(StoredOptionsTest, CheckBoxesTakeTheStoredStates) {
    const OptionsCase& c = GetParam();
    // Stored before the window is created, four bytes each, the same size as the dialog itself
    // saves.
    StoreValue("OverwriteFiles", c.overwriteType, &c.overwrite, sizeof c.overwrite);
    StoreValue("DeleteSources", c.deleteType, &c.deleteSources, sizeof c.deleteSources);
    Run([&c](HWND dialog) {
        EXPECT_EQ(IsChecked(dialog, IDC_ASK_OVERWRITE), c.askChecked);
        EXPECT_EQ(IsChecked(dialog, IDC_DELETE_SOURCES), c.deleteChecked);
        PostKey(dialog, VK_ESCAPE);
    });
}

INSTANTIATE_TEST_SUITE_P(Values, StoredOptionsTest, ::testing::ValuesIn(kOptionsCases),
                         CaseName<OptionsCase>);

// ---------------------------------------------------------------------------
// The buttons and the list

struct ButtonsCase {
    const char* name;
    // How many made-up paths are dropped; they need not exist, because nothing is run.
    int files;
    const char* password;
    const char* verify;
    bool runEnabled;
};

// Run needs a file in the list, equal texts and at least six bytes. Each refused row breaks one of
// these rules while the others hold. In VerifyLonger the password is a prefix of the second text,
// so a comparison that stops at the shorter length would wrongly agree.
const ButtonsCase kButtonsCases[] = {
    {"FiveBytesAreNotEnough", 1, "abcde", "abcde", false},
    {"SixBytesAreEnough", 1, "abcdef", "abcdef", true},
    {"CaseDiffers", 1, "abcdef", "abcDef", false},
    {"VerifyLonger", 2, "abcdef", "abcdefg", false},
    {"EmptyList", 0, "abcdef", "abcdef", false},
    {"BothEmpty", 1, "", "", false},
};

class ButtonsTest : public MainWindowTest, public ::testing::WithParamInterface<ButtonsCase> {};

TEST_P(ButtonsTest, RunFollowsTheFieldsAsTheyAreTyped) {
    const ButtonsCase& c = GetParam();
    Run([&c](HWND dialog) {
        std::vector<std::string> paths;
        for (int i = 0; i < c.files; ++i) paths.push_back("C:\\docs\\file" + std::to_string(i));
        // With no files the drop is left out altogether, so the EmptyList row sees a list that was
        // never touched.
        if (!paths.empty()) Drop(dialog, paths);
        TypePasswords(dialog, c.password, c.verify);
        EXPECT_EQ(IsControlEnabled(dialog, IDC_RUN), c.runEnabled);
        // Dropping files selects no row, so there is nothing to remove even when the list is
        // filled.
        EXPECT_FALSE(IsControlEnabled(dialog, IDC_REMOVE_FILE));
        PostKey(dialog, VK_ESCAPE);
    });
}

INSTANTIATE_TEST_SUITE_P(Fields, ButtonsTest, ::testing::ValuesIn(kButtonsCases),
                         CaseName<ButtonsCase>);

TEST_F(MainWindowTest, DroppedItemsAreAppendedInTheShellsOrderAndUpdateTheButtonsAtOnce) {
    Run([](HWND dialog) {
        // The passwords go in first, so the drop alone has to make Run available; no later edit in
        // a field could do it instead.
        TypePasswords(dialog, "secret1", "secret1");
        EXPECT_FALSE(IsControlEnabled(dialog, IDC_RUN));
        // A row shows what follows the last backslash. "C:\\" therefore gives an empty row, and
        // "a/b.txt" stays whole because a forward slash does not separate here. The repeated path
        // gives a second row and is not merged with the first.
        Drop(dialog, {"C:\\docs\\b.txt", "C:\\docs\\photos", "C:\\", "C:\\docs\\b.txt", "a/b.txt"});
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST),
                    ElementsAre("b.txt", "photos", "", "b.txt", "a/b.txt"));
        EXPECT_TRUE(IsControlEnabled(dialog, IDC_RUN));
        Drop(dialog, {"C:\\docs\\c.txt"});
        EXPECT_EQ(ListRows(dialog, IDC_FILE_LIST).back(), "c.txt");
        PostKey(dialog, VK_ESCAPE);
    });
}

SCROLLINFO VerticalScroll(HWND dialog) {
    SCROLLINFO info{};
    // GetScrollInfo fails unless the structure's size is filled in. After a failure the zeros
    // remain, and the caller's check of the range then fails instead of reading chance values.
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    ::GetScrollInfo(::GetDlgItem(dialog, IDC_FILE_LIST), SB_VERT, &info);
    return info;
}

// Many rows come in with one drop and leave with one run's removals, each
// drawn once at its end: the list is still shown and scrolls to its last row.
TEST_F(MainWindowTest, ManyRowsAtOnceLeaveTheListShownAndScrollingOverAllOfThem) {
    constexpr int kRows = 40;
    TempFolder folder;
    std::vector<std::string> paths;
    std::vector<std::string> names;
    for (int i = 0; i < kRows; ++i) {
        names.push_back("f" + std::to_string(i));
        // Each file holds its own name. The files must really exist this time, because the run
        // below has to succeed for every one of them.
        paths.push_back(WriteText(folder.Path(names.back()), names.back()));
    }
    Run([&](HWND dialog) {
        HWND list = ::GetDlgItem(dialog, IDC_FILE_LIST);
        TypePasswords(dialog, "secret1", "secret1");
        Drop(dialog, paths);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAreArray(names));
        // Switching redrawing off with WM_SETREDRAW also takes the visible style from a window. If
        // the list were left in that state after the bulk insert, this check would show it.
        EXPECT_TRUE(::IsWindowVisible(list));
        const SCROLLINFO scroll = VerticalScroll(dialog);
        // The range counts from 0, so 40 rows end at 39. A page smaller than 40 on the next line
        // means that not all rows fit and the list really has to scroll.
        EXPECT_EQ(scroll.nMax, kRows - 1);
        EXPECT_LT(static_cast<int>(scroll.nPage), kRows);
        ::SendMessageA(list, LB_SETTOPINDEX, kRows - 1, 0);
        // A top row above 0 proves that the list moved when asked to show its last row.
        EXPECT_GT(::SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);

        Click(dialog, IDC_RUN);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        EXPECT_TRUE(::IsWindowVisible(list));
        // The list was scrolled down when its rows went, and it must not keep a top row that no
        // longer exists.
        EXPECT_EQ(::SendMessageA(list, LB_GETTOPINDEX, 0, 0), 0);

        // One more drop shows that the emptied list still takes and displays rows.
        Drop(dialog, {paths[0] + ".lkv"});
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAre(names[0] + ".lkv"));
        PostKey(dialog, VK_ESCAPE);
    });
    for (const std::string& path : paths) EXPECT_TRUE(ReadText(path + ".lkv").has_value()) << path;
}

struct RemoveCase {
    const char* name;
    int rows;
    // Index of the row that is clicked before Remove file is pressed, counted from 0.
    int selected;
    std::vector<std::string> rowsLeft;
    // LB_ERR when no row is selected any more.
    int selectionAfter;
    bool removeEnabledAfter;
    bool runEnabledAfter;
};

// The selection keeps its index, limited to the new last row. Removing row 1 of 3 leaves index 1,
// now "c"; removing row 2 of 3 gives 1, since two rows end there. When the only row goes, nothing
// is selected and both buttons are disabled.
const RemoveCase kRemoveCases[] = {
    {"MiddleOfThreeSelectsTheFollowingRow", 3, 1, {"a", "c"}, 1, true, true},
    {"LastOfThreeSelectsTheNewLastRow", 3, 2, {"a", "b"}, 1, true, true},
    {"FirstOfThreeSelectsTheFollowingRow", 3, 0, {"b", "c"}, 0, true, true},
    {"OnlyRowLeavesNothingSelected", 1, 0, {}, LB_ERR, false, false},
};

class RemoveFileTest : public MainWindowTest, public ::testing::WithParamInterface<RemoveCase> {};

// The remaining entries are read back through a run over missing files: each
// reports its full path, in list order, so a row and its entry must still match.
TEST_P(RemoveFileTest, RemovesTheSelectedRowAndItsEntryAndSelectsByTheRule) {
    const RemoveCase& c = GetParam();
    TempFolder folder;
    // Has to be watching before the run starts: an error box is modal, and Click on Run would not
    // return until somebody pressed OK.
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    Run([&](HWND dialog) {
        const char* names[] = {"a", "b", "c"};
        std::vector<std::string> paths;
        // These files are never created, so every entry that is still listed fails to open and
        // names itself in an error box.
        for (int i = 0; i < c.rows; ++i) paths.push_back(folder.Path(names[i]));
        Drop(dialog, paths);
        TypePasswords(dialog, "secret1", "secret1");
        ClickRow(dialog, c.selected);
        EXPECT_EQ(ListSelection(dialog, IDC_FILE_LIST), c.selected);
        EXPECT_TRUE(IsControlEnabled(dialog, IDC_REMOVE_FILE));

        Click(dialog, IDC_REMOVE_FILE);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAreArray(c.rowsLeft));
        EXPECT_EQ(ListSelection(dialog, IDC_FILE_LIST), c.selectionAfter);
        EXPECT_EQ(IsControlEnabled(dialog, IDC_REMOVE_FILE), c.removeEnabledAfter);
        EXPECT_EQ(IsControlEnabled(dialog, IDC_RUN), c.runEnabledAfter);

        // In the case where the list has become empty, Run is disabled and no error box is
        // expected from this click.
        Click(dialog, IDC_RUN);
        PostKey(dialog, VK_ESCAPE);
    });
    // Full paths in the order of the remaining rows. A removal that took the wrong entry would
    // show up as a different path, although the visible rows were right.
    std::vector<std::string> expected;
    for (const std::string& name : c.rowsLeft) expected.push_back(InputError(folder.Path(name)));
    EXPECT_THAT(Texts(errors.Boxes()), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Selections, RemoveFileTest, ::testing::ValuesIn(kRemoveCases),
                         CaseName<RemoveCase>);

TEST_F(MainWindowTest, RemoveFileWithNothingSelectedChangesNothing) {
    Run([](HWND dialog) {
        Drop(dialog, {"C:\\docs\\a", "C:\\docs\\b"});
        ClickRow(dialog, 0);
        // Taken away from the program's side, which notifies nobody: the
        // button still shows the old state, and pressing it must not act.
        ::SendDlgItemMessageA(dialog, IDC_FILE_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ASSERT_TRUE(IsControlEnabled(dialog, IDC_REMOVE_FILE));
        // The handler has to look at the selection itself and do nothing for LB_ERR, since the
        // button's state cannot be relied on here.
        Click(dialog, IDC_REMOVE_FILE);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAre("a", "b"));
        EXPECT_EQ(ListSelection(dialog, IDC_FILE_LIST), LB_ERR);
        EXPECT_TRUE(IsControlEnabled(dialog, IDC_REMOVE_FILE));  // not re-evaluated
        PostKey(dialog, VK_ESCAPE);
    });
}

// ---------------------------------------------------------------------------
// Add files: the system's own file-open dialog, answered like a user would

// Types into the file-name field (which has the focus when the dialog opens)
// and presses Open, or cancels.
std::function<void(HWND)> ChooseInOpenDialog(std::string typed) {
    // The text is captured by value, because the returned function runs later, when the box
    // appears and the argument is long gone.
    return [typed](HWND box) {
        if (typed.empty()) {
            ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        // GetGUIThreadInfo is asked about the thread that owns the box, so the focused field is
        // found whichever thread runs this. GetFocus would answer for the calling thread alone.
        // The structure's size must be set first, or the call fails.
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(box, nullptr), &thread);
        ::SetWindowTextW(thread.hwndFocus, Utf8ToWide(typed).c_str());
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    };
}

constexpr int kLongNames = 20;

std::string LongName(int i) { return "a-rather-long-file-name-" + std::to_string(i) + ".txt"; }

// Twenty existing files whose folder and names need more than MAX_PATH
// characters.
std::string LongSelection() {
    // Quotes and spaces separate the names in the dialog's field. Ten names of 29 and ten of 30
    // characters, with two quotes and a space each, make 10 * 32 + 10 * 33 = 650 characters, well
    // over MAX_PATH even without the folder.
    std::string typed;
    for (int i = 0; i < kLongNames; ++i) typed += "\"" + LongName(i) + "\" ";
    return typed;
}

// The same names in the same order as LongSelection types them, for comparison with the rows.
std::vector<std::string> LongNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kLongNames; ++i) names.push_back(LongName(i));
    return names;
}

struct AddFilesCase {
    const char* name;
    const char* typed;  // empty: Cancel; null: the twenty long names
    // In the order typed, which is also the order expected in the list.
    std::vector<std::string> rows;
};

// TwoFiles names "c.txt" before "a.txt", so a list that sorted its files would fail. Cancel
// expects no rows and leaves Run disabled.
const AddFilesCase kAddFilesCases[] = {
    {"ThreeFilesOfOneFolder", "\"a.txt\" \"b.txt\" \"c.txt\"", {"a.txt", "b.txt", "c.txt"}},
    {"TwoFiles", "\"c.txt\" \"a.txt\"", {"c.txt", "a.txt"}},
    {"OneFile", "b.txt", {"b.txt"}},
    {"Cancel", "", {}},
    // More than the 260 characters a result buffer once had.
    {"SelectionLongerThanAPath", nullptr, LongNames()},
};

class AddFilesTest : public MainWindowTest, public ::testing::WithParamInterface<AddFilesCase> {};

// The entries are checked through a run: each chosen file gets its ".lkv"
// beside it only when its entry is the folder, a backslash and the name.
// Run follows the new list at once: no paint is let through before the check.
TEST_P(AddFilesTest, ChosenFilesAreAppendedAndRunFollowsThemAtOnce) {
    const AddFilesCase& c = GetParam();
    TempFolder folder;
    // All files are created for every case, so the open dialog finds whichever names are typed
    // into it.
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteText(folder.Path(name), name);
    for (int i = 0; i < kLongNames; ++i) WriteText(folder.Path(LongName(i)), "long");
    // The typed names have no folder, so the open dialog must start in the temporary one, and the
    // current directory is what steers it there. It belongs to the whole process, so it is
    // remembered here and put back after the run for the tests that follow.
    wchar_t previousFolder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previousFolder);
    ::SetCurrentDirectoryW(NativePath(folder.Root()).c_str());
    BoxWatcher open("Open", ChooseInOpenDialog(c.typed != nullptr ? c.typed : LongSelection()));
    Run([&](HWND dialog) {
        TypePasswords(dialog, "secret1", "secret1");
        Click(dialog, IDC_ADD_FILES);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAreArray(c.rows));
        EXPECT_EQ(IsControlEnabled(dialog, IDC_RUN), !c.rows.empty());
        ::InvalidateRect(dialog, nullptr, TRUE);
        ::UpdateWindow(dialog);
        // Asked a second time after a forced repaint: painting must not change an answer that was
        // already right.
        EXPECT_EQ(IsControlEnabled(dialog, IDC_RUN), !c.rows.empty());
        Click(dialog, IDC_RUN);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        PostKey(dialog, VK_ESCAPE);
    });
    ::SetCurrentDirectoryW(previousFolder);
    // One dialog is enough for every case; the long selection is not fetched by opening it a
    // second time.
    EXPECT_EQ(open.Boxes().size(), 1u);
    for (const std::string& name : c.rows) {
        EXPECT_TRUE(ReadText(folder.Path(name) + ".lkv").has_value()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Choices, AddFilesTest, ::testing::ValuesIn(kAddFilesCases),
                         CaseName<AddFilesCase>);

// What the open dialog shows as Add files sets it up, read from its controls.
struct OpenDialogSeen {
    std::string fileName;
    std::vector<std::string> fileTypes;
    // Starts as shown, the unwanted state, so that a value never filled in cannot pass for a
    // hidden box.
    bool readOnlyBoxShown = true;
};

OpenDialogSeen ReadOpenDialog(HWND box) {
    constexpr int kReadOnlyBox = 0x410;    // chx1
    constexpr int kFileTypeList = 0x470;   // cmb1
    constexpr int kFileNameField = 0x47C;  // cmb13
    OpenDialogSeen seen;
    seen.fileName = ControlText(::GetDlgItem(box, kFileNameField));
    HWND types = ::GetDlgItem(box, kFileTypeList);
    const LRESULT count = ::SendMessageA(types, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const auto index = static_cast<WPARAM>(i);
        // The reported length leaves out the terminating null, for which one more byte is needed.
        // "All files" has nine characters, gets a buffer of ten and is cut back to nine below.
        std::string text(
            static_cast<std::size_t>(::SendMessageA(types, CB_GETLBTEXTLEN, index, 0)) + 1, '\0');
        const LRESULT copied =
            ::SendMessageA(types, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
        // A failed copy returns a negative number and leaves an empty text.
        text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
        seen.fileTypes.push_back(text);
    }
    // IsWindowVisible is also false when there is no such control, so a dialog without the box
    // counts as not showing it.
    seen.readOnlyBoxShown = ::IsWindowVisible(::GetDlgItem(box, kReadOnlyBox)) != FALSE;
    return seen;
}

TEST_F(MainWindowTest, AddFilesOpensTheDialogOnAllFilesWithTheWildcardAsItsName) {
    // Guards the result, which the watcher's callback writes and the test reads after the run.
    std::mutex mutex;
    std::optional<OpenDialogSeen> seen;
    BoxWatcher open("Open", [&](HWND box) {
        // The controls are read before the lock is taken, so it is not held while messages go to
        // the dialog.
        OpenDialogSeen read = ReadOpenDialog(box);
        {
            std::lock_guard<std::mutex> lock(mutex);
            seen = std::move(read);
        }
        ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    });
    HWND main = nullptr;
    Run([&](HWND dialog) {
        main = dialog;
        Click(dialog, IDC_ADD_FILES);
        PostKey(dialog, VK_ESCAPE);
    });
    // Besides its contents, the dialog must be a proper modal one: opened once, owned by the main
    // window, and with that window disabled while it was up.
    std::vector<BoxWatcher::Seen> boxes = open.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, main);
    EXPECT_FALSE(boxes[0].ownerEnabled);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->fileName, "*.*");
    EXPECT_THAT(seen->fileTypes, ElementsAre("All files"));
    EXPECT_FALSE(seen->readOnlyBoxShown);
}

// ---------------------------------------------------------------------------
// Run

TEST_F(MainWindowTest, RunReportsEachFailureInABoxOwnedByTheDisabledWindow) {
    TempFolder folder;
    const std::string missing = folder.Path("missing.txt");
    const std::string plain = WriteText(folder.Path("plain.txt"), "the quick brown fox");
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    HWND main = nullptr;
    Run([&](HWND dialog) {
        main = dialog;
        // The good file stands between two entries for the same missing one, so the run has to
        // carry on after a failure and treat each entry separately, repeated or not.
        Drop(dialog, {missing, plain, missing});
        TypePasswords(dialog, "secret1", "secret1");
        Click(dialog, IDC_RUN);
        // Only the processed entry leaves the list. The two failed ones stay, and that keeps Run
        // available for another try.
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAre("missing.txt", "missing.txt"));
        EXPECT_TRUE(IsControlEnabled(dialog, IDC_RUN));
        PostKey(dialog, VK_ESCAPE);
    });
    std::vector<BoxWatcher::Seen> boxes = errors.Boxes();
    EXPECT_THAT(Texts(boxes), ElementsAre(InputError(missing), InputError(missing)));
    for (const BoxWatcher::Seen& box : boxes) {
        EXPECT_EQ(box.owner, main);
        EXPECT_FALSE(box.ownerEnabled);
    }
    std::optional<std::string> encrypted = ReadText(plain + ".lkv");
    ASSERT_TRUE(encrypted.has_value());
    // Encrypting keeps the length, 19 bytes here, so nothing is added to the output; the next line
    // makes sure that the bytes did change.
    EXPECT_EQ(encrypted->size(), std::string("the quick brown fox").size());
    EXPECT_NE(*encrypted, "the quick brown fox");
}

TEST_F(MainWindowTest, RunTurnsAnEncryptedFileBackWithTheSamePassword) {
    TempFolder folder;
    // The s suffix takes the length from the literal itself, so the text goes on past the embedded
    // zero instead of ending there.
    const std::string original = "Lockvane round trip\r\n\0 with a zero"s;
    const std::string plain = WriteText(folder.Path("notes.txt"), original);
    Run([&](HWND dialog) {
        // Deleting is on for both passes, so at every stage only one of the two files may exist:
        // first the plain one, then the ".lkv", then the plain one again.
        Click(dialog, IDC_DELETE_SOURCES);
        TypePasswords(dialog, "secret1", "secret1");
        Drop(dialog, {plain});
        // Run gets the focus on purpose, because emptying the list disables it and the dialog then
        // has to move the focus somewhere useful.
        FocusControl(dialog, IDC_RUN);
        Click(dialog, IDC_RUN);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        EXPECT_FALSE(IsControlEnabled(dialog, IDC_RUN));
        // The keyboard is not left on a disabled button.
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog, IDC_EXIT));
        EXPECT_FALSE(ReadText(plain).has_value());

        // A name that ends in ".lkv" makes the run go the other way and write to the name without
        // that ending.
        Drop(dialog, {plain + ".lkv"});
        Click(dialog, IDC_RUN);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(ReadText(plain), original);
    EXPECT_FALSE(ReadText(plain + ".lkv").has_value());
}

// The box's close box, as the title bar's button and Alt+F4 send it.
void CloseBox(HWND box) { ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); }

struct OverwriteCase {
    const char* name;
    std::function<void(HWND)> answer;
    // Whether the old output gives way to the new one; the entry leaves the list in just that
    // case.
    bool replaced;
};

const OverwriteCase kOverwriteCases[] = {
    {"NoKeepsTheFileAndTheEntry", BoxWatcher::Press(IDNO), false},
    {"YesReplacesIt", BoxWatcher::Press(IDYES), true},
    {"CloseBoxKeepsIt", CloseBox, false},
    {"CancelKeepsIt", BoxWatcher::Press(IDCANCEL), false},
};

class OverwriteTest : public MainWindowTest, public ::testing::WithParamInterface<OverwriteCase> {};

// Asking is on by default, so the option needs no click. The output already exists with the
// contents "old", and any answer but Yes must leave both that file and the entry in the list
// alone.
TEST_P(OverwriteTest, AnExistingOutputIsReplacedOnlyAfterYes) {
    const OverwriteCase& c = GetParam();
    TempFolder folder;
    const std::string plain = WriteText(folder.Path("report.txt"), "fresh contents");
    WriteText(folder.Path("report.txt.lkv"), "old");
    BoxWatcher questions("Warning", c.answer);
    Run([&](HWND dialog) {
        TypePasswords(dialog, "secret1", "secret1");
        Drop(dialog, {plain});
        Click(dialog, IDC_RUN);
        EXPECT_EQ(ListRows(dialog, IDC_FILE_LIST).size(), c.replaced ? 0u : 1u);
        PostKey(dialog, VK_ESCAPE);
    });
    // The question is put once and names the output in full, not the file that was dropped.
    EXPECT_THAT(Texts(questions.Boxes()), ElementsAre("Overwrite file \"" + plain + ".lkv\"?"));
    std::optional<std::string> output = ReadText(plain + ".lkv");
    ASSERT_TRUE(output.has_value());
    // Anything other than "old" means replaced. What the new bytes are is left to other tests.
    EXPECT_EQ(*output == "old", !c.replaced);
}

INSTANTIATE_TEST_SUITE_P(Answers, OverwriteTest, ::testing::ValuesIn(kOverwriteCases),
                         CaseName<OverwriteCase>);

// A run that its entry checks end at once leaves the buttons as they were: a
// Remove file left enabled by a selection taken away unnoticed stays enabled.
// A run carried out re-evaluates them at its end.
struct EntryCheckCase {
    const char* name;
    const char* verify;
    // Whether the run gets past its checks on the two texts and reaches the files.
    bool carriedOut;
};

const EntryCheckCase kEntryCheckCases[] = {
    {"DifferingTextsEndItAtOnce", "secret2", false},
    {"SameTextsRunIt", "secret1", true},
};

class EntryCheckTest : public MainWindowTest,
                       public ::testing::WithParamInterface<EntryCheckCase> {};

// The leftover state of Remove file serves as the probe. The selection is taken away silently, so
// the button stays enabled until something evaluates it again, and its state after the run tells
// whether that happened.
TEST_P(EntryCheckTest, OnlyARunCarriedOutUpdatesTheButtons) {
    const EntryCheckCase& c = GetParam();
    TempFolder folder;
    const std::string missing = folder.Path("missing.txt");
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    Run([&](HWND dialog) {
        Drop(dialog, {missing});
        TypePasswords(dialog, "secret1", c.verify);
        ClickRow(dialog, 0);
        ::SendDlgItemMessageA(dialog, IDC_FILE_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ASSERT_TRUE(IsControlEnabled(dialog, IDC_REMOVE_FILE));
        // What a click on Run sends, whatever state the button shows.
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_RUN, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_RUN)));
        // The row stays in both cases, either because no run took place or because the missing
        // file failed, so the row alone could not tell them apart.
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAre("missing.txt"));
        EXPECT_EQ(IsControlEnabled(dialog, IDC_REMOVE_FILE), !c.carriedOut);
        PostKey(dialog, VK_ESCAPE);
    });
    // The error box for the missing file is the second sign that the run was really carried out.
    EXPECT_EQ(errors.Boxes().size(), c.carriedOut ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Runs, EntryCheckTest, ::testing::ValuesIn(kEntryCheckCases),
                         CaseName<EntryCheckCase>);

// ---------------------------------------------------------------------------
// Other programs reaching the window during a run

// What another program posts to the main window while the run's overwrite
// question is open; the question's own loop delivers it.
struct InterferenceCase {
    const char* name;
    void (*post)(HWND main, const std::string& droppedPath);
    std::optional<INT_PTR> endCode;  // the window ends after the run; none: it stays
};

// Has the form of the message a button sends to its parent when clicked, with the id and
// BN_CLICKED packed together and the button's handle beside them. It goes to the main window
// directly, so it arrives even while that window is disabled.
void PostClick(HWND main, int controlId) {
    ::PostMessageA(main, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(main, controlId)));
}

// The first four messages would change the list or start something, and must have no effect at
// all. The last five ask the window to end; that wish is kept until the run is over and then gives
// the same end code as it would outside a run.
const InterferenceCase kInterferenceCases[] = {
    {"RemoveFile", [](HWND m, const std::string&) { PostClick(m, IDC_REMOVE_FILE); }, std::nullopt},
    {"Run", [](HWND m, const std::string&) { PostClick(m, IDC_RUN); }, std::nullopt},
    {"AddFiles", [](HWND m, const std::string&) { PostClick(m, IDC_ADD_FILES); }, std::nullopt},
    {"Drop",
     [](HWND m, const std::string& path) {
         ::PostMessageA(m, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({path})), 0);
     },
     std::nullopt},
    {"Exit", [](HWND m, const std::string&) { PostClick(m, IDC_EXIT); }, -1},
    {"Enter", [](HWND m, const std::string&) { ::PostMessageA(m, WM_COMMAND, IDOK, 0); }, IDOK},
    {"Escape", [](HWND m, const std::string&) { ::PostMessageA(m, WM_COMMAND, IDCANCEL, 0); },
     IDCANCEL},
    {"CloseBox", [](HWND m, const std::string&) { ::PostMessageA(m, WM_CLOSE, 0, 0); }, IDCANCEL},
    {"SystemMenuClose",
     [](HWND m, const std::string&) { ::PostMessageA(m, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
};

class InterferenceTest : public MainWindowTest,
                         public ::testing::WithParamInterface<InterferenceCase> {};

// A window that has to end by itself and does not would hold the test
// forever; this ends it with a failure instead.
void CALLBACK EndAWindowThatStayed(HWND, UINT, UINT_PTR timerId, DWORD) {
    ::KillTimer(nullptr, timerId);
    ADD_FAILURE() << "the window did not end after the run";
    // A timer callback gets no pointer to the test's data, so the window is looked up by its
    // caption. Cancelling it lets Run return, and the test then reports its failure.
    if (HWND dialog = FindThreadDialog(kMainCaption))
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_P(InterferenceTest, AMessagePostedDuringTheRunChangesNeitherTheListNorTheRun) {
    const InterferenceCase& c = GetParam();
    TempFolder folder;
    const std::string password = "secret1";
    // The two files differ in length and pattern, so outputs that were swapped or mixed up would
    // not match.
    const Bytes first = PatternBytes(3000, 1);
    const Bytes second = PatternBytes(5000, 2);
    const std::string a = folder.Path("A.txt");
    const std::string b = folder.Path("B.txt");
    const std::string dropped = folder.Path("C.txt");
    WriteFile(a, first);
    WriteFile(b, second);
    // The file that the Drop case sends really exists, so accepting it would leave an output that
    // the last check finds.
    WriteFile(dropped, PatternBytes(10, 3));
    // The existing output of the first file is what makes the run stop and ask. The second file
    // has none, so there is exactly one question.
    WriteText(a + ".lkv", "old");
    // No open dialog is expected. Should the AddFiles message open one all the same, this cancels
    // it, so that the test fails and does not hang.
    BoxWatcher other("Open", BoxWatcher::Press(IDCANCEL));
    std::atomic<bool> interfered{false};
    BoxWatcher questions("Warning", [&](HWND box) {
        // Posted before the answer, so the question's loop delivers it first.
        if (!interfered.exchange(true)) c.post(::GetWindow(box, GW_OWNER), dropped);
        BoxWatcher::Press(IDYES)(box);
    });
    UINT_PTR endGuard = 0;
    const INT_PTR code = Run([&](HWND dialog) {
        Click(dialog, IDC_DELETE_SOURCES);
        TypePasswords(dialog, password.c_str(), password.c_str());
        Drop(dialog, {a, b});
        // With a row selected, the posted Remove file would have something to act on.
        ClickRow(dialog, 0);
        Click(dialog, IDC_RUN);
        // For messages that end the window the script posts nothing further, because the
        // remembered request alone has to do it. The timer steps in after ten seconds if it does
        // not.
        if (c.endCode) {
            endGuard = ::SetTimer(nullptr, 0, 10000, EndAWindowThatStayed);
            return;
        }
        // The messages were delivered while the question was open; the window must have outlived
        // them up to the end of the run.
        EXPECT_TRUE(::IsWindow(dialog));
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        PostKey(dialog, VK_ESCAPE);
    });
    // The callback stops the timer itself when it fires; in the normal case the window ended
    // earlier and the timer is still waiting.
    if (endGuard != 0) ::KillTimer(nullptr, endGuard);
    // Where no end code is given, the script's own Escape ends the window, hence IDCANCEL.
    EXPECT_EQ(code, c.endCode.value_or(IDCANCEL));
    EXPECT_TRUE(interfered);
    EXPECT_EQ(questions.Boxes().size(), 1u);
    EXPECT_THAT(other.Boxes(), IsEmpty());
    EXPECT_FALSE(FileExists(a));
    EXPECT_FALSE(FileExists(b));
    ASSERT_TRUE(FileExists(a + ".lkv"));
    ASSERT_TRUE(FileExists(b + ".lkv"));
    // Both files went through with the password taken at the start, as if nothing had been posted.
    EXPECT_EQ(ReadFile(a + ".lkv"), ExpectedTransform(first, password));
    EXPECT_EQ(ReadFile(b + ".lkv"), ExpectedTransform(second, password));
    EXPECT_TRUE(FileExists(dropped));
    EXPECT_FALSE(FileExists(dropped + ".lkv"));
}

INSTANTIATE_TEST_SUITE_P(Messages, InterferenceTest, ::testing::ValuesIn(kInterferenceCases),
                         CaseName<InterferenceCase>);

// A file of that size whose bytes are all zero and take no room on the disk.
void MakeSparseFile(const std::string& path, LONGLONG size) {
    // CREATE_NEW fails if the file is already there, so an old file is never resized by mistake.
    HANDLE file = ::CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end{};
    end.QuadPart = size;
    // The end of the file is set at the current position, so the position has to move first. The
    // result is kept and checked only after the handle is closed, because a failing ASSERT leaves
    // the function at once.
    const bool sized = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    ::CloseHandle(file);
    ASSERT_TRUE(sized);
}

// Gives -1 for a file that cannot be found, which no real size equals. The size comes in two
// halves: 5 GiB is 1 in the high half and 0x40000000 in the low one.
LONGLONG FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// One line of the helper's result file. Both times are milliseconds since the system started, the
// same clock in every process, so they can be compared with times taken in the test.
struct Answer {
    ULONGLONG sent = 0;
    ULONGLONG back = 0;
    bool answered = false;
};

// The helper program beside this test, asking `window` whether it is alive
// until Stop.
class AnswerProbe {
public:
    AnswerProbe(HWND window, std::string resultPath) : resultPath_(std::move(resultPath)) {
        // The process id keeps the event names apart when several test programs run at the same
        // time.
        const std::wstring suffix = std::to_wstring(::GetCurrentProcessId());
        const std::wstring readyName = L"lockvane-probe-ready-" + suffix;
        const std::wstring stopName = L"lockvane-probe-stop-" + suffix;
        // Both events are created before the helper starts, because it only opens them and gives
        // up if they do not exist. Manual reset keeps them set once they have been signalled.
        ready_ = ::CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
        stop_ = ::CreateEventW(nullptr, TRUE, FALSE, stopName.c_str());
        // CreateProcessW may write into its command line, so it gets a modifiable string. The
        // order of the arguments is the one the helper reads: window as a decimal number, ready
        // event, stop event, result file. The paths are quoted because they may contain spaces.
        std::wstring command =
            L"\"" + ProbeProgram() + L"\" " + std::to_wstring(reinterpret_cast<UINT_PTR>(window)) +
            L" " + readyName + L" " + stopName + L" \"" + Utf8ToWide(resultPath_) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &started)) {
            ::CloseHandle(started.hThread);
            // Stays null when the helper could not be started; WaitUntilAsking then answers false
            // at once.
            process_ = started.hProcess;
        }
    }

    ~AnswerProbe() {
        // After Stop the helper has normally ended already and terminating it changes nothing.
        // When a failed check leaves the script early, this is what keeps the helper from running
        // on.
        if (process_ != nullptr) {
            ::TerminateProcess(process_, 1);
            ::CloseHandle(process_);
        }
        ::CloseHandle(stop_);
        ::CloseHandle(ready_);
    }

    AnswerProbe(const AnswerProbe&) = delete;
    AnswerProbe& operator=(const AnswerProbe&) = delete;

    // Until the helper asks its first question; nothing is sent before that.
    bool WaitUntilAsking() const {
        // A minute is allowed for the helper to start; if it ends early without setting the event,
        // the wait simply runs out.
        return process_ != nullptr && ::WaitForSingleObject(ready_, 60000) == WAIT_OBJECT_0;
    }

    // Stops the helper, answering it meanwhile, and gives every question it asked.
    std::vector<Answer> Stop() {
        ::SetEvent(stop_);
        for (;;) {
            // The helper may be in the middle of a question, and this thread owns the window that
            // has to answer. A plain wait on the process would leave that question unanswered and
            // spoil the last line of the results, so the wait also wakes for sent messages.
            const DWORD woken =
                ::MsgWaitForMultipleObjects(1, &process_, FALSE, 60000, QS_SENDMESSAGE);
            // The second wait result means that a message came in. The others, the helper's end, a
            // timeout or an error, leave the loop.
            if (woken != WAIT_OBJECT_0 + 1) break;
            // Peeking delivers the waiting sent messages as a side effect. PM_NOREMOVE leaves
            // posted messages in the queue for the dialog's own loop.
            MSG message;
            ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        }
        DWORD status = 1;
        ::GetExitCodeProcess(process_, &status);
        // A helper still running reports a status that is not zero, so a wait that timed out fails
        // here too.
        EXPECT_EQ(status, 0u);
        std::vector<Answer> answers;
        std::ifstream results(resultPath_);
        Answer answer;
        int answered = 0;
        // Stops at the first line that does not yield three numbers, in the normal case at the end
        // of the file.
        while (results >> answer.sent >> answer.back >> answered) {
            answer.answered = answered != 0;
            answers.push_back(answer);
        }
        return answers;
    }

private:
    static std::wstring ProbeProgram() {
        std::wstring path(MAX_PATH, L'\0');
        path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
        return path.substr(0, path.find_last_of(L'\\') + 1) + L"ui_answer_probe.exe";
    }

    std::string resultPath_;
    HANDLE ready_ = nullptr;    // owned
    HANDLE stop_ = nullptr;     // owned
    HANDLE process_ = nullptr;  // owned
};

TEST_F(MainWindowTest, ALongRunAnswersAnotherProgramFromItsStartToItsEnd) {
    // One GiB, 1,073,741,824 bytes, to keep the run going long enough for several questions to
    // fall inside it.
    constexpr LONGLONG kBigFile = 1LL << 30;
    TempFolder folder;
    const std::string big = folder.Path("big.bin");
    MakeSparseFile(big, kBigFile);
    std::vector<Answer> answers;
    ULONGLONG runStart = 0;
    ULONGLONG runEnd = 0;
    Run([&](HWND dialog) {
        TypePasswords(dialog, "secret1", "secret1");
        Drop(dialog, {big});
        // Created only now because it needs the window's handle, and local to the script so that
        // it is gone before the window is.
        AnswerProbe probe(dialog, folder.Path("answers.txt"));
        ASSERT_TRUE(probe.WaitUntilAsking());
        // The run takes place entirely between the two time stamps, since Click does not return
        // before it is finished.
        runStart = ::GetTickCount64();
        Click(dialog, IDC_RUN);
        runEnd = ::GetTickCount64();
        // Stopped before anything else is done, while this thread can still answer the helper's
        // last question.
        answers = probe.Stop();
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(FileSize(big + ".lkv"), kBigFile);
    int askedDuringTheRun = 0;
    for (const Answer& answer : answers) {
        // Questions from before and after the run count as well. The difference is turned into a
        // signed number, so one sent 15 ms before the start shows as -15 and not as a huge value.
        EXPECT_TRUE(answer.answered) << "asked " << static_cast<long long>(answer.sent - runStart)
                                     << " ms after the run began, which lasted "
                                     << static_cast<long long>(runEnd - runStart) << " ms";
        // Counts only questions that were both sent and answered within the run, leaving out those
        // that reach over either end.
        if (answer.sent >= runStart && answer.back <= runEnd) ++askedDuringTheRun;
    }
    // Without this the test would pass on a run so short that nobody asked anything during it.
    EXPECT_GT(askedDuringTheRun, 0) << "the run was over before it was asked anything";
}

// An initialisation that an allocation failure cuts short at its start: the
// framework says so and the window opens without its file list. What the
// user does next must neither crash nor let a row part from its entry.
class ShortInitialisationDlg final : public CLockvaneDlg {
protected:
    // Throws before the base class has done any of its setup, so none of the dialog's own
    // initialisation takes place.
    BOOL OnInitDialog() override { throw std::bad_alloc(); }
};

class ShortInitialisationTest : public SettingsKeyTest {
protected:
    void SetUp() override {
        SettingsKeyTest::SetUp();
        app_.Startup(::GetModuleHandleA(nullptr));
        // Done here and not inherited from MainWindowTest, whose dialog has the ordinary type.
        app_.SetMainWindow(&dialog_);
    }

    CWinApp app_;
    ShortInitialisationDlg dialog_;
};

TEST_F(ShortInitialisationTest, TheOpenWindowTakesNoFilesAndStillCloses) {
    // The message box about the failure carries the application's name as its caption. It appears
    // while the dialog is being opened, so the watcher must be there before the run.
    BoxWatcher outOfMemory(app_.AppName(), BoxWatcher::Press(IDOK));
    TempFolder folder;
    const std::string plain = WriteText(folder.Path("plain.txt"), "contents");
    INT_PTR code = RunScripted(dialog_, kMainCaption, [&](HWND dialog) {
        Drop(dialog, {plain});
        // The dropped file must not show as a row; a row without an entry behind it would mislead
        // the run that is started next.
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        TypePasswords(dialog, "secret1", "secret1");
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_RUN, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_RUN)));
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(code, IDCANCEL);
    EXPECT_THAT(Texts(outOfMemory.Boxes()), ElementsAre("Out of memory."));
    // Even a click message sent straight to the window found nothing to process.
    EXPECT_FALSE(ReadText(plain + ".lkv").has_value());
}

// ---------------------------------------------------------------------------
// System menu, About box, minimized window

struct SysCommandCase {
    const char* name;
    // Passed on unchanged as the command word of WM_SYSCOMMAND.
    WPARAM command;
    bool opensAbout;
};

// The system uses the low four bits of this word for itself, so a handler has to mask them off
// before it compares. 0x001F becomes 0x0010 and opens the box, while 0x0020 stays what it is and
// does not.
const SysCommandCase kSysCommandCases[] = {
    {"AboutItem", IDM_ABOUTBOX, true},
    {"LowBitsAreIgnored", 0x001F, true},
    {"NextCommandIsNotIt", 0x0020, false},
};

class SysCommandTest : public MainWindowTest,
                       public ::testing::WithParamInterface<SysCommandCase> {};

TEST_P(SysCommandTest, AboutBoxOpensOverTheDisabledWindow) {
    const SysCommandCase& c = GetParam();
    BoxWatcher about("About Lockvane", BoxWatcher::Press(IDOK));
    HWND main = nullptr;
    Run([&](HWND dialog) {
        main = dialog;
        ::SendMessageA(dialog, WM_SYSCOMMAND, c.command, 0);
        // The command was sent, so the box has already been closed at this point and the window
        // must be usable again.
        EXPECT_TRUE(::IsWindowEnabled(dialog));
        PostKey(dialog, VK_ESCAPE);
    });
    std::vector<BoxWatcher::Seen> boxes = about.Boxes();
    // The count matters in both directions: one box for the About command and none for its
    // neighbour.
    ASSERT_EQ(boxes.size(), c.opensAbout ? 1u : 0u);
    if (c.opensAbout) {
        EXPECT_EQ(boxes[0].owner, main);
        EXPECT_FALSE(boxes[0].ownerEnabled);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, SysCommandTest, ::testing::ValuesIn(kSysCommandCases),
                         CaseName<SysCommandCase>);

// Once more the outdated Remove file button is the probe: it is left enabled without a selection,
// and it must turn disabled when the restored window paints itself.
TEST_F(MainWindowTest, RestoringFromMinimizedRepaintsAndReevaluatesTheButtons) {
    Run([](HWND dialog) {
        Drop(dialog, {"C:\\docs\\a"});
        ClickRow(dialog, 0);
        ::SendDlgItemMessageA(dialog, IDC_FILE_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ASSERT_TRUE(IsControlEnabled(dialog, IDC_REMOVE_FILE));

        ::SendMessageA(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ASSERT_TRUE(::IsIconic(dialog));
        // Lets the minimized window handle its waiting messages, painting included, before its
        // icon is asked for.
        PumpMessages();
        EXPECT_EQ(::SendMessageA(dialog, WM_QUERYDRAGICON, 0, 0),
                  ::SendMessageA(dialog, WM_GETICON, ICON_BIG, 0));

        ::SendMessageA(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
        ASSERT_FALSE(::IsIconic(dialog));
        ::UpdateWindow(dialog);
        // The restored window was painted at once by the forced update, and the buttons were
        // evaluated along with it.
        EXPECT_FALSE(IsControlEnabled(dialog, IDC_REMOVE_FILE));
        PostKey(dialog, VK_ESCAPE);
    });
}

// ---------------------------------------------------------------------------
// Web...

struct ShellExecuteCall {
    HWND owner = nullptr;
    std::string verb;
    std::string file;
    // Records that a null pointer was passed; an empty string would leave this false.
    bool noParameters = false;
    bool noDirectory = false;
    INT show = 0;
};

// Shared by all tests in this program, so UseShellExecuteResult clears it before each use.
std::vector<ShellExecuteCall> shellExecuteCalls;
UINT_PTR shellExecuteResult = 0;

// Stands in for the shell: it notes each call and returns the prepared result, so no browser is
// ever started.
class FakeShellLauncher final : public ShellLauncher {
public:
    HINSTANCE Execute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                      INT show) override {
        // A null verb or file is stored as an empty text, because a std::string cannot be built
        // from a null pointer.
        shellExecuteCalls.push_back({owner, verb != nullptr ? verb : "",
                                     file != nullptr ? file : "", parameters == nullptr,
                                     directory == nullptr, show});
        // The shell's call returns a plain number dressed as a handle: above 32 means success, up
        // to 32 an error. It is never used as a real handle.
        return reinterpret_cast<HINSTANCE>(shellExecuteResult);
    }
};

FakeShellLauncher fakeShellLauncher;

struct WebCase {
    const char* name;
    UINT_PTR result;
    bool reportsFailure;
};

// 32 and 33 lie on the two sides of that limit, so a comparison that is off by one fails in one of
// the rows.
const WebCase kWebCases[] = {
    {"ThirtyTwoIsAFailure", 32, true},
    {"ZeroIsAFailure", 0, true},
    {"ThirtyThreeIsSuccess", 33, false},
};

class WebButtonTest : public MainWindowTest {
protected:
    // Must come before Run: it empties the record, sets the answer for the next call and puts the
    // fake in place of the real launcher.
    void UseShellExecuteResult(UINT_PTR result) {
        shellExecuteCalls.clear();
        shellExecuteResult = result;
        dialog_.SetShellLauncher(fakeShellLauncher);
    }
};

class WebTest : public WebButtonTest, public ::testing::WithParamInterface<WebCase> {
protected:
    void SetUp() override {
        WebButtonTest::SetUp();
        UseShellExecuteResult(GetParam().result);
    }
};

TEST_P(WebTest, OpensTheHomePageAndReportsABrowserThatDidNotStart) {
    BoxWatcher failures(std::string("Web view: ") + kMakerWebHost, BoxWatcher::Press(IDOK));
    HWND main = nullptr;
    Run([&](HWND dialog) {
        main = dialog;
        Click(dialog, IDC_WEB);
        PostKey(dialog, VK_ESCAPE);
    });
    ASSERT_EQ(shellExecuteCalls.size(), 1u);
    // The size was asserted to be 1 just before, so the index is valid; a button that launched
    // twice would already have failed there.
    const ShellExecuteCall& call = shellExecuteCalls[0];
    EXPECT_EQ(call.owner, main);
    EXPECT_EQ(call.verb, "open");
    EXPECT_EQ(call.file, kMakerHomePage);
    EXPECT_TRUE(call.noParameters);
    EXPECT_TRUE(call.noDirectory);
    EXPECT_EQ(call.show, SW_SHOWNORMAL);

    std::vector<BoxWatcher::Seen> boxes = failures.Boxes();
    // A failed start leads to exactly one message, owned by the disabled main window; a successful
    // one stays silent.
    ASSERT_EQ(boxes.size(), GetParam().reportsFailure ? 1u : 0u);
    if (GetParam().reportsFailure) {
        EXPECT_EQ(boxes[0].text, "An error occurred in opening your web browser");
        EXPECT_EQ(boxes[0].owner, main);
        EXPECT_FALSE(boxes[0].ownerEnabled);
    }
}

// Enter on a push button presses it rather than ending the dialog.
TEST_F(WebButtonTest, EnterOnTheButtonPressesItInsteadOfEndingTheDialog) {
    UseShellExecuteResult(33);
    INT_PTR code = Run([](HWND dialog) {
        FocusControl(dialog, IDC_WEB);
        PostKey(dialog, VK_RETURN);
        // The posted Enter is handled only after this script has returned, so the check goes into
        // a second script that runs later. Had Enter ended the dialog, the end code would be IDOK
        // and not the IDCANCEL that the second script's Escape brings.
        ScheduleScript(kMainCaption, [](HWND stillOpen) {
            EXPECT_EQ(shellExecuteCalls.size(), 1u);
            PostKey(stillOpen, VK_ESCAPE);
        });
    });
    EXPECT_EQ(code, IDCANCEL);
}

INSTANTIATE_TEST_SUITE_P(Results, WebTest, ::testing::ValuesIn(kWebCases), CaseName<WebCase>);

// ---------------------------------------------------------------------------
// Names as the user chose them

// "Ĉafe.txt": a Western code page would make it "Cafe.txt", another file.
const std::string kLookAlike =
    "\xC4\x88"
    "afe.txt";
const std::string kPlainTwin = "Cafe.txt";

// A full path inside a test folder, in UTF-8 as the file list holds it.
std::string In(const TempFolder& folder, const std::string& name) {
    return folder.Root() + "\\" + name;
}

// Computes the expected output independently of the window. The password is given as code page
// bytes, since those and not the typed characters make the key.
std::string Transformed(const std::string& contents, const std::string& password) {
    const Bytes bytes = ExpectedTransform(Bytes(contents.begin(), contents.end()), password);
    return std::string(bytes.begin(), bytes.end());
}

struct NameCase {
    const char* name;
    std::string fileName;  // UTF-8
};

// The order matters to a later test that takes the entry at index 3, the emoji name. Some literals
// are split in two because a \x escape swallows every hexadecimal digit after it, and a following
// "b" would be taken as part of the number.
const NameCase kNameCases[] = {
    {"LookAlike", kLookAlike},
    {"Cyrillic", "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt"},
    {"Cjk", "\xE6\x96\x87\xE6\x9B\xB8\xE3\x82\xBD.txt"},
    {"Emoji", "\xF0\x9F\x98\x80 notes.txt"},
    {"CombiningMark", "e\xCC\x81t\xC3\xA9.txt"},
    // "．．＼x.txt": full-width dots and reverse solidus, a name like any other.
    {"FullWidthTraversal", "\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBCx.txt"},
    {"DivisionSlash",
     "a\xE2\x88\x95"
     "b.txt"},
};

TEST_F(MainWindowTest, DroppedNamesAreShownAsTheShellGaveThem) {
    std::vector<std::string> paths;
    std::vector<std::string> names;
    for (const NameCase& c : kNameCases) {
        paths.push_back("C:\\docs\\" + c.fileName);
        names.push_back(c.fileName);
    }
    // The twin is listed beside its look-alike, so the two rows must come out as different names.
    paths.push_back("C:\\docs\\" + kPlainTwin);
    names.push_back(kPlainTwin);
    // 3 + 150 + 1 + 150 gives 304 characters for the folder alone, more than MAX_PATH, and the row
    // must still show the complete file name.
    const std::string deepFolder = "C:\\" + std::string(150, 'd') + "\\" + std::string(150, 'e');
    paths.push_back(deepFolder + "\\" + kLookAlike);
    names.push_back(kLookAlike);
    Run([&](HWND dialog) {
        Drop(dialog, paths);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAreArray(names));
        // An older shell's ANSI list still arrives.
        ::SendMessageW(dialog, WM_DROPFILES,
                       reinterpret_cast<WPARAM>(MakeAnsiDrop({"C:\\docs\\b.txt"})), 0);
        EXPECT_EQ(ListRows(dialog, IDC_FILE_LIST).back(), "b.txt");
        PostKey(dialog, VK_ESCAPE);
    });
}

// An error names the file as it stands on the disk, not a look-alike.
TEST_F(MainWindowTest, AnErrorBoxNamesTheRealPath) {
    TempFolder folder;
    // Combines the emoji name with the look-alike, so the message has to carry both a character
    // outside the basic plane and one that best-fit conversion would change.
    const std::string missing = In(folder, kNameCases[3].fileName + kLookAlike);
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    Run([&](HWND dialog) {
        Drop(dialog, {missing});
        TypePasswords(dialog, "secret1", "secret1");
        Click(dialog, IDC_RUN);
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_THAT(Texts(errors.Boxes()), ElementsAre(InputError(missing)));
}

// Runs over names outside the code page: these need the file calls to take
// the names in UTF-16 as well.
class UnicodeNameRunTest : public MainWindowTest {};

// Both files exist, so a name that was converted on the way would not fail but quietly hit the
// wrong file. The contents tell which one was processed, and the twin must be neither deleted nor
// given an output.
TEST_F(UnicodeNameRunTest, ALookAlikeDroppedBesideItsPlainTwinIsTheFileProcessed) {
    TempFolder folder;
    const std::string twin = WriteText(In(folder, kPlainTwin), "the plain twin");
    const std::string chosen = WriteText(In(folder, kLookAlike), "the file the user chose");
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    Run([&](HWND dialog) {
        Click(dialog, IDC_DELETE_SOURCES);
        TypePasswords(dialog, "secret1", "secret1");
        Drop(dialog, {chosen});
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAre(kLookAlike));
        Click(dialog, IDC_RUN);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_THAT(Texts(errors.Boxes()), IsEmpty());
    EXPECT_EQ(ReadText(chosen + ".lkv"), Transformed("the file the user chose", "secret1"));
    EXPECT_FALSE(ReadText(chosen).has_value());
    EXPECT_EQ(ReadText(twin), "the plain twin");
    EXPECT_FALSE(ReadText(twin + ".lkv").has_value());
}

class UnicodeNameTableRunTest : public UnicodeNameRunTest,
                                public ::testing::WithParamInterface<NameCase> {};

TEST_P(UnicodeNameTableRunTest, IsProcessedInsideItsFolder) {
    TempFolder folder;
    const std::string chosen = WriteText(In(folder, GetParam().fileName), "contents");
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    Run([&](HWND dialog) {
        TypePasswords(dialog, "secret1", "secret1");
        Drop(dialog, {chosen});
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAre(GetParam().fileName));
        Click(dialog, IDC_RUN);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_THAT(Texts(errors.Boxes()), IsEmpty());
    EXPECT_EQ(ReadText(chosen + ".lkv"), Transformed("contents", "secret1"));
    // Deleting is off by default, so the source has to stay as it was.
    EXPECT_EQ(ReadText(chosen), "contents");
    // If the full-width characters were folded to plain dots and a backslash, the output would
    // land in the parent folder as "x.txt.lkv".
    EXPECT_FALSE(ReadText(folder.Root() + "\\..\\x.txt.lkv").has_value());
}

INSTANTIATE_TEST_SUITE_P(Names, UnicodeNameTableRunTest, ::testing::ValuesIn(kNameCases),
                         CaseName<NameCase>);

TEST_F(UnicodeNameRunTest, TheOverwriteQuestionNamesTheRealPath) {
    TempFolder folder;
    const std::string chosen = WriteText(In(folder, kLookAlike), "fresh contents");
    WriteText(chosen + ".lkv", "old");
    // The twin's output exists too, so a converted name would also lead to a question, only about
    // the wrong file. The text of the box decides.
    WriteText(In(folder, kPlainTwin + ".lkv"), "the twin's output");
    BoxWatcher questions("Warning", BoxWatcher::Press(IDNO));
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    Run([&](HWND dialog) {
        TypePasswords(dialog, "secret1", "secret1");
        Drop(dialog, {chosen});
        Click(dialog, IDC_RUN);
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_THAT(Texts(questions.Boxes()), ElementsAre("Overwrite file \"" + chosen + ".lkv\"?"));
    // Declining is not a failure, so no error box may follow it.
    EXPECT_THAT(Texts(errors.Boxes()), IsEmpty());
    EXPECT_EQ(ReadText(chosen + ".lkv"), "old");
}

// ---------------------------------------------------------------------------
// Add files with many names and names outside the code page

constexpr int kManyFiles = 40;

// 39 numbered names plus the look-alike make 40. It goes in at index 20, between "file-19.txt" and
// "file-20.txt", so names after it would show any slip in the order.
std::vector<std::string> ManyNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kManyFiles - 1; ++i) names.push_back("file-" + std::to_string(i) + ".txt");
    names.insert(names.begin() + 20, kLookAlike);
    return names;
}

// Puts each name in quotes with a space after it, the form in which the open dialog takes several
// files.
std::string Quoted(const std::vector<std::string>& names) {
    std::string typed;
    for (const std::string& name : names) typed += "\"" + name + "\" ";
    return typed;
}

class AddManyFilesTest : public MainWindowTest {
protected:
    // Remembers the folder in SetUp so that TearDown can put it back even when a test stops at a
    // failed check.
    void SetUp() override {
        MainWindowTest::SetUp();
        ::GetCurrentDirectoryW(MAX_PATH, previousFolder_);
    }
    void TearDown() override {
        ::SetCurrentDirectoryW(previousFolder_);
        MainWindowTest::TearDown();
    }
    void OpenIn(const TempFolder& folder) {
        ::SetCurrentDirectoryW(Utf8ToWide(folder.Root()).c_str());
    }

    wchar_t previousFolder_[MAX_PATH] = {};
};

TEST_F(AddManyFilesTest, FortyFilesWithANameOutsideTheCodePageInOneGo) {
    TempFolder folder;
    const std::vector<std::string> names = ManyNames();
    for (const std::string& name : names) WriteText(In(folder, name), name);
    // The twin is present but not chosen, and must not turn up among the rows.
    WriteText(In(folder, kPlainTwin), "the plain twin");
    OpenIn(folder);
    BoxWatcher open("Open", ChooseInOpenDialog(Quoted(names)));
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    Run([&](HWND dialog) {
        Click(dialog, IDC_ADD_FILES);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAreArray(names));
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(open.Boxes().size(), 1u);
    EXPECT_THAT(Texts(errors.Boxes()), IsEmpty());
}

// The entries are the chosen files themselves: a run writes each output
// beside its own file, the look-alike's twin untouched.
TEST_F(UnicodeNameRunTest, FilesChosenInTheOpenDialogAreTheFilesProcessed) {
    TempFolder folder;
    // The look-alike stands in the middle, so the entry after it has to be right as well.
    const std::vector<std::string> names = {"first.txt", kLookAlike, "last.txt"};
    for (const std::string& name : names) WriteText(In(folder, name), name);
    const std::string twin = WriteText(In(folder, kPlainTwin), "the plain twin");
    wchar_t previousFolder[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previousFolder);
    ::SetCurrentDirectoryW(Utf8ToWide(folder.Root()).c_str());
    BoxWatcher open("Open", ChooseInOpenDialog(Quoted(names)));
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    Run([&](HWND dialog) {
        TypePasswords(dialog, "secret1", "secret1");
        Click(dialog, IDC_ADD_FILES);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAreArray(names));
        Click(dialog, IDC_RUN);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), IsEmpty());
        PostKey(dialog, VK_ESCAPE);
    });
    ::SetCurrentDirectoryW(previousFolder);
    EXPECT_THAT(Texts(errors.Boxes()), IsEmpty());
    for (const std::string& name : names) {
        // Each file was filled with its own name, so the expected output differs from file to file
        // and a mix-up would be seen.
        EXPECT_EQ(ReadText(In(folder, name) + ".lkv"), Transformed(name, "secret1")) << name;
    }
    EXPECT_FALSE(ReadText(twin + ".lkv").has_value());
}

// A selection larger than even the large result buffer: the user is told,
// and none of it is appended.
TEST_F(AddManyFilesTest, ASelectionBeyondTheBufferIsRefusedWithAMessage) {
    TempFolder folder;
    // Each name has 194 characters, with quotes and space 197, so the typed text comes to 170 *
    // 197 = 33,490 characters.
    constexpr int kFiles = 170;
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        // Starting at 1000 gives every number four digits. The prefix then has five characters,
        // the filling 185 and the ending four, and all names are of equal length and different.
        std::string name = std::to_string(1000 + i) + "-";
        name += std::string(190 - name.size(), 'n') + ".txt";
        names.push_back(name);
        WriteText(In(folder, name), "x");
    }
    OpenIn(folder);
    BoxWatcher open("Open", ChooseInOpenDialog(Quoted(names)));
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    Run([&](HWND dialog) {
        // One file is listed beforehand, to show that the refused selection leaves existing rows
        // alone and adds none of its own.
        Drop(dialog, {In(folder, names[0])});
        Click(dialog, IDC_ADD_FILES);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAre(names[0]));
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(open.Boxes().size(), 1u);
    EXPECT_THAT(
        Texts(errors.Boxes()),
        ElementsAre(
            "Too many files were chosen at once.\nPlease add them in several smaller selections."));
}

// ---------------------------------------------------------------------------
// Passwords outside the code page

constexpr const char kCodePageRefusal[] =
    "The password has characters that this system's code page cannot hold.\n"
    "Please choose a password without them.";

struct AnsiCase {
    const char* name;
    std::wstring typed;
    std::optional<std::string> bytes;  // none: how many default characters is the system's affair
    // False when at least one character had to be replaced by the default one.
    bool fits;
};

// Each row that does not fit shows "?" where a best-fit conversion might have put a similar
// letter. The lone surrogate's literal is split because the "d" of "def" would otherwise count as
// another digit of the escape.
const AnsiCase kAnsiCases[] = {
    {"Latin1KeepsItsBytes", L"p\u00E4ssw\u00F6rd", "\x70\xE4\x73\x73\x77\xF6\x72\x64", true},
    {"EuroRow", L"\u20ACuro\u2122", "\x80uro\x99", true},
    {"Empty", L"", "", true},
    {"LatinExtendedHasNoLookAlike", L"\u0108afe12", "?afe12", false},
    {"Cyrillic", L"\u043F\u0430\u0440\u043E\u043B\u044C", "??????", false},
    {"Emoji", L"pass\U0001F600rd", std::nullopt, false},
    {"TagCharacterIsRefused", L"abc\U000E0041def", "abc?def", false},
    {"LoneSurrogateIsRefused", L"abc\xD800" L"def", "abc?def", false},
};

class AnsiCodePageTest : public ::testing::TestWithParam<AnsiCase> {};

// The system's own conversion, on a system whose code page is Windows-1252.
TEST_P(AnsiCodePageTest, GivesTheCodePagesBytesWithoutLookAlikes) {
    // The expected bytes hold for code page 1252 only, so on any other system the test is skipped
    // rather than failed.
    if (::GetACP() != 1252) GTEST_SKIP() << "the code page here is " << ::GetACP();
    const AnsiCase& c = GetParam();
    // Not empty at the start, so that an encoder that appended to the buffer, or left it alone for
    // empty input, would be caught.
    std::string bytes = "left over";
    bool usedDefault = false;
    // Copies unit by unit: wchar_t has 16 bits on Windows, and surrogates, paired or alone, pass
    // through unchanged.
    AnsiCodePage().Encode(std::u16string(c.typed.begin(), c.typed.end()), bytes, usedDefault);
    if (c.bytes) {
        EXPECT_EQ(bytes, *c.bytes);
    }
    EXPECT_EQ(!usedDefault, c.fits);
}

INSTANTIATE_TEST_SUITE_P(Passwords, AnsiCodePageTest, ::testing::ValuesIn(kAnsiCases),
                         CaseName<AnsiCase>);

// Types into a field the way the keyboard does: characters posted to the
// control, for the window's own message loop to deliver.
void PostTyped(HWND dialog, int controlId, const std::string& text) {
    HWND field = ::GetDlgItem(dialog, controlId);
    // Posting only queues the characters. The field is still empty when this returns, so checks on
    // it belong in a script scheduled afterwards. The last argument is the repeat count of the
    // key.
    for (wchar_t unit : Utf8ToWide(text)) ::PostMessageW(field, WM_CHAR, unit, 1);
}

struct RefusalCase {
    const char* name;
    // Chooses between setting the field's text in one step and sending it character by character;
    // both ways must end in the same refusal.
    bool typedByKeys;
};

const RefusalCase kRefusalCases[] = {
    {"SetAsText", false},
    {"TypedByKeys", true},
};

class CodePageRefusalTest : public MainWindowTest,
                            public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CodePageRefusalTest, APasswordTheCodePageCannotHoldTouchesNothing) {
    TempFolder folder;
    const std::string plain = WriteText(In(folder, "plain.txt"), "plain contents");
    const std::string password =
        "\xC4\x88"
        "afe12";  // "Ĉafe12"; best fit would make it "Cafe12"
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    // The same checks serve both ways of entry. The function captures by reference and is declared
    // outside Run, so it still exists when the scheduled script calls it.
    auto check = [&](HWND dialog) {
        EXPECT_EQ(ControlText(::GetDlgItem(dialog, IDC_PASSWORD)), password);
        // Run stays available, so that the user learns why it refuses.
        EXPECT_TRUE(IsControlEnabled(dialog, IDC_RUN));
        // Leaves Remove file enabled without a selection, so that its state after the click shows
        // whether the refused run evaluated the buttons.
        ClickRow(dialog, 0);
        ::SendDlgItemMessageW(dialog, IDC_FILE_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ASSERT_TRUE(IsControlEnabled(dialog, IDC_REMOVE_FILE));
        Click(dialog, IDC_RUN);
        EXPECT_THAT(ListRows(dialog, IDC_FILE_LIST), ElementsAre("plain.txt"));
        EXPECT_TRUE(
            IsControlEnabled(dialog, IDC_REMOVE_FILE));  // the buttons were not re-evaluated
        PostKey(dialog, VK_ESCAPE);
    };
    Run([&](HWND dialog) {
        Drop(dialog, {plain});
        if (!GetParam().typedByKeys) {
            TypePasswords(dialog, password.c_str(), password.c_str());
            // The text was set directly and is already in the fields, so the checks can run at
            // once.
            check(dialog);
            return;
        }
        PostTyped(dialog, IDC_PASSWORD, password);
        PostTyped(dialog, IDC_VERIFY, password);
        // Scheduled behind the posted characters, so the fields are complete when the checks
        // begin.
        ScheduleScript(kMainCaption, check);
    });
    // Exactly one message, about the password; no file was tried, so no second one may follow.
    EXPECT_THAT(Texts(errors.Boxes()), ElementsAre(kCodePageRefusal));
    EXPECT_EQ(ReadText(plain), "plain contents");
    EXPECT_FALSE(ReadText(plain + ".lkv").has_value());
    EXPECT_FALSE(ReadText(In(folder, "plain.txt.lkv")).has_value());
}

INSTANTIATE_TEST_SUITE_P(Entries, CodePageRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         CaseName<RefusalCase>);

// Texts that differ end the run silently before the code page is looked at.
TEST_F(MainWindowTest, DifferingPasswordsOutsideTheCodePageEndTheRunSilently) {
    TempFolder folder;
    const std::string plain = WriteText(In(folder, "plain.txt"), "plain contents");
    BoxWatcher errors("Error", BoxWatcher::Press(IDOK));
    Run([&](HWND dialog) {
        Drop(dialog, {plain});
        // In code page 1252 both texts would turn into "?afe12" and look equal. They have to be
        // compared as typed, before any conversion, and found different.
        TypePasswords(dialog,
                      "\xC4\x88"
                      "afe12",
                      "\xC5\x9C"
                      "afe12");  // Ĉafe12, Ŝafe12
        // Run is disabled, so the click message is sent to the window directly to reach the check
        // inside the run.
        EXPECT_FALSE(IsControlEnabled(dialog, IDC_RUN));
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_RUN, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_RUN)));
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_THAT(Texts(errors.Boxes()), IsEmpty());
    EXPECT_FALSE(ReadText(plain + ".lkv").has_value());
}

// A password the code page holds keeps the bytes that files made before
// were encrypted with: typed by keys, "pässwörd" is 70 E4 73 73 77 F6 72 64.
TEST_F(MainWindowTest, ALatin1PasswordTypedByKeysKeepsItsCodePageBytes) {
    if (::GetACP() != 1252) GTEST_SKIP() << "the code page here is " << ::GetACP();
    TempFolder folder;
    const std::string plain = WriteText(In(folder, "notes.txt"), "some notes to keep");
    Run([&](HWND dialog) {
        Drop(dialog, {plain});
        // The field is given UTF-16 characters made from this UTF-8 text; each accented letter
        // arrives as one character, not as two.
        PostTyped(dialog, IDC_PASSWORD, "p\xC3\xA4ssw\xC3\xB6rd");
        PostTyped(dialog, IDC_VERIFY, "p\xC3\xA4ssw\xC3\xB6rd");
        ScheduleScript(kMainCaption, [](HWND typed) {
            EXPECT_TRUE(IsControlEnabled(typed, IDC_RUN));
            Click(typed, IDC_RUN);
            EXPECT_THAT(ListRows(typed, IDC_FILE_LIST), IsEmpty());
            PostKey(typed, VK_ESCAPE);
        });
    });
    // The expected output is built from the eight code page bytes. Had the key been made from the
    // ten UTF-8 bytes, the contents would differ.
    EXPECT_EQ(ReadText(plain + ".lkv"),
              Transformed("some notes to keep", "\x70\xE4\x73\x73\x77\xF6\x72\x64"));
}

// ---------------------------------------------------------------------------
// The question box: only Yes agrees

struct QuestionCase {
    const char* name;
    std::function<void(HWND)> answer;
    // The value AskYesNo returns: true means that the user did not agree.
    bool declined;
};

const QuestionCase kQuestionCases[] = {
    {"Yes", BoxWatcher::Press(IDYES), false},
    {"No", BoxWatcher::Press(IDNO), true},
    {"Cancel", BoxWatcher::Press(IDCANCEL), true},
    {"CloseBox", CloseBox, true},
};

class QuestionBoxTest : public MainWindowTest,
                        public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(QuestionBoxTest, OnlyAnExplicitYesAgrees) {
    const std::string question = "Overwrite file \"C:\\t\\" + kLookAlike + ".lkv\"?";
    BoxWatcher questions("Warning", GetParam().answer);
    // Starts as the opposite of what is expected, so the test fails if the script never gets as
    // far as asking.
    bool declined = !GetParam().declined;
    HWND main = nullptr;
    Run([&](HWND dialog) {
        main = dialog;
        // Asked directly from the script, without a run, and the answer is there when the call
        // returns because the box is modal.
        declined = CMessageBoxPrompt(dialog).AskYesNo(question, "Warning");
        PostKey(dialog, VK_ESCAPE);
    });
    EXPECT_EQ(declined, GetParam().declined);
    std::vector<BoxWatcher::Seen> boxes = questions.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, question);
    EXPECT_EQ(boxes[0].owner, main);
}

INSTANTIATE_TEST_SUITE_P(Answers, QuestionBoxTest, ::testing::ValuesIn(kQuestionCases),
                         CaseName<QuestionCase>);

// A box that cannot be shown (its owner is gone) answers nothing, and
// nothing is not Yes. Windows reports the failure as 0, Wine as -1.
TEST(QuestionBoxFailureTest, ABoxThatCannotBeShownDeclines) {
    // A window is created and destroyed again only to obtain a handle that no longer belongs to
    // any window.
    HWND gone = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(gone, nullptr);
    ::DestroyWindow(gone);
    BoxWatcher questions("Warning", BoxWatcher::Press(IDYES));
    // Confirms first that a box with this owner really fails here, with a result of zero or below;
    // otherwise the next check would prove nothing.
    EXPECT_LE(::MessageBoxW(gone, L"Overwrite?", L"Warning", MB_ICONQUESTION | MB_YESNO), 0);
    // True is the declining answer, so the existing file would be kept.
    EXPECT_TRUE(CMessageBoxPrompt(gone).AskYesNo("Overwrite file \"C:\\t\\a.txt\"?", "Warning"));
    EXPECT_THAT(questions.Boxes(), IsEmpty());
}

}  // namespace
}  // namespace lockvane
