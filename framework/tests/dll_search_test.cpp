// The DLL search the program keeps from its first statement on: a DLL
// planted beside the program, or in the current folder, under the name of a
// system DLL is not what a later load by that name gets.
#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/temp_folder.h"
#include "framework/dll_search.h"
#include "planted_files.h"

namespace lockvane::testing {
namespace {

std::filesystem::path ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length));
}

std::filesystem::path SystemFolder() {
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length));
}

bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// Loads by name, as the system's own DLLs load the ones they need later on
// (and as a delay-loaded import would): the search decides which file.
HMODULE LoadByName(const wchar_t* name) { return LoadLibraryExW(name, nullptr, 0); }

// One test, since the search can be narrowed once per process, not widened
// again: first the plant is shown to work, then shown not to.
TEST(DllSearchTest, APlantedSystemDllIsNotLoadedOnceTheSearchIsKeptInTheSystemFolder) {
    // Two system DLLs that nothing in this process has loaded yet.
    const wchar_t* const kBefore = L"hid.dll";
    const wchar_t* const kAfter = L"dwmapi.dll";
    ASSERT_EQ(GetModuleHandleW(kBefore), nullptr);
    ASSERT_EQ(GetModuleHandleW(kAfter), nullptr);

    TempFolder current;
    const std::filesystem::path currentFolder = std::filesystem::u8path(current.Root());
    PlantedFiles planted;
    ASSERT_TRUE(planted.PlantDll(ProgramFolder() / kBefore));
    ASSERT_TRUE(planted.PlantDll(ProgramFolder() / kAfter));
    ASSERT_TRUE(planted.PlantDll(currentFolder / kAfter));
    CurrentFolder inCurrent(currentFolder);
    ASSERT_TRUE(inCurrent.Entered());

    // With the system's default search the program's folder comes first.
    const HMODULE before = LoadByName(kBefore);
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(SameFolder(ModulePath(before).parent_path(), ProgramFolder()))
        << ModulePath(before);
    EXPECT_TRUE(PlantedFiles::Ran(ProgramFolder() / kBefore)) << "the plant would be loaded";
    FreeLibrary(before);

    KeepDllSearchInSystemFolder();

    const HMODULE after = LoadByName(kAfter);
    ASSERT_NE(after, nullptr) << "the system's own copy is found";
    EXPECT_TRUE(SameFolder(ModulePath(after).parent_path(), SystemFolder())) << ModulePath(after);
    EXPECT_FALSE(PlantedFiles::Ran(ProgramFolder() / kAfter));
    EXPECT_FALSE(PlantedFiles::Ran(currentFolder / kAfter));
    FreeLibrary(after);

    // A name the system folder does not hold is not looked for anywhere else.
    ASSERT_TRUE(planted.PlantDll(ProgramFolder() / L"lockvane_planted_only.dll"));
    EXPECT_EQ(LoadByName(L"lockvane_planted_only.dll"), nullptr);
}

}  // namespace
}  // namespace lockvane::testing
