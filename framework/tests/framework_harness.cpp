/*
 * Drives real windows from inside their own modal loops, where the test's code is blocked in
 * DoModal. Delayed work waits in a map keyed by thread timer and runs when some loop dispatches
 * that timer; polling, step sequences and message box answers are built on it. Work meant for one
 * dialog travels instead as a heap-allocated function in a posted message, which the dialog runs
 * and frees. Nothing here is locked, so scheduling and running belong on the one thread that owns
 * the windows.
 */
#include "framework_harness.h"

#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "framework/command_ids.h"

namespace lockvane::testing {

HelpFile::HelpFile(const std::filesystem::path& path) : path_(path) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // constructor returns.
    std::ofstream(path_) << "help";
}

HelpFile::~HelpFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

namespace {

constexpr UINT kRunPosted = WM_APP + 0x100;

std::map<UINT_PTR, std::function<void()>>& PendingWork() {
    static std::map<UINT_PTR, std::function<void()>> pending;
    return pending;
}

// A timer repeats until killed, so it is killed first; otherwise a modal loop inside the work
// would let it fire again.
void CALLBACK RunPendingWork(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    auto found = PendingWork().find(timer);
    if (found == PendingWork().end()) return;
    // The work is moved out and its entry erased before the call, since it may schedule more work
    // and so change the map.
    const std::function<void()> work = std::move(found->second);
    PendingWork().erase(found);
    work();
}

std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

BOOL CALLBACK ReadBoxChild(HWND child, LPARAM context) {
    auto* seen = reinterpret_cast<MessageBoxSeen*>(context);
    if (ClassOf(child) != "Static") return TRUE;
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    // The type is a number within the mask, not a flag: SS_ICON is 3, so testing bits alone would
    // also match SS_CENTER, which is 1.
    if ((style & SS_TYPEMASK) == SS_ICON) {
        seen->icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    } else if (const std::string text = WindowText(child); !text.empty()) {
        seen->text = text;
    }
    return TRUE;
}

// Message boxes and other standard dialogs share the class #32770 with the framework's own, which
// FromHandle rules out. Returning FALSE stops at the first match.
BOOL CALLBACK FindBox(HWND window, LPARAM context) {
    if (ClassOf(window) == "#32770" && IsWindowVisible(window) &&
        CDialog::FromHandle(window) == nullptr) {
        *reinterpret_cast<HWND*>(context) = window;
        return FALSE;
    }
    return TRUE;
}

// Looks again every 20 ms while tries are left; 200 tries take about four seconds. After that
// `seen.found` stays false. `seen` is held by reference and must outlive the wait.
void AnswerWhenSeen(MessageBoxSeen& seen, int answer, int triesLeft) {
    const HWND box = FindMessageBox();
    if (box == nullptr) {
        if (triesLeft > 0)
            RunSoon([&seen, answer, triesLeft] { AnswerWhenSeen(seen, answer, triesLeft - 1); },
                    20);
        return;
    }
    seen = ReadMessageBox(box);
    PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
}

}  // namespace

TestApp::TestApp() { Startup(GetModuleHandleA(nullptr)); }

bool TestApp::OnCommand(UINT id) {
    if (id != kHelpCommand) return false;
    OnHelp();
    return true;
}

BOOL ScriptedDialog::OnInitDialog() {
    events.push_back("init");
    return onInit ? onInit(*this) : CDialog::OnInitDialog();
}

void ScriptedDialog::DoDataExchange() { events.push_back("exchange"); }

// Events are recorded before the test's handler is called, so they are kept even when it consumes
// the message or throws.
bool ScriptedDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // The modal run hides with ShowWindow; DestroyWindow hides a top-level
    // window without this message, so "hide" is the run's alone.
    if (message == WM_SHOWWINDOW && wParam == FALSE) events.push_back("hide");
    if (message == WM_DESTROY) events.push_back("destroy");
    if (message == kRunPosted) {
        // Takes back ownership from PostToDialog, so the function is freed even if the work
        // throws.
        std::unique_ptr<std::function<void()>> work(
            reinterpret_cast<std::function<void()>*>(lParam));
        (*work)();
        return true;
    }
    return onMessage ? onMessage(*this, message, wParam, lParam, result) : false;
}

void RunSoon(std::function<void()> work, UINT delayMs) {
    // Without a window the system picks a new timer id. Storing the work afterwards is in time,
    // because the callback runs only when a message loop dispatches it.
    const UINT_PTR timer = SetTimer(nullptr, 0, delayMs, &RunPendingWork);
    PendingWork()[timer] = std::move(work);
}

namespace {

// A condition that already holds runs the work at once, within the caller's call and not from the
// loop.
void PollUntilReady(std::function<bool()> ready, std::function<void()> work, int triesLeft) {
    if (triesLeft > 0 && !ready()) {
        RunSoon(
            [ready = std::move(ready), work = std::move(work), triesLeft]() mutable {
                PollUntilReady(std::move(ready), std::move(work), triesLeft - 1);
            },
            20);
        return;
    }
    work();
}

// The shared pointer keeps the steps alive between loop turns. The next condition is first looked
// at after this step's work returns, so a step that opens a modal dialog holds up the rest until
// it closes.
void RunStepsFrom(std::shared_ptr<std::vector<Step>> steps, size_t next) {
    if (next >= steps->size()) return;
    RunWhen((*steps)[next].ready, [steps, next] {
        (*steps)[next].work();
        RunStepsFrom(steps, next + 1);
    });
}

}  // namespace

void RunWhen(std::function<bool()> ready, std::function<void()> work) {
    PollUntilReady(std::move(ready), std::move(work), 500);
}

void RunSteps(std::vector<Step> steps) {
    RunStepsFrom(std::make_shared<std::vector<Step>>(std::move(steps)), 0);
}

void PostToDialog(ScriptedDialog& dialog, std::function<void()> work) {
    auto* posted = new std::function<void()>(std::move(work));
    PostMessageA(dialog.GetSafeHwnd(), kRunPosted, 0, reinterpret_cast<LPARAM>(posted));
}

HWND FindMessageBox() {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
    return box;
}

MessageBoxSeen ReadMessageBox(HWND box) {
    MessageBoxSeen seen;
    seen.found = true;
    seen.caption = WindowText(box);
    seen.topmost = (GetWindowLongA(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    const HWND owner = GetWindow(box, GW_OWNER);
    // A box without an owner counts as having an enabled one.
    seen.ownerEnabled = owner == nullptr || IsWindowEnabled(owner);
    EnumChildWindows(box, &ReadBoxChild, reinterpret_cast<LPARAM>(&seen));
    return seen;
}

void AnswerNextMessageBox(MessageBoxSeen& seen, int answer) {
    RunSoon([&seen, answer] { AnswerWhenSeen(seen, answer, 200); }, 20);
}

void DrainQueue() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // A quit message is dropped; anything else is dispatched, so posted work that is still
        // waiting runs here.
        if (message.message != WM_QUIT) DispatchMessageA(&message);
    }
}

bool AnyModifierHeld() {
    return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

void PressKeys(const std::vector<WORD>& held, WORD key) {
    std::vector<INPUT> inputs;
    auto add = [&](WORD vk, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    for (WORD k : held) add(k, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    // Released in reverse: Ctrl and Shift around F1 give Ctrl down, Shift down, F1 down, F1 up,
    // Shift up, Ctrl up.
    for (auto k = held.rbegin(); k != held.rend(); ++k) add(*k, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace lockvane::testing
