// What the framework's window tests share: an application object, a dialog
// whose handlers the test supplies, work scheduled inside a modal loop, and
// the message boxes the framework opens, found and answered.
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/dialog.h"
#include "framework/win_app.h"

namespace lockvane::testing {

// The current application while it lives, started on this test program's
// file, with the Help command in its map.
class TestApp final : public CWinApp {
public:
    TestApp();
    bool OnCommand(UINT id) override;
};

// A help file at `path` for as long as this lives: the help engine is only
// started for a file that is there.
class HelpFile {
public:
    explicit HelpFile(const std::filesystem::path& path);
    ~HelpFile();
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;

private:
    std::filesystem::path path_;
};

// A dialog whose handlers are the test's, recording what happened to it.
class ScriptedDialog : public CDialog {
public:
    using Handler = std::function<bool(ScriptedDialog& dialog, UINT message, WPARAM wParam,
                                       LPARAM lParam, LRESULT& result)>;

    explicit ScriptedDialog(UINT templateId, HWND parent = nullptr) : CDialog(templateId, parent) {}

    std::function<BOOL(ScriptedDialog&)> onInit;  // instead of the base's OnInitDialog
    Handler onMessage;                            // sees every message first
    std::vector<std::string> events;              // "init", "exchange", "hide", "destroy"

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

// Runs `work` from this thread's message loop (whichever loop is running)
// after `delayMs`; several may wait at once.
void RunSoon(std::function<void()> work, UINT delayMs = 10);

// Runs `work` from the message loop as soon as `ready` holds, looking every
// 20 ms for at most ten seconds; then it runs anyway, so that a test that
// waits for something that never happens fails instead of hanging.
void RunWhen(std::function<bool()> ready, std::function<void()> work);

// Steps run one after another from whichever message loop is running, each
// once its condition holds.
struct Step {
    std::function<bool()> ready;
    std::function<void()> work;
};
void RunSteps(std::vector<Step> steps);

// Runs `work` once the dialog's modal loop turns: posted to the window from
// its initialisation, so it runs after the window is shown.
void PostToDialog(ScriptedDialog& dialog, std::function<void()> work);

struct MessageBoxSeen {
    bool found = false;
    std::string caption;
    std::string text;
    HICON icon = nullptr;  // not owned: the shared system icon the box shows
    bool topmost = false;  // system-modal boxes stay above every window
    bool ownerEnabled = true;
};

// The first visible dialog of this thread that no CDialog owns: a message box.
HWND FindMessageBox();
MessageBoxSeen ReadMessageBox(HWND box);

// Waits, from inside the box's own loop, for a message box; reads it and
// answers it with `answer`. The result is filled in when the box was seen.
void AnswerNextMessageBox(MessageBoxSeen& seen, int answer = IDOK);

// One call of the help engine, as the test's stand-in for WinHelpA saw it.
struct HelpCall {
    HWND window = nullptr;
    std::string file;
    UINT command = 0;
    ULONG_PTR context = 0;
    bool modifierHeld = false;  // Shift, Ctrl or Alt down when help started
};

bool AnyModifierHeld();

// Keys pressed as the user would, through the system's input queue, so that
// the dialog manager and GetKeyState see them as real: `held` go down first
// and come up last around one press of `key`.
void PressKeys(const std::vector<WORD>& held, WORD key);

// Removes whatever is left in this thread's queue (a quit message included).
void DrainQueue();

}  // namespace lockvane::testing
