// The shell's and the file dialog's calls reach the system's own DLLs, from
// the system folder, and behave as those calls do: a dialog asked for with a
// wrong structure size fails and reports why through the same DLL's error,
// a drop handle that is none yields no files, and a file that is not there
// is not opened. And a system DLL loaded by its full path takes the DLLs it
// imports from the system folder too, not a copy planted beside the program,
// by either way the system may offer.
#include <windows.h>

#include <cderr.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "framework/dll_search.h"
#include "framework/system_dlls.h"
#include "planted_files.h"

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

// A system DLL that imports another; nothing in this process has loaded either.
struct DependencyCase {
    const char* name;
    DependencySearch search;
    const wchar_t* dll;
    const wchar_t* dependency;
};

// Each case its own pair: a DLL once loaded is found by its name afterwards,
// whichever file it came from.
const DependencyCase kDependencyCases[] = {
    {"SystemFolder", DependencySearch::kSystemFolder, L"msvcp71.dll", L"msvcr71.dll"},
    {"BesideTheDll", DependencySearch::kBesideTheDll, L"msvcp80.dll", L"msvcr80.dll"},
};

class SystemDllDependencyTest : public ::testing::TestWithParam<DependencyCase> {};

TEST_P(SystemDllDependencyTest, APlantedDependencyIsNotLoaded) {
    const DependencyCase& c = GetParam();
    ASSERT_EQ(GetModuleHandleW(c.dll), nullptr);
    ASSERT_EQ(GetModuleHandleW(c.dependency), nullptr);
    PlantedFiles planted;
    ASSERT_TRUE(planted.PlantDll(ProgramFolder() / c.dependency));

    const HMODULE module = LoadFromSystemFolder(c.dll, c.search);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(SameFolder(LoadedFrom(c.dependency), SystemFolder())) << LoadedFrom(c.dependency);
    FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Searches, SystemDllDependencyTest, ::testing::ValuesIn(kDependencyCases),
                         [](const ::testing::TestParamInfo<DependencyCase>& c) {
                             return std::string(c.param.name);
                         });

// What either way prevents: loaded by its full path but with neither flag, a
// system DLL takes what it imports from the program's folder first.
TEST(SystemDllsTest, WithoutEitherSearchAPlantedDependencyWouldBeLoaded) {
    const wchar_t* const kDll = L"msvcp90.dll";
    const wchar_t* const kDependency = L"msvcr90.dll";
    ASSERT_EQ(GetModuleHandleW(kDependency), nullptr);
    PlantedFiles planted;
    ASSERT_TRUE(planted.PlantDll(ProgramFolder() / kDependency));

    const HMODULE module = LoadLibraryExW((SystemFolder() / kDll).c_str(), nullptr, 0);
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(SameFolder(LoadedFrom(kDependency), ProgramFolder())) << LoadedFrom(kDependency);
    FreeLibrary(module);
}

// Wine, like every system since Windows 8, knows the system-folder search.
TEST(SystemDllsTest, TheSystemFolderSearchIsTheOneAvailable) {
    EXPECT_EQ(AvailableDependencySearch(), DependencySearch::kSystemFolder);
}

}  // namespace
}  // namespace lockvane::testing
