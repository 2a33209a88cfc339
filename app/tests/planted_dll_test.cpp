// lockvane.exe started from a folder that also holds DLLs named like those
// the system's shell and dialog DLLs import (shell32 and comctl32 load
// shcore, comdlg32 loads winspool and with it compstui): a user's download
// folder after a drive-by download. The program runs through the paths that
// load shell32 (its start, which accepts dropped files) and comdlg32 (the
// open dialog of "Add files..."), and no planted DLL may have been loaded.
#include <windows.h>
#include <tlhelp32.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "planted_files.h"
#include "settings/tests/settings_key_cleanup.h"
#include "testing/temp_folder.h"
#include "ui/res/resource.h"

namespace lockvane::testing {
namespace {

namespace fs = std::filesystem;

// Names of system DLLs that the shell and dialog DLLs load by name, and the
// two that the program itself loads once it runs.
const wchar_t* const kPlantedNames[] = {L"shcore.dll", L"compstui.dll", L"shell32.dll",
                                        L"comdlg32.dll"};

// How long the program is given for each step. Only a bound so that a
// program that never gets there ends the test instead of hanging it.
constexpr DWORD kStepBoundMs = 60000;
constexpr DWORD kPollMs = 50;

// The started program, ended when this goes.
class StartedProgram {
public:
    StartedProgram(const fs::path& program, const fs::path& folder) {
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        std::wstring commandLine = L"\"" + program.wstring() + L"\"";
        started_ = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                  nullptr, folder.c_str(), &startup, &info_) != FALSE;
    }
    ~StartedProgram() {
        if (!started_) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(info_.hProcess, 1);
            WaitForSingleObject(info_.hProcess, kStepBoundMs);
        }
        CloseHandle(info_.hThread);
        CloseHandle(info_.hProcess);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool Started() const { return started_; }
    bool Ended() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }
    bool WaitForEnd() const {
        return WaitForSingleObject(info_.hProcess, kStepBoundMs) == WAIT_OBJECT_0;
    }

    // The first shown top-level window of the program's process that is of
    // `windowClass` (nullptr: any) and not `except`; nullptr when none shows up
    // before the program ends or the bound passes.
    HWND WaitForWindow(const wchar_t* windowClass, const wchar_t* caption,
                       HWND except = nullptr) const {
        for (DWORD waited = 0; waited < kStepBoundMs && !Ended(); waited += kPollMs) {
            HWND found = FindShown(windowClass, caption, except);
            if (found != nullptr) return found;
            Sleep(kPollMs);
        }
        return nullptr;
    }

    // The full paths of the DLLs loaded in the program's process now.
    std::vector<fs::path> LoadedModules() const {
        std::vector<fs::path> modules;
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, info_.dwProcessId);
        if (snapshot == INVALID_HANDLE_VALUE) return modules;
        MODULEENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Module32FirstW(snapshot, &entry); more;
             more = Module32NextW(snapshot, &entry)) {
            modules.emplace_back(entry.szExePath);
        }
        CloseHandle(snapshot);
        return modules;
    }

private:
    struct Search {
        DWORD process;
        const wchar_t* windowClass;
        const wchar_t* caption;
        HWND except;
        HWND found;
    };

    static BOOL CALLBACK Consider(HWND window, LPARAM context) {
        Search& search = *reinterpret_cast<Search*>(context);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != search.process || window == search.except || !IsWindowVisible(window))
            return TRUE;
        wchar_t text[256] = {};
        if (search.caption != nullptr &&
            (GetWindowTextW(window, text, 256) == 0 || lstrcmpW(text, search.caption) != 0)) {
            return TRUE;
        }
        if (search.windowClass != nullptr &&
            (GetClassNameW(window, text, 256) == 0 || lstrcmpW(text, search.windowClass) != 0)) {
            return TRUE;
        }
        search.found = window;
        return FALSE;
    }

    HWND FindShown(const wchar_t* windowClass, const wchar_t* caption, HWND except) const {
        Search search{info_.dwProcessId, windowClass, caption, except, nullptr};
        EnumWindows(Consider, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

bool HasModule(const std::vector<fs::path>& modules, const fs::path& folder, const wchar_t* name) {
    for (const fs::path& module : modules) {
        if (lstrcmpiW(module.filename().c_str(), name) == 0 &&
            lstrcmpiW(module.parent_path().c_str(), folder.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

fs::path SystemFolder() {
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    return fs::path(std::wstring(path, length));
}

void PostCommand(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class PlantedDllTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }
};

TEST_F(PlantedDllTest, NoDllPlantedBesideTheProgramIsLoadedFromItsStartToItsEnd) {
    TempFolder downloads;
    const fs::path folder = NativePath(downloads.Root());
    const fs::path program = folder / L"lockvane.exe";
    std::error_code copyFailed;
    ASSERT_TRUE(fs::copy_file(ProgramFolder() / L"lockvane.exe", program, copyFailed))
        << copyFailed.message();
    PlantedFiles planted;
    for (const wchar_t* name : kPlantedNames) ASSERT_TRUE(planted.PlantDll(folder / name));

    std::vector<fs::path> modulesAtTheDialog;
    bool dialogShown = false;
    bool ended = false;
    {
        // Started from its own folder, as a double click starts it.
        StartedProgram started(program, folder);
        ASSERT_TRUE(started.Started());
        const HWND main = started.WaitForWindow(nullptr, L"Lockvane");
        if (main != nullptr) {
            PostCommand(main, IDC_ADD_FILES);
            const HWND open = started.WaitForWindow(L"#32770", nullptr, main);
            dialogShown = open != nullptr;
            if (dialogShown) {
                modulesAtTheDialog = started.LoadedModules();
                PostCommand(open, IDCANCEL);
            }
            PostMessageW(main, WM_CLOSE, 0, 0);
            ended = started.WaitForEnd();
        }
    }

    // Each mark is checked whatever happened above: a plant loaded at the
    // start may well be what kept the program from getting further.
    for (const wchar_t* name : kPlantedNames) {
        EXPECT_FALSE(PlantedFiles::Ran(folder / name))
            << "the planted " << fs::path(name) << " was loaded";
    }
    EXPECT_TRUE(dialogShown) << "the program did not get as far as its open dialog";
    EXPECT_TRUE(ended) << "the program did not end when closed";
    // The paths above did load the DLLs whose imports the plants are named for.
    const fs::path system = SystemFolder();
    EXPECT_TRUE(HasModule(modulesAtTheDialog, system, L"shell32.dll"));
    EXPECT_TRUE(HasModule(modulesAtTheDialog, system, L"comdlg32.dll"));
    for (const fs::path& module : modulesAtTheDialog) {
        if (lstrcmpiW(module.filename().c_str(), L"lockvane.exe") == 0) continue;
        EXPECT_NE(lstrcmpiW(module.parent_path().c_str(), folder.c_str()), 0) << module;
    }
}

}  // namespace
}  // namespace lockvane::testing
