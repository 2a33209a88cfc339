// F1 on the real window system: the help request travels up to a top-level
// window, which sends the Help command to the main window and so to the
// application, which starts the help engine with the focused dialog's context.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/temp_folder.h"
#include "framework/command_ids.h"
#include "framework_harness.h"
#include "planted_files.h"
#include "test_dialogs.h"
#include "testing/case_names.h"

namespace lockvane::testing {
namespace {

class HelpTest : public ::testing::Test, private HelpEngine {
protected:
    void SetUp() override { app.SetHelpEngine(*this); }
    BOOL Show(HWND window, const char* file, UINT command, ULONG_PTR context) override {
        calls.push_back(HelpCall{window, file, command, context, AnyModifierHeld()});
        return engineSucceeds ? TRUE : FALSE;
    }
    void TearDown() override { DrainQueue(); }

    // Runs the main dialog; `script` runs once it is shown and focused, and
    // the dialog ends once the help engine has been called `expectedCalls` times.
    void RunMain(size_t expectedCalls, std::function<void(ScriptedDialog&)> script) {
        RunMainUntil([&] { return calls.size() >= expectedCalls; }, std::move(script));
    }

    // The same, ending the dialog once `done` holds.
    void RunMainUntil(std::function<bool()> done, std::function<void(ScriptedDialog&)> script) {
        ScriptedDialog main(IDD_TEST_MAIN);
        app.SetMainWindow(&main);
        main.onInit = [&](ScriptedDialog& d) {
            PostToDialog(d, [&] {
                SetForegroundWindow(d.GetSafeHwnd());
                script(d);
                RunWhen(done, [&d] { d.EndDialog(IDOK); });
            });
            return TRUE;
        };
        main.DoModal();
    }

    static std::string ExpectedHelpFile() {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string file = path;
        return file.substr(0, file.rfind('.')) + ".HLP";
    }

    TestApp app;
    std::vector<HelpCall> calls;
    bool engineSucceeds = true;
};

// With the help file there, F1 calls the help engine as it always has.
class HelpWithFileTest : public HelpTest {
protected:
    HelpFile helpFile{app.HelpFileWidePath()};
};

TEST_F(HelpWithFileTest, F1InTheMainWindowStartsHelpWithItsContext) {
    HWND mainWindow = nullptr;
    RunMain(1, [&](ScriptedDialog& d) {
        mainWindow = d.GetSafeHwnd();
        SetFocus(GetDlgItem(d.GetSafeHwnd(), IDC_TEST_EDIT));
        PressKeys({}, VK_F1);
    });

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, mainWindow);
    EXPECT_EQ(calls[0].file, ExpectedHelpFile());
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(calls[0].context, kDialogHelpContextBase + IDD_TEST_MAIN);
}

TEST_F(HelpWithFileTest, F1InABoxOverTheMainWindowUsesTheBoxsContext) {
    HWND mainWindow = nullptr;
    RunMain(1, [&](ScriptedDialog& d) {
        mainWindow = d.GetSafeHwnd();
        ScriptedDialog box(IDD_TEST_BOX);
        box.onInit = [&](ScriptedDialog& b) {
            PostToDialog(b, [&] {
                PressKeys({}, VK_F1);
                RunWhen([&] { return !calls.empty(); }, [&b] { b.EndDialog(IDOK); });
            });
            return TRUE;
        };
        box.DoModal();
    });

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].window, mainWindow) << "help belongs to the main window";
    EXPECT_EQ(calls[0].context, kDialogHelpContextBase + IDD_TEST_BOX);
}

struct ModifierCase {
    const char* name;
    WORD key;
};

const ModifierCase kModifiers[] = {
    {"Shift", VK_SHIFT},
    {"Ctrl", VK_CONTROL},
    {"Alt", VK_MENU},
};

class HelpModifierTest : public HelpWithFileTest,
                         public ::testing::WithParamInterface<ModifierCase> {};

TEST_P(HelpModifierTest, F1WithAModifierDoesNothing) {
    RunMain(1, [](ScriptedDialog& d) {
        SetFocus(GetDlgItem(d.GetSafeHwnd(), IDC_TEST_EDIT));
        // The plain F1 behind it proves the keys arrived; input is handled in
        // order, so once it has reached the engine the first has been handled.
        PressKeys({GetParam().key}, VK_F1);
        PressKeys({}, VK_F1);
    });

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].modifierHeld) << "only the plain F1 starts help";
}

INSTANTIATE_TEST_SUITE_P(Modifiers, HelpModifierTest, ::testing::ValuesIn(kModifiers),
                         CaseName<ModifierCase>);

TEST_F(HelpWithFileTest, AFailingHelpEngineIsReported) {
    engineSucceeds = false;
    MessageBoxSeen seen;
    RunMain(1, [&](ScriptedDialog&) {
        AnswerNextMessageBox(seen);
        PressKeys({}, VK_F1);
    });

    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.text, "Failed to launch help.");
    EXPECT_EQ(seen.caption, "framework_help_test");
    EXPECT_EQ(seen.icon, LoadIconA(nullptr, IDI_EXCLAMATION));
    EXPECT_FALSE(seen.topmost);
}

TEST_F(HelpTest, TheHelpFileIsTheProgramsPathWithHlp) {
    EXPECT_EQ(app.HelpFilePath(), ExpectedHelpFile());
    EXPECT_EQ(std::filesystem::path(app.HelpFileWidePath()),
              std::filesystem::path(ExpectedHelpFile()));
}

// Without a help file the engine is not started: the failure box says so at once.
TEST_F(HelpTest, WithoutAHelpFileF1ShowsTheFailureBoxAndStartsNothing) {
    ASSERT_FALSE(std::filesystem::exists(app.HelpFileWidePath()));
    MessageBoxSeen seen;
    RunMainUntil([&] { return seen.found; },
                 [&](ScriptedDialog& d) {
                     SetFocus(GetDlgItem(d.GetSafeHwnd(), IDC_TEST_EDIT));
                     AnswerNextMessageBox(seen);
                     PressKeys({}, VK_F1);
                 });

    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.text, "Failed to launch help.");
    EXPECT_EQ(seen.caption, "framework_help_test");
    EXPECT_EQ(seen.icon, LoadIconA(nullptr, IDI_EXCLAMATION));
}

// A directory of that name is no help file either.
TEST_F(HelpTest, AFolderNamedLikeTheHelpFileIsNoHelpFile) {
    const std::filesystem::path folder = app.HelpFileWidePath();
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    MessageBoxSeen seen;
    RunMainUntil([&] { return seen.found; },
                 [&](ScriptedDialog&) {
                     AnswerNextMessageBox(seen);
                     PressKeys({}, VK_F1);
                 });
    std::filesystem::remove(folder);

    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(seen.text, "Failed to launch help.");
}

// The help viewers that show up while this lives, each ended as soon as its
// window is there: the system's viewer would otherwise wait on its own box
// about a help file that is none, and the help request with it.
class HelpViewers {
public:
    HelpViewers() : watch_([this] { Watch(); }) {}
    ~HelpViewers() {
        stop_ = true;
        watch_.join();
    }
    HelpViewers(const HelpViewers&) = delete;
    HelpViewers& operator=(const HelpViewers&) = delete;

    // The program files of the viewers ended so far.
    std::vector<std::filesystem::path> Ended() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return ended_;
    }

private:
    void Watch() {
        while (!stop_) {
            if (const HWND viewer = FindWindowW(L"MS_WINHELP", nullptr)) End(viewer);
            Sleep(20);
        }
    }

    void End(HWND viewer) {
        DWORD id = 0;
        GetWindowThreadProcessId(viewer, &id);
        const HANDLE process =
            OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
        if (process == nullptr) return;
        wchar_t path[MAX_PATH] = {};
        DWORD length = MAX_PATH;
        QueryFullProcessImageNameW(process, 0, path, &length);
        TerminateProcess(process, 0);
        WaitForSingleObject(process, 10000);
        CloseHandle(process);
        std::lock_guard<std::mutex> lock(mutex_);
        ended_.emplace_back(std::wstring(path, length));
    }

    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::filesystem::path> ended_;
    std::thread watch_;
};

std::filesystem::path WindowsFolder() {
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length));
}

// The real help engine, with a help viewer planted beside the program and in
// the current folder, where a start by bare name would find one before the
// system's own.
class PlantedViewerTest : public HelpTest {
protected:
    void SetUp() override {
        HelpTest::SetUp();
        app.SetHelpEngine(RealHelpEngine());
        ASSERT_TRUE(planted.PlantProgram(ProgramFolder() / kViewer));
        ASSERT_TRUE(planted.PlantProgram(currentFolder / kViewer));
        inCurrent = std::make_unique<CurrentFolder>(currentFolder);
        ASSERT_TRUE(inCurrent->Entered());
    }

    // F1 in the main window, until the failure box shows; what it said.
    MessageBoxSeen PressF1UntilTheFailureBox() {
        MessageBoxSeen seen;
        RunMainUntil([&] { return seen.found; },
                     [&](ScriptedDialog&) {
                         AnswerNextMessageBox(seen);
                         PressKeys({}, VK_F1);
                     });
        return seen;
    }

    void ExpectNoPlantedViewerRan() const {
        EXPECT_FALSE(PlantedFiles::Ran(ProgramFolder() / kViewer));
        EXPECT_FALSE(PlantedFiles::Ran(currentFolder / kViewer));
    }

    static constexpr const wchar_t* kViewer = L"winhlp32.exe";
    TempFolder current;
    const std::filesystem::path currentFolder = std::filesystem::u8path(current.Root());
    PlantedFiles planted;
    std::unique_ptr<CurrentFolder> inCurrent;
};

// Without a help file the engine is not asked to start its viewer at all.
TEST_F(PlantedViewerTest, WithoutAHelpFileAPlantedHelpViewerIsNotRun) {
    EXPECT_EQ(PressF1UntilTheFailureBox().text, "Failed to launch help.");
    ExpectNoPlantedViewerRan();
}

// With a help file to show, F1 starts the system's own help viewer by its
// full path, and no planted one. (The help file is none that the viewer can
// show, so F1 ends with the failure box once the viewer is ended.)
TEST_F(PlantedViewerTest, WithAHelpFileF1StartsTheSystemsHelpViewerAndNoPlantedOne) {
    HelpFile helpFile(app.HelpFileWidePath());
    std::vector<std::filesystem::path> ended;
    {
        HelpViewers viewers;
        PressF1UntilTheFailureBox();
        ended = viewers.Ended();
    }

    ExpectNoPlantedViewerRan();
    ASSERT_EQ(ended.size(), 1u) << "one viewer started";
    EXPECT_EQ(lstrcmpiW(ended[0].c_str(), (WindowsFolder() / kViewer).c_str()), 0) << ended[0];
}

// A folder whose name has no form in the ANSI code page: the child run of
// the test below finds itself there.
const wchar_t kNonAnsiFolder[] = L"\u0421\u043f\u0440\u0430\u0432\u043a\u0430";

// The help engine takes ANSI names only; for a help file whose path has no
// exact ANSI form it would be handed a look-alike, another file's name. Such
// a file counts as absent. The test runs again from a copy of this program
// in such a folder, with the help file beside it.
TEST_F(HelpTest, AHelpFileWhosePathHasNoAnsiFormCountsAsAbsent) {
    const std::wstring self = L"HelpTest.AHelpFileWhosePathHasNoAnsiFormCountsAsAbsent";
    if (ProgramFolder().filename() != kNonAnsiFolder) {
        TempFolder temp;
        const std::filesystem::path folder = std::filesystem::u8path(temp.Root()) / kNonAnsiFolder;
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        const std::filesystem::path copy = folder / std::filesystem::path(program).filename();
        ASSERT_TRUE(CopyFileW(program, copy.c_str(), TRUE));
        std::filesystem::path helpFile = copy;
        helpFile.replace_extension(L".HLP");
        std::ofstream(helpFile) << "help";

        std::wstring commandLine = L"\"" + copy.wstring() + L"\" --gtest_filter=" + self;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child = {};
        ASSERT_TRUE(CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                                   nullptr, folder.c_str(), &startup, &child));
        WaitForSingleObject(child.hProcess, INFINITE);
        DWORD status = 1;
        GetExitCodeProcess(child.hProcess, &status);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        EXPECT_EQ(status, 0u) << "the run from the copy failed";
        return;
    }

    ASSERT_NE(GetACP(), static_cast<UINT>(CP_UTF8)) << "every path has a UTF-8 form";
    ASSERT_TRUE(std::filesystem::exists(app.HelpFileWidePath())) << "the help file is there";
    EXPECT_EQ(app.HelpFilePath(), "");
    MessageBoxSeen seen;
    RunMainUntil([&] { return seen.found; },
                 [&](ScriptedDialog&) {
                     AnswerNextMessageBox(seen);
                     PressKeys({}, VK_F1);
                 });
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(seen.text, "Failed to launch help.");
}

}  // namespace
}  // namespace lockvane::testing
