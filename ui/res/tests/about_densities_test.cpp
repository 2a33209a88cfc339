// The About box at the screen density this process was started with: every
// text of the box shows whole in its control, in the dialog's own font. The
// density is the system's (set before the start, as a user sets it); the
// density the test was meant to run at is its first argument, so that a
// setting that did not take fails the test instead of passing it at 96.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/res/resource.h"
#include "ui/res/tests/created_dialog.h"

namespace lockvane {
namespace {

int gExpectedDpi = 96;

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

bool IsTextStatic(HWND control) {
    wchar_t name[16] = {};
    GetClassNameW(control, name, 16);
    const auto style = static_cast<std::uint32_t>(GetWindowLongW(control, GWL_STYLE));
    return lstrcmpiW(name, L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON;
}

TEST(AboutDensityTest, RunsAtTheDensityItWasStartedFor) {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(dpi, gExpectedDpi) << "the system density did not take";

    // The dialog units follow the density, through the dialog's font: a box
    // laid out at 96 would pass whatever the density claims.
    CreatedDialog box(IDD_ABOUTBOX);
    ASSERT_NE(box.get(), nullptr);
    RECT units = {0, 0, 147, 119};
    MapDialogRect(box.get(), &units);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(box.get(), WM_GETFONT, 0, 0));
    FontContext dc(box.get(), font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc.get(), &metrics);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc.get(), LF_FACESIZE, face);
    std::printf("%d dpi: the box is %ld x %ld pixels, its font %s %ld pixels high%s\n", dpi,
                units.right, units.bottom, Narrow(face).c_str(), metrics.tmHeight,
                (metrics.tmPitchAndFamily & TMPF_VECTOR) != 0 ? " (scalable)" : " (bitmap)");
    // The font follows the density too, to within its nearest size: 8
    // points at 96 dpi would be too small for any higher one.
    EXPECT_GE(metrics.tmHeight * 10, MulDiv(8, dpi, 72) * 9)
        << "a font of " << metrics.tmHeight << " pixels";
}

// Each text of the box, in the font its control draws with, against the
// control's own area: no wider, and, with the lines it wraps to, no taller.
TEST(AboutDensityTest, EveryTextFitsItsControl) {
    CreatedDialog box(IDD_ABOUTBOX);
    ASSERT_NE(box.get(), nullptr);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(box.get(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    int checked = 0;
    for (HWND control = GetWindow(box.get(), GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        if (!IsTextStatic(control)) continue;
        const std::wstring text = TextOf(control);
        SCOPED_TRACE(Narrow(text));
        RECT area = {};
        GetClientRect(control, &area);
        const LONG width = area.right - area.left;
        const LONG height = area.bottom - area.top;
        FontContext dc(control, font);
        const auto style = static_cast<std::uint32_t>(GetWindowLongW(control, GWL_STYLE));
        const UINT prefix = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;

        // The widest of its lines as they are written.
        LONG widest = 0;
        for (std::size_t start = 0; start <= text.size();) {
            std::size_t end = text.find(L'\n', start);
            if (end == std::wstring::npos) end = text.size();
            SIZE line = {};
            GetTextExtentPoint32W(dc.get(), text.data() + start, static_cast<int>(end - start),
                                  &line);
            widest = std::max(widest, line.cx);
            start = end + 1;
        }
        // And the lines the control itself breaks it into.
        RECT needed = area;
        DrawTextW(dc.get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | prefix);
        std::string shown = Narrow(text);
        for (char& c : shown) c = c == '\n' ? '|' : c;
        std::printf("%d dpi: %-45s needs %3ld x %3ld, has %3ld x %3ld\n", gExpectedDpi,
                    ("\"" + shown + "\"").substr(0, 45).c_str(), widest, needed.bottom - needed.top,
                    width, height);
        EXPECT_LE(widest, width);
        EXPECT_LE(needed.right - needed.left, width);
        EXPECT_LE(needed.bottom - needed.top, height);
        ++checked;
    }
    EXPECT_EQ(checked, 6)
        << "the product, the notice, the version, the maker, the disclaimer and the host";
}

}  // namespace
}  // namespace lockvane

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) lockvane::gExpectedDpi = std::atoi(argv[1]);
    return RUN_ALL_TESTS();
}
