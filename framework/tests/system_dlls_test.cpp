// The shell's and the file dialog's calls reach the system's own DLLs, from
// the system folder, and behave as those calls do: a dialog asked for with a
// wrong structure size fails and reports why through the same DLL's error,
// a drop handle that is none yields no files, and a file that is not there
// is not opened.
#include <windows.h>

#include <cderr.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "framework/system_dlls.h"

namespace lockvane::testing {
namespace {

std::filesystem::path LoadedFrom(const wchar_t* name) {
    const HMODULE module = GetModuleHandleW(name);  // not owned
    if (module == nullptr) return {};
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

std::filesystem::path SystemFolder() {
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length));
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    return !a.empty() && lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

TEST(SystemDllsTest, TheOpenDialogsCallsComeFromTheSystemsComdlg32) {
    OPENFILENAMEW settings{};
    settings.lStructSize = 1;  // no size the dialog knows
    EXPECT_EQ(system_dlls::GetOpenFileNameW(&settings), FALSE);
    EXPECT_EQ(system_dlls::CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    EXPECT_TRUE(SameFolder(LoadedFrom(L"comdlg32.dll"), SystemFolder()))
        << LoadedFrom(L"comdlg32.dll");
}

TEST(SystemDllsTest, TheShellsCallsComeFromTheSystemsShell32) {
    EXPECT_EQ(system_dlls::DragQueryFileW(nullptr, 0xFFFFFFFF, nullptr, 0), 0u);
    // A file that is not there is the shell's own refusal, not a missing DLL.
    const HINSTANCE opened = system_dlls::ShellExecuteA(
        nullptr, "open", "lockvane-no-such-file.txt", nullptr, nullptr, SW_SHOWNORMAL);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(opened), static_cast<UINT_PTR>(SE_ERR_FNF));
    EXPECT_TRUE(SameFolder(LoadedFrom(L"shell32.dll"), SystemFolder()))
        << LoadedFrom(L"shell32.dll");
}

}  // namespace
}  // namespace lockvane::testing
