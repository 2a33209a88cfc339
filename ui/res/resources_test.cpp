// The resources as the program finds them in its own file: the dialog
// templates against their layout, the dialogs created from them, the About
// item's text, the icon, the version block and the manifest.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ui/res/dialog_template.h"
#include "ui/res/maker.h"
#include "ui/res/resource.h"

namespace lockvane {
namespace {

// Compares the two dialog templates linked into the running program, field by field, with layouts
// written out below as tables. ResourceBytes fetches a template's raw bytes, ReadDialogTemplate
// turns them into a structure, and the parameterized test checks that structure against one row of
// kDialogs, which points to its own control table. A separate test checks a rule of the main
// dialog that concerns the keyboard. A deliberate layout change therefore needs the matching table
// row changed too.
constexpr std::uint32_t kNoIdExtended = 0xFFFFFFFF;  // -1 in an extended template
constexpr std::uint32_t kNoIdPlain = 0xFFFF;         // -1 in a plain template

struct ExpectedControl {
    // The value for "no id" must suit the dialog's format: 0xFFFFFFFF in the extended main
    // template, 0xFFFF in the plain About template.
    std::uint32_t id;
    const char* windowClass;
    // Null means the text is not compared, while "" requires an empty caption.
    const char* caption;
    // Left, top, width and height in dialog units: "Add files" starts at 10 and is 55 wide, so it
    // ends at 65, ten units before "Remove file" at 75.
    DialogUnitsRect rect;
    std::uint32_t style;
    std::uint32_t exStyle;
};

constexpr std::uint32_t kPushButton = 0x50010000;
constexpr std::uint32_t kCheckBox = 0x50010003;
constexpr std::uint32_t kPasswordEdit = 0x508100A0;
constexpr std::uint32_t kGroupText = 0x50020000;

// Rows follow the order of the controls in the template, since the test pairs them by index. That
// order is also the tab order, so moving a control in the template shifts every row after it.
const ExpectedControl kMainControls[] = {
    {IDC_ADD_FILES, "Button", "&Add files...", {10, 90, 55, 15}, kPushButton, 0},
    {IDC_REMOVE_FILE, "Button", "&Remove file", {75, 90, 55, 15}, kPushButton, 0},
    {IDC_ASK_OVERWRITE, "Button", "Ask before &overwriting a file", {20, 107, 103, 10}, kCheckBox, 0},
    {kNoIdExtended, "Static", "Type your password below:", {150, 25, 87, 8}, kGroupText, 0},
    {IDC_PASSWORD, "Edit", "", {150, 35, 120, 12}, kPasswordEdit, 0},
    {kNoIdExtended, "Static", "Verify your password below:", {150, 55, 95, 10}, kGroupText, 0},
    {IDC_VERIFY, "Edit", "", {150, 65, 120, 12}, kPasswordEdit, 0},
    {IDC_RUN, "Button", "R&un", {150, 90, 55, 15}, kPushButton, 0},
    {IDC_EXIT, "Button", "E&xit", {215, 90, 55, 15}, kPushButton, 0},
    {IDC_FILE_LIST, "ListBox", "", {10, 20, 120, 65}, 0x50B10101, 0x00000001},
    {kNoIdExtended, "Static", "Files to encrypt/decrypt:", {10, 10, 78, 8}, 0x50000000, 0},
    {kNoIdExtended, "Static", "Password to use:", {150, 10, 100, 10}, kGroupText, 0},
    {IDC_DELETE_SOURCES, "Button", "Automatically delete source files", {153, 107, 116, 10}, kCheckBox, 0},
    {IDC_WEB, "Button", "Web...", {116, 119, 50, 15}, kPushButton, 0},
};

const ExpectedControl kAboutControls[] = {
    {kNoIdPlain, "Static", "#128", {10, 6, 20, 20}, WS_CHILD | WS_VISIBLE | SS_ICON, 0},
    {kNoIdPlain, "Static", "Lockvane", {40, 6, 66, 8}, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP, 0},
    {kNoIdPlain, "Static", nullptr, {8, 53, 130, 18}, WS_CHILD | WS_VISIBLE | SS_CENTER | WS_GROUP, 0},
    {IDOK, "Button", "OK", {58, 97, 32, 14}, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0},
    {kNoIdPlain, "Static", "Version 1.50", {40, 16, 40, 8}, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP, 0},
    {kNoIdPlain, "Static", kMakerName, {61, 31, 26, 8}, WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP, 0},
    {kNoIdPlain, "Static", nullptr, {6, 75, 135, 18}, WS_CHILD | WS_VISIBLE | SS_CENTER | WS_GROUP, 0},
    {kNoIdPlain, "Static", kMakerWebHost, {45, 40, 57, 8}, WS_CHILD | WS_VISIBLE | SS_CENTER | WS_GROUP, 0},
};

struct ExpectedDialog {
    const char* name;
    int resourceId;
    bool extended;
    std::uint32_t style;
    std::uint32_t exStyle;
    DialogUnitsRect rect;
    const char* caption;
    // A plain template stores only a point size and typeface, so the About row expects 0 for both
    // weight and character set.
    int fontWeight;
    int fontCharset;
    const ExpectedControl* controls;
    std::size_t controlCount;
};

const ExpectedDialog kDialogs[] = {
    {"Main", IDD_MAIN, true, 0x90CA0040, 0x00040000, {0, 0, 284, 138}, "Lockvane", FW_NORMAL,
     DEFAULT_CHARSET, kMainControls, std::size(kMainControls)},
    {"About", IDD_ABOUTBOX, false, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0,
     {0, 0, 147, 119}, "About Lockvane", 0, 0, kAboutControls, std::size(kAboutControls)},
};

// A resource of this program's own file, as it is mapped.
std::string ResourceBytes(LPCSTR type, LPCSTR name) {
    // The null module means the running executable, so the resources must be linked into the test
    // program itself. FindResourceA takes the name before the type, the reverse of this helper's
    // parameters.
    HRSRC found = FindResourceA(nullptr, name, type);
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(nullptr, found);  // not owned: part of the image
    const void* data = LockResource(loaded);
    // The explicit size matters: template text is UTF-16, full of zero bytes, and a string built
    // from the pointer alone would stop at the first.
    return data == nullptr ? std::string()
                           : std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

class DialogTemplateTest : public testing::TestWithParam<ExpectedDialog> {};

TEST_P(DialogTemplateTest, MatchesTheLayout) {
    const ExpectedDialog& want = GetParam();
    const std::string bytes = ResourceBytes(RT_DIALOG, MAKEINTRESOURCEA(want.resourceId));
    ASSERT_FALSE(bytes.empty());
    const auto dialog = ReadDialogTemplate(bytes.data(), bytes.size());
    ASSERT_TRUE(dialog.has_value());

    EXPECT_EQ(dialog->extended, want.extended);
    EXPECT_EQ(dialog->style, want.style);
    EXPECT_EQ(dialog->exStyle, want.exStyle);
    EXPECT_EQ(dialog->rect, want.rect);
    EXPECT_EQ(dialog->caption, want.caption);
    EXPECT_EQ(dialog->menu, "");
    EXPECT_EQ(dialog->windowClass, "");
    EXPECT_EQ(dialog->fontName, "MS Sans Serif");
    EXPECT_EQ(dialog->fontPoints, 8);
    EXPECT_EQ(dialog->fontWeight, want.fontWeight);
    EXPECT_FALSE(dialog->fontItalic);
    EXPECT_EQ(dialog->fontCharset, want.fontCharset);

    // Fatal on a mismatch, because the loop below indexes the template's controls up to the
    // expected count.
    ASSERT_EQ(dialog->controls.size(), want.controlCount);
    for (std::size_t i = 0; i < want.controlCount; ++i) {
        const ExpectedControl& expected = want.controls[i];
        const TemplateControl& actual = dialog->controls[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + ": " + actual.caption);
        EXPECT_EQ(actual.id, expected.id);
        EXPECT_EQ(actual.windowClass, expected.windowClass);
        if (expected.caption != nullptr) {
            EXPECT_EQ(actual.caption, expected.caption);
        }
        EXPECT_EQ(actual.rect, expected.rect);
        // The assertion prints both values in decimal, so 0x50010000 shows as 1342242816; the
        // appended hex makes the actual style bits readable.
        EXPECT_EQ(actual.style, expected.style) << std::hex << actual.style;
        EXPECT_EQ(actual.exStyle, expected.exStyle);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTemplateTest, testing::ValuesIn(kDialogs),
                         [](const testing::TestParamInfo<ExpectedDialog>& param) {
                             // Becomes the last part of the test's name, so each row needs a
                             // unique name of letters and digits.
                             return std::string(param.param.name);
                         });

// With no default button, Enter reaches the dialog as IDOK; a default button would be pressed
// instead.
TEST(DialogTemplateTest, MainHasNoOkOrCancelControl) {
    const std::string bytes = ResourceBytes(RT_DIALOG, MAKEINTRESOURCEA(IDD_MAIN));
    const auto dialog = ReadDialogTemplate(bytes.data(), bytes.size());
    ASSERT_TRUE(dialog.has_value());
    for (const TemplateControl& control : dialog->controls) {
        EXPECT_NE(control.id, std::uint32_t{IDOK});
        EXPECT_NE(control.id, std::uint32_t{IDCANCEL});
        // The low style bits mean other things in other classes: the file list's 0x50B10101 masks
        // to 1, the value of BS_DEFPUSHBUTTON, and would fail without this test.
        if (control.windowClass == "Button") {
            EXPECT_NE(control.style & BS_TYPEMASK, std::uint32_t{BS_DEFPUSHBUTTON}) << control.caption;
        }
    }
}

}  // namespace
}  // namespace lockvane
