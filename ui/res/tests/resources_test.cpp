// The resources as the program finds them in its own file: the dialog
// templates against their layout, the dialogs created from them, the About
// item's text, the icon, the version block and the manifest.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lockvane/version.h"
#include "ui/res/tests/created_dialog.h"
#include "ui/res/tests/dialog_template.h"
#include "ui/res/maker.h"
#include "ui/res/resource.h"
#include "testing/case_names.h"

namespace lockvane {
namespace {

constexpr std::uint32_t kNoIdExtended = 0xFFFFFFFF;  // -1 in an extended template
constexpr std::uint32_t kNoIdPlain = 0xFFFF;         // -1 in a plain template

// One row of a layout table, used both for the template's bytes and for the window made from them.
// A null caption means that the text is not compared; the test that measures static texts still
// covers that control.
struct ExpectedControl {
    std::uint32_t id;
    const char* windowClass;
    const char* caption;
    DialogUnitsRect rect;
    std::uint32_t style;
    std::uint32_t exStyle;
};

// Styles are compared whole, so a control that gains or loses a single bit fails the layout test.
constexpr std::uint32_t kPushButton = 0x50010000;
constexpr std::uint32_t kCheckBox = 0x50010003;
constexpr std::uint32_t kPasswordEdit = 0x508100A0;
constexpr std::uint32_t kGroupText = 0x50020000;

// The order of the rows matters: the tests pair them by index with the template's controls and
// with the created child windows.
const ExpectedControl kMainControls[] = {
    {IDC_ADD_FILES, "Button", "&Add files...", {10, 90, 55, 15}, kPushButton, 0},
    {IDC_REMOVE_FILE, "Button", "&Remove file", {75, 90, 55, 15}, kPushButton, 0},
    {IDC_ASK_OVERWRITE,
     "Button",
     "Ask before &overwriting a file",
     {20, 107, 103, 10},
     kCheckBox,
     0},
    {kNoIdExtended, "Static", "Type your password below:", {150, 25, 87, 8}, kGroupText, 0},
    {IDC_PASSWORD, "Edit", "", {150, 35, 120, 12}, kPasswordEdit, 0},
    {kNoIdExtended, "Static", "Verify your password below:", {150, 55, 95, 10}, kGroupText, 0},
    {IDC_VERIFY, "Edit", "", {150, 65, 120, 12}, kPasswordEdit, 0},
    {IDC_RUN, "Button", "R&un", {150, 90, 55, 15}, kPushButton, 0},
    {IDC_EXIT, "Button", "E&xit", {215, 90, 55, 15}, kPushButton, 0},
    {IDC_FILE_LIST, "ListBox", "", {10, 20, 120, 65}, 0x50B10101, 0x00000001},
    {kNoIdExtended, "Static", "Files to encrypt/decrypt:", {10, 10, 78, 8}, 0x50000000, 0},
    {kNoIdExtended, "Static", "Password to use:", {150, 10, 100, 10}, kGroupText, 0},
    {IDC_DELETE_SOURCES,
     "Button",
     "Automatically delete source files",
     {153, 107, 116, 10},
     kCheckBox,
     0},
    {IDC_WEB, "Button", "Web...", {116, 119, 50, 15}, kPushButton, 0},
};

// This template is a plain one, so controls without an id carry the 16-bit form of -1. The first
// caption, "#128", is how the reader reports a resource number, here the icon's.
const ExpectedControl kAboutControls[] = {
    {kNoIdPlain, "Static", "#128", {10, 6, 20, 20}, WS_CHILD | WS_VISIBLE | SS_ICON, 0},
    {kNoIdPlain,
     "Static",
     "Lockvane",
     {40, 6, 66, 8},
     WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP,
     0},
    {kNoIdPlain,
     "Static",
     nullptr,
     {8, 53, 130, 18},
     WS_CHILD | WS_VISIBLE | SS_CENTER | WS_GROUP,
     0},
    {IDOK,
     "Button",
     "OK",
     {58, 97, 32, 14},
     WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP,
     0},
    {kNoIdPlain,
     "Static",
     "Version " LOCKVANE_VERSION_TEXT,
     {40, 16, 40, 8},
     WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP,
     0},
    {kNoIdPlain,
     "Static",
     LOCKVANE_MAKER_NAME,
     {61, 31, 26, 8},
     WS_CHILD | WS_VISIBLE | SS_LEFT | WS_GROUP,
     0},
    {kNoIdPlain,
     "Static",
     nullptr,
     {6, 75, 135, 18},
     WS_CHILD | WS_VISIBLE | SS_CENTER | WS_GROUP,
     0},
    {kNoIdPlain,
     "Static",
     kMakerWebHost,
     {45, 40, 57, 8},
     WS_CHILD | WS_VISIBLE | SS_CENTER | WS_GROUP,
     0},
};

// What differs between the dialogs. The font's name and size are the same for both, so the layout
// test holds those itself.
struct ExpectedDialog {
    const char* name;
    int resourceId;
    bool extended;
    std::uint32_t style;
    std::uint32_t exStyle;
    DialogUnitsRect rect;
    const char* caption;
    int fontWeight;
    int fontCharset;
    const ExpectedControl* controls;
    std::size_t controlCount;
};

// The About box has zero for weight and character set because a plain template does not store them
// and the reader leaves its defaults.
const ExpectedDialog kDialogs[] = {
    {"Main",
     IDD_MAIN,
     true,
     0x90CA0040,
     0x00040000,
     {0, 0, 284, 138},
     "Lockvane",
     FW_NORMAL,
     DEFAULT_CHARSET,
     kMainControls,
     std::size(kMainControls)},
    {"About",
     IDD_ABOUTBOX,
     false,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
     0,
     {0, 0, 147, 119},
     "About Lockvane",
     0,
     0,
     kAboutControls,
     std::size(kAboutControls)},
};

// A resource of this program's own file, as it is mapped.
std::string ResourceBytes(LPCSTR type, LPCSTR name) {
    // The null module stands for the running executable. The system call takes the name before the
    // type, the reverse of this function's own order. A resource that is not found comes back as
    // an empty string, which callers have to tell from a real one.
    HRSRC found = FindResourceA(nullptr, name, type);
    if (found == nullptr) {
        return {};
    }
    HGLOBAL loaded = LoadResource(nullptr, found);  // not owned: part of the image
    const void* data = LockResource(loaded);
    return data == nullptr
               ? std::string()
               : std::string(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

class DialogTemplateTest : public testing::TestWithParam<ExpectedDialog> {};

// Compares every stored field with the table without creating a window, so a difference here lies
// in the resource itself and not in how the system lays it out.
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

    // The counts have to agree before the loop, which indexes both lists by the same number.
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
        EXPECT_EQ(actual.style, expected.style) << std::hex << actual.style;
        EXPECT_EQ(actual.exStyle, expected.exStyle);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTemplateTest, testing::ValuesIn(kDialogs),
                         CaseName<ExpectedDialog>);

// A plain TEST can share its name with the parameterized suite because the instantiated one is
// registered under the prefix "Dialogs/".
TEST(DialogTemplateTest, MainHasNoOkOrCancelControl) {
    const std::string bytes = ResourceBytes(RT_DIALOG, MAKEINTRESOURCEA(IDD_MAIN));
    const auto dialog = ReadDialogTemplate(bytes.data(), bytes.size());
    // This also catches a missing resource: with no bytes the first read fails and the reader
    // returns nothing.
    ASSERT_TRUE(dialog.has_value());
    for (const TemplateControl& control : dialog->controls) {
        EXPECT_NE(control.id, std::uint32_t{IDOK});
        EXPECT_NE(control.id, std::uint32_t{IDCANCEL});
        if (control.windowClass == "Button") {
            // The button's kind is a number in the low bits and not a flag, so it is masked out
            // and compared: 0x50010003 gives 3, which differs from BS_DEFPUSHBUTTON, 1, although
            // the two share a bit.
            EXPECT_NE(control.style & BS_TYPEMASK, std::uint32_t{BS_DEFPUSHBUTTON})
                << control.caption;
        }
    }
}

// Walks the direct children from the top of the Z order. The dialog manager creates controls in
// template order and keeps that order here, which is what lets callers pair them with the table by
// index.
std::vector<HWND> ChildrenInOrder(HWND dialog) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// Holds up to 255 characters; a longer text is cut there.
std::string WindowText(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, static_cast<int>(sizeof text));
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, static_cast<int>(sizeof name));
    return name;
}

// The dialog manager converts a control's corner and its size each on its
// own, so the far edge is the mapped corner plus the mapped size.
RECT DialogUnitsToPixels(HWND dialog, const DialogUnitsRect& units) {
    // With base units 6 pixels wide, a control at 75 with width 55 maps to 113 and 83, so its
    // right edge is 196. Mapping the edge itself, 130, would give 195 and a false mismatch.
    RECT mapped = {units.x, units.y, units.width, units.height};
    MapDialogRect(dialog, &mapped);
    return {mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
}

RECT RectInParent(HWND control) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    // A RECT is laid out as two points, so a count of 2 converts both corners from the screen to
    // the parent's client area, the space in which the template places its controls.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void ExpectSameRect(const RECT& actual, const RECT& expected) {
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

class CreatedDialogTest : public testing::TestWithParam<ExpectedDialog> {};

// The controls come out as the template lists them: the system's own
// classes, in place, visible and enabled.
TEST_P(CreatedDialogTest, HasTheTemplatesControls) {
    const ExpectedDialog& want = GetParam();
    CreatedDialog dialog(want.resourceId);
    ASSERT_NE(dialog.get(), nullptr);
    EXPECT_EQ(WindowText(dialog.get()), want.caption);

    RECT client = {};
    GetClientRect(dialog.get(), &client);
    // The template's width and height describe the client area, without caption and frame. Its
    // position is left out of this comparison, since a client rectangle starts at zero.
    ExpectSameRect(client,
                   DialogUnitsToPixels(dialog.get(), {0, 0, want.rect.width, want.rect.height}));

    const std::vector<HWND> children = ChildrenInOrder(dialog.get());
    ASSERT_EQ(children.size(), want.controlCount);
    for (std::size_t i = 0; i < want.controlCount; ++i) {
        const ExpectedControl& expected = want.controls[i];
        HWND control = children[i];
        SCOPED_TRACE("control " + std::to_string(i + 1) + ": " + WindowText(control));
        // The control's id comes back as a signed int. For a plain template only the low 16 bits
        // count, so -1 is compared as 0xFFFF; an extended one keeps all 32 bits.
        EXPECT_EQ(static_cast<std::uint32_t>(GetDlgCtrlID(control)) &
                      (want.extended ? kNoIdExtended : kNoIdPlain),
                  expected.id);
        // Window class names are case-insensitive in Windows, so the spelling of the registered
        // name must not decide the result.
        EXPECT_EQ(lstrcmpiA(ClassOf(control).c_str(), expected.windowClass), 0) << ClassOf(control);
        // A caption such as "#128" names a resource to load and is no text the window would show.
        if (expected.caption != nullptr && expected.caption[0] != '#') {
            EXPECT_EQ(WindowText(control), expected.caption);
        }
        EXPECT_TRUE(IsWindowEnabled(control));
        EXPECT_NE(GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE, 0);
        // An icon static takes its size from the icon, not from the template, so its rectangle is
        // not compared. The class has to be tested too, because the low style bits mean something
        // different in each class: a check box's 0x50010003 masks to 3, the same value as SS_ICON.
        if ((expected.style & SS_TYPEMASK) != SS_ICON ||
            std::string(expected.windowClass) != "Static") {
            ExpectSameRect(RectInParent(control), DialogUnitsToPixels(dialog.get(), expected.rect));
        }
    }
}

// Every static text shows whole in its field, in the lines it has.
TEST_P(CreatedDialogTest, StaticTextsFitTheirFields) {
    const ExpectedDialog& want = GetParam();
    CreatedDialog dialog(want.resourceId);
    ASSERT_NE(dialog.get(), nullptr);
    // The dialog's font has to be selected for measuring, as a fresh device context starts with
    // the system font and would give other widths.
    const auto font = reinterpret_cast<HFONT>(SendMessageA(dialog.get(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    for (HWND control : ChildrenInOrder(dialog.get())) {
        const auto style = static_cast<std::uint32_t>(GetWindowLongA(control, GWL_STYLE));
        if (lstrcmpiA(ClassOf(control).c_str(), "Static") != 0 ||
            (style & SS_TYPEMASK) == SS_ICON) {
            continue;
        }
        const std::string text = WindowText(control);
        SCOPED_TRACE(text);
        RECT field = {};
        GetClientRect(control, &field);
        // Starting from the field's own size gives DrawText the width to wrap at. It then sets the
        // height to the lines needed, and widens the rectangle if a single word is too long to
        // wrap, so both directions can fail below.
        RECT needed = field;
        FontContext dc(control, font);
        // Unless the control has SS_NOPREFIX, an ampersand marks the next character for
        // underlining and takes no width itself; measuring has to treat it in the same way as
        // drawing.
        const UINT prefix = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
        DrawTextA(dc.get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | prefix);
        EXPECT_LE(needed.right - needed.left, field.right - field.left);
        EXPECT_LE(needed.bottom - needed.top, field.bottom - field.top);
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, CreatedDialogTest, testing::ValuesIn(kDialogs),
                         CaseName<ExpectedDialog>);

TEST(CreatedDialogTest, MainIsShownAsAnAppWindowOfFixedSize) {
    CreatedDialog dialog(IDD_MAIN);
    ASSERT_NE(dialog.get(), nullptr);
    const auto style = static_cast<std::uint32_t>(GetWindowLongA(dialog.get(), GWL_STYLE));
    const auto exStyle = static_cast<std::uint32_t>(GetWindowLongA(dialog.get(), GWL_EXSTYLE));
    // Nothing here calls ShowWindow: the template's own WS_VISIBLE bit makes the dialog manager
    // show the window on creation.
    EXPECT_TRUE(IsWindowVisible(dialog.get()));
    // WS_CAPTION consists of two bits, so the masked value is compared with the whole set; a test
    // for nonzero would pass with only a border.
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
              std::uint32_t{WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX});
    EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME | WS_CHILD), 0u);
    EXPECT_NE(exStyle & WS_EX_APPWINDOW, 0u);
}

// The tab order is the template's order, statics skipped, and it starts at
// "&Add files...".
TEST(CreatedDialogTest, MainTabsThroughItsControlsInOrder) {
    CreatedDialog dialog(IDD_MAIN);
    ASSERT_NE(dialog.get(), nullptr);
    // Ten controls take the focus, and the eleventh entry repeats the first to show that tabbing
    // past the last one wraps round.
    const int expected[] = {IDC_ADD_FILES,      IDC_REMOVE_FILE, IDC_ASK_OVERWRITE, IDC_PASSWORD,
                            IDC_VERIFY,         IDC_RUN,         IDC_EXIT,          IDC_FILE_LIST,
                            IDC_DELETE_SOURCES, IDC_WEB,         IDC_ADD_FILES};
    // With no starting control the search returns the dialog's first tab stop.
    HWND control = GetNextDlgTabItem(dialog.get(), nullptr, FALSE);
    for (int id : expected) {
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetDlgCtrlID(control), id);
        control = GetNextDlgTabItem(dialog.get(), control, FALSE);
    }
}

TEST(CreatedDialogTest, AboutIsHiddenUntilShownAndDefaultsToOk) {
    CreatedDialog dialog(IDD_ABOUTBOX);
    ASSERT_NE(dialog.get(), nullptr);
    // This template has no WS_VISIBLE, in contrast to the main dialog's.
    EXPECT_FALSE(IsWindowVisible(dialog.get()));
    // The reply packs two values: the default button's id in the low word and DC_HASDEFID in the
    // high word, which says that there is one.
    EXPECT_EQ(SendMessageA(dialog.get(), DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    // The icon is the first control in the template and therefore the first child. A nonzero
    // handle shows that the static found and loaded the resource its caption names.
    HWND iconControl = ChildrenInOrder(dialog.get()).front();
    EXPECT_NE(SendMessageA(iconControl, STM_GETICON, 0, 0), 0);
}

TEST(StringTableTest, HoldsTheAboutItemsText) {
    char text[64] = {};
    ASSERT_GT(
        LoadStringA(GetModuleHandleA(nullptr), IDS_ABOUTBOX, text, static_cast<int>(sizeof text)),
        0);
    EXPECT_STREQ(text, "&About Lockvane...");
}

// The icon resource: one 32 x 32 image in 16 colours, drawn in greys only,
// with a transparent surround.
#pragma pack(push, 1)
struct IconDirectory {
    WORD reserved;
    WORD type;
    WORD count;
};
// In a resource the entry ends with the id of the image, where an .ico file has an offset. It
// takes 14 bytes packed; normal alignment would pad it to 16, and the size check on the group, 6 +
// 14 = 20, would no longer hold.
struct IconDirectoryEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD id;
};
#pragma pack(pop)

TEST(IconTest, IsOneSixteenColourImageOfThirtyTwoPixels) {
    const std::string group = ResourceBytes(RT_GROUP_ICON, MAKEINTRESOURCEA(IDR_MAINFRAME));
    // The exact size leaves room for one entry only, so a second image in the group fails here.
    ASSERT_EQ(group.size(), sizeof(IconDirectory) + sizeof(IconDirectoryEntry));
    IconDirectory directory;
    IconDirectoryEntry entry;
    // The bytes of a string carry no alignment guarantee for these structures, so they are copied
    // out and not read through a cast pointer.
    std::memcpy(&directory, group.data(), sizeof directory);
    std::memcpy(&entry, group.data() + sizeof directory, sizeof entry);
    EXPECT_EQ(directory.count, 1);
    EXPECT_EQ(entry.width, 32);
    EXPECT_EQ(entry.height, 32);
    EXPECT_EQ(entry.colourCount, 16);
    EXPECT_EQ(entry.bitCount, 4);

    // The group only describes the image; its pixels are a separate resource, found by the id in
    // the entry.
    const std::string image = ResourceBytes(RT_ICON, MAKEINTRESOURCEA(entry.id));
    BITMAPINFOHEADER header;
    constexpr std::size_t kPaletteSize = 16 * sizeof(RGBQUAD);
    constexpr std::size_t kColourBytes = 32 * 32 / 2;
    constexpr std::size_t kMaskBytes = 32 * 32 / 8;
    // The parts follow one another without gaps: 40 + 64 + 512 + 128 = 744 bytes. Rows need no
    // padding at this width, as 32 pixels take 16 bytes of colour or 4 bytes of mask, both
    // multiples of four.
    ASSERT_EQ(image.size(), sizeof header + kPaletteSize + kColourBytes + kMaskBytes);
    std::memcpy(&header, image.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 32);
    EXPECT_EQ(header.biHeight, 64);  // the colour image and the mask
    EXPECT_EQ(header.biBitCount, 4);

    RGBQUAD palette[16];
    std::memcpy(palette, image.data() + sizeof header, kPaletteSize);
    const auto* colours =
        reinterpret_cast<const unsigned char*>(image.data() + sizeof header + kPaletteSize);
    const auto* mask = colours + kColourBytes;
    int transparent = 0;
    int shades[256] = {};
    for (std::size_t pixel = 0; pixel < 32 * 32; ++pixel) {
        // The leftmost pixel of a mask byte is its highest bit: pixel 10 is in byte 1, shifted
        // right by 5. A set bit lets the background through, so that pixel's colour is not
        // examined.
        if ((mask[pixel / 8] >> (7 - pixel % 8)) & 1) {
            ++transparent;
            continue;
        }
        // Each colour byte holds two pixels, the left one in the high half: pixel 4 is the upper
        // half of byte 2, pixel 5 the lower. Rows are stored bottom up, which makes no difference
        // to the counts.
        const unsigned index =
            (pixel % 2 == 0 ? colours[pixel / 2] >> 4 : colours[pixel / 2]) & 0xFu;
        const RGBQUAD& colour = palette[index];
        EXPECT_TRUE(colour.rgbRed == colour.rgbGreen && colour.rgbGreen == colour.rgbBlue)
            << "pixel " << pixel << " is not grey";
        // In a grey all three channels are equal, so red alone identifies the shade.
        ++shades[colour.rgbRed];
    }
    EXPECT_GT(transparent, 0);
    // A quarter of the image is 256 of its 1024 pixels: the surround has to stay below that, and
    // the darker grey has to exceed it.
    EXPECT_LT(transparent, 32 * 32 / 4);
    EXPECT_GT(shades[0x80], 32 * 32 / 4) << "the door is dark grey and large";
    EXPECT_GT(shades[0xC0], 0) << "the box and cross are light grey";

    // The checks above read the bytes directly; this one shows that the system accepts the icon as
    // well. LoadIcon returns a shared handle, which is not destroyed.
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME));
    EXPECT_NE(icon, nullptr);
}

TEST(VersionTest, IsTheProjectVersion) {
    const std::string block = ResourceBytes(RT_VERSION, MAKEINTRESOURCEA(VS_VERSION_INFO));
    ASSERT_FALSE(block.empty());
    std::vector<char> copy(block.begin(), block.end());  // VerQueryValueA may write to it
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The returned pointer leads into the copy, not to memory of its own, so the copy has to
    // outlive each use of it.
    ASSERT_TRUE(VerQueryValueA(copy.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first, so the minor number comes before the major one.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(LOCKVANE_VERSION_MINOR, LOCKVANE_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});

    char* productName = nullptr;
    // The strings are filed under language and code page in hexadecimal: 0409 is US English and
    // 04b0 is 1200, Unicode.
    ASSERT_TRUE(VerQueryValueA(copy.data(), "\\StringFileInfo\\040904b0\\ProductName",
                               reinterpret_cast<void**>(&productName), &length));
    EXPECT_STREQ(productName, "Lockvane");
}

// The manifest is the one the system reads at process start: with it the
// process gets version 6 of the common controls and is DPI-aware.
TEST(ManifestTest, BringsCommonControlsSixAndDpiAwareness) {
    const std::string manifest = ResourceBytes(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    // The call has to come before the module lookup: it makes sure that the common controls
    // library is loaded, and GetModuleHandle only finds modules that already are.
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    HMODULE comctl = GetModuleHandleA("comctl32.dll");  // not owned
    ASSERT_NE(comctl, nullptr);
    const auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "DllGetVersion")));
    ASSERT_NE(getVersion, nullptr);
    DLLVERSIONINFO version = {};
    // The caller states the structure's size before the call, so that the library knows which form
    // of it to fill.
    version.cbSize = sizeof version;
    ASSERT_EQ(getVersion(&version), S_OK);
    // Wine's side-by-side copy reports version 5 of itself; where it came
    // from shows that the manifest chose it.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(comctl, path, MAX_PATH);
    EXPECT_TRUE(version.dwMajorVersion == 6 ||
                StrStrIW(path, L"common-controls_6595b64144ccf1df_6.") != nullptr)
        << std::filesystem::path(path).u8string();

    // Only the start of the tag is searched for, so attributes such as a namespace may follow it.
    EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
}

TEST(MakerTest, HomePageIsOnTheWebHost) {
    // The host alone is what the About box shows, so this keeps the page the program names in step
    // with the text a user reads.
    EXPECT_EQ(std::string(kMakerHomePage), "https://" + std::string(kMakerWebHost) + "/");
}

// Paths longer than MAX_PATH reach the system whole only for a program that
// says it handles them.
TEST(ManifestTest, DeclaresLongPathAwareness) {
    const std::string manifest = ResourceBytes(RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
    // The two literals join into one string, so the element has to appear in the manifest exactly
    // so, with its namespace and without space around the value.
    EXPECT_NE(manifest.find(
                  "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                  "true</longPathAware>"),
              std::string::npos);
}

}  // namespace
}  // namespace lockvane
