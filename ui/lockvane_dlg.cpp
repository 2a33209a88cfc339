#include "ui/lockvane_dlg.h"

#include <shellapi.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/unicode_text.h"
#include "framework/command_ids.h"
#include "framework/file_dialog.h"
#include "framework/handles.h"
#include "framework/system_dlls.h"
#include "framework/wait_cursor.h"
#include "framework/win_app.h"
#include "settings/placement.h"
#include "settings/saved_settings.h"
#include "settings/settings_key.h"
#include "ui/about_dlg.h"
#include "ui/message_box_prompt.h"
#include "ui/res/maker.h"
#include "ui/res/resource.h"
#include "ui/rules/window_rules.h"
#include "ui/secret_text.h"

namespace lockvane {
namespace {

// The file dialog adds OFN_EXPLORER itself.
constexpr DWORD kAddFilesFlags =
    OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
static_assert(kAddFilesFlags == 0x1206);
// Room for a selection of some hundred files with long names.
constexpr std::size_t kAddFilesResultChars = 32768;
constexpr std::size_t kAddFilesTitleChars = 64;
constexpr const wchar_t kAddFilesFilterLabel[] = L"All files";
constexpr const wchar_t kAddFilesFilterPattern[] = L"*.*";
constexpr const wchar_t kAddFilesInitialName[] = L"*.*";

constexpr const char kTooManyFilesText[] =
    "Too many files were chosen at once.\nPlease add them in several smaller selections.";
constexpr const char kPasswordCodePageText[] =
    "The password has characters that this system's code page cannot hold.\n"
    "Please choose a password without them.";

constexpr const char kBrowserFailedText[] = "An error occurred in opening your web browser";
constexpr const char kBrowserFailedCaptionStart[] = "Web view: ";

// Past this, ShellExecuteA's result is success rather than an error number.
constexpr UINT_PTR kShellExecuteLastError = 32;

constexpr std::size_t kMenuTextChars = 256;

// WM_SYSCOMMAND's command is in the upper twelve bits; the system uses the
// lower four itself.
constexpr WPARAM kSystemCommandMask = 0xFFF0;

// DragQueryFileW's index that asks for the number of dropped files.
constexpr UINT kDroppedFileCount = 0xFFFFFFFF;

// The timer that tries again to remove the files a run had to leave behind.
constexpr UINT_PTR kLeftoverTimer = 1;
constexpr UINT kLeftoverRetryMs = 2000;

class SystemShell final : public ShellLauncher {
public:
    HINSTANCE Execute(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                      INT show) override {
        return system_dlls::ShellExecuteA(owner, verb, file, parameters, directory, show);
    }
};

class WaitCursorIndicator final : public BusyIndicator {
public:
    void Show() override { cursor_.Show(); }
    void Hide() override { cursor_.Hide(); }

private:
    WaitCursor cursor_;
};

// What a dropped name is reckoned to take in the list box before it is read.
constexpr std::size_t kDroppedNameBytes = 32;

// Rows added or taken out while this lives are drawn once, at its end: a list
// box redrawn for every row of a thousand takes seconds.
class ListRedrawPause {
public:
    explicit ListRedrawPause(HWND list, std::size_t rowsToCome = 0, std::size_t textBytes = 0)
        : list_(list) {
        if (rowsToCome > 0)
            ::SendMessageA(list_, LB_INITSTORAGE, rowsToCome, static_cast<LPARAM>(textBytes));
        ::SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
    }
    ~ListRedrawPause() {
        ::SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(list_, nullptr, TRUE);
    }
    ListRedrawPause(const ListRedrawPause&) = delete;
    ListRedrawPause& operator=(const ListRedrawPause&) = delete;

private:
    HWND list_;  // not owned
};

// The close box, Alt+F4 and the system menu's Close: each ends the dialog as
// Escape does.
bool IsCloseRequest(UINT message, WPARAM wParam) {
    return message == WM_CLOSE ||
           (message == WM_SYSCOMMAND && (wParam & kSystemCommandMask) == SC_CLOSE);
}

std::string LoadResourceString(UINT id) {
    char text[kMenuTextChars] = {};
    int length = ::LoadStringA(CurrentInstance(), id, text, static_cast<int>(sizeof text));
    return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

int ListCount(HWND list) { return static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0)); }
int ListSelection(HWND list) { return static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0)); }

// The run's own entry checks come first and stay silent (the texts are
// compared as typed: their bytes could hide a difference); a password the
// code page cannot hold is refused before anything is touched.
bool PasswordsPassEntry(const CSecretText& password, const CSecretText& verification,
                        std::size_t entries, UserPrompt& prompt) {
    switch (CheckRunEntry(entries, password.Text(), verification.Text())) {
    case RunEntry::kRun:
        return true;
    case RunEntry::kRefuseCodePage:
        prompt.ShowError(kPasswordCodePageText, kErrorCaption);
        return false;
    case RunEntry::kEndSilently:
        break;
    }
    return false;
}

}  // namespace

ShellLauncher& RealShellLauncher() {
    static SystemShell shell;
    return shell;
}

struct CLockvaneDlg::CommandHandler {
    WORD controlId;
    WORD notification;
    void (CLockvaneDlg::*handle)();
};

const CLockvaneDlg::CommandHandler CLockvaneDlg::kCommandHandlers[] = {
    {IDC_EXIT, BN_CLICKED, &CLockvaneDlg::OnExit},
    {IDC_ADD_FILES, BN_CLICKED, &CLockvaneDlg::OnAddFiles},
    {IDC_RUN, BN_CLICKED, &CLockvaneDlg::OnRun},
    {IDC_REMOVE_FILE, BN_CLICKED, &CLockvaneDlg::OnRemoveFile},
    {IDC_WEB, BN_CLICKED, &CLockvaneDlg::OnWeb},
    {IDC_FILE_LIST, LBN_SELCHANGE, &CLockvaneDlg::UpdateButtons},
    {IDC_PASSWORD, EN_CHANGE, &CLockvaneDlg::UpdateButtons},
    {IDC_VERIFY, EN_CHANGE, &CLockvaneDlg::UpdateButtons},
};

CLockvaneDlg::CLockvaneDlg(HWND parent)
    : CDialog(IDD_MAIN, parent),
      icon_(::LoadIconA(CurrentInstance(), MAKEINTRESOURCEA(IDR_MAINFRAME))) {}

CLockvaneDlg::~CLockvaneDlg() = default;

BOOL CLockvaneDlg::OnInitDialog() {
    // Open for the whole initialisation; RestoreSettings closes it.
    CSettingsKey settings(kSettingsKeyName);
    CDialog::OnInitDialog();
    AddAboutItem();
    SetIcons();
    fileList_ = Control(IDC_FILE_LIST);
    files_ = std::make_unique<PendingFileList>();
    system_dlls::DragAcceptFiles(Window(), TRUE);
    RestoreSettings(settings);
    return TRUE;  // the dialog manager focuses the first tab stop, "&Add files..."
}

bool CLockvaneDlg::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    result = 0;
    if (running_ && IsCloseRequest(message, wParam)) {
        // The system would drop a close asked of the window disabled under
        // a question box; it is kept for after the run instead.
        AskToEnd(EndRequest::kCancel);
        return true;
    }
    if (running_ && IgnoredDuringRun(message, wParam)) {
        // A drop that came in during the run is released unread.
        if (message == WM_DROPFILES) CDropHandle released(reinterpret_cast<HDROP>(wParam));
        return true;
    }
    switch (message) {
    case WM_SYSCOMMAND:
        return OnSysCommand(wParam);
    case WM_PAINT:
        return OnPaint();
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(icon_);
        return true;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return true;
    case WM_TIMER:
        if (wParam != kLeftoverTimer) return false;
        // A run tries them itself, at its end.
        if (!running_) RemoveLeftovers();
        return true;
    case WM_DESTROY:
        OnDestroy();
        return false;  // the framework has its own part in a window's end
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam));
    default:
        return false;
    }
}

// While a run holds the window, only other programs can reach it (the
// question boxes' loops deliver what they post; the run's looks at the queue
// answer what they send). Nothing they ask may change the list under the run
// or open a loop of its own inside it; a request to end waits for the run.
bool CLockvaneDlg::IgnoredDuringRun(UINT message, WPARAM wParam) const {
    switch (message) {
    case WM_DROPFILES:
        return true;
    case WM_SYSCOMMAND:
        return (wParam & kSystemCommandMask) == IDM_ABOUTBOX;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ADD_FILES:
        case IDC_REMOVE_FILE:
        case IDC_RUN:
        case IDC_WEB:
        case kHelpCommand:
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

void CLockvaneDlg::AskToEnd(EndRequest request) {
    if (endAfterRun_ == EndRequest::kNone) endAfterRun_ = request;
}

void CLockvaneDlg::OnOK() {
    if (running_) return AskToEnd(EndRequest::kOK);
    CDialog::OnOK();
}

void CLockvaneDlg::OnCancel() {
    if (running_) return AskToEnd(EndRequest::kCancel);
    CDialog::OnCancel();
}

bool CLockvaneDlg::OnProgress(const std::string&, std::uint64_t, std::uint64_t) {
    LookAtMessages();
    return true;  // the window never stops a run
}

void CLockvaneDlg::OnWaiting() { LookAtMessages(); }

void CLockvaneDlg::LookAtMessages() {
    const ULONGLONG now = ::GetTickCount64();
    if (!IsTimeToLookAtMessages(now, lastLook_)) return;
    lastLook_ = now;
    // Answers what other programs send, and only that: posted messages and
    // input stay queued until the run has ended, and no mouse message is
    // looked at that would put the arrow back over the wait cursor.
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

void CLockvaneDlg::RemoveLeftovers() {
    RetryLeftoverRemovals(RealFileAccess());
    ScheduleLeftoverRemoval();
}

void CLockvaneDlg::ScheduleLeftoverRemoval() {
    // Another program still holds a file a run gave up: it is tried again
    // now and then while the window is open, and once more as it ends.
    if (LeftoverCount() == 0) {
        ::KillTimer(Window(), kLeftoverTimer);
    } else {
        ::SetTimer(Window(), kLeftoverTimer, kLeftoverRetryMs, nullptr);
    }
}

bool CLockvaneDlg::OnCommand(WORD controlId, WORD notification) {
    for (const CommandHandler& handler : kCommandHandlers) {
        if (handler.controlId == controlId && handler.notification == notification) {
            (this->*handler.handle)();
            return true;
        }
    }
    return false;
}

bool CLockvaneDlg::OnSysCommand(WPARAM command) {
    if ((command & kSystemCommandMask) != IDM_ABOUTBOX) return false;
    CAboutDlg about;
    about.DoModal();
    return true;
}

bool CLockvaneDlg::OnPaint() {
    HWND window = Window();
    if (!::IsIconic(window)) {
        UpdateButtons();
        return false;  // the dialog's own painting
    }
    CPaintDC dc(window);
    ::SendMessageA(window, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.Handle()), 0);
    RECT client{};
    ::GetClientRect(window, &client);
    int x = MinimizedIconOffset(client.right - client.left, ::GetSystemMetrics(SM_CXICON));
    int y = MinimizedIconOffset(client.bottom - client.top, ::GetSystemMetrics(SM_CYICON));
    ::DrawIcon(dc.Handle(), x, y, icon_);
    return true;
}

void CLockvaneDlg::OnDropFiles(HDROP dropHandle) {
    {
        CDropHandle drop(dropHandle);
        const UINT count =
            system_dlls::DragQueryFileW(drop.Handle(), kDroppedFileCount, nullptr, 0);
        ListRedrawPause adding(fileList_, count, count * kDroppedNameBytes);
        for (UINT index = 0; index < count; ++index) {
            const UINT length = system_dlls::DragQueryFileW(drop.Handle(), index, nullptr, 0);
            std::vector<wchar_t> name(length + 2);
            const UINT copied =
                system_dlls::DragQueryFileW(drop.Handle(), index, name.data(), length + 1);
            AppendFile(WideToUtf8(std::wstring(name.data(), copied)));
        }
    }
    UpdateButtons();
}

void CLockvaneDlg::OnDestroy() {
    SaveSettings();
    ::KillTimer(Window(), kLeftoverTimer);
    RetryLeftoverRemovals(RealFileAccess());
}

void CLockvaneDlg::AppendFile(const std::string& path) {
    // An initialisation cut short by a failure left no list: no row either.
    if (files_ == nullptr) return;
    const std::u16string name = Utf8ToUtf16(DisplayName(path));
    const LRESULT row =
        ::SendMessageW(fileList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // A list box out of room takes no row; the entry is left out with it, so
    // that row i still shows entry i.
    if (row < 0) return;
    try {
        files_->push_back(path);
    } catch (...) {
        ::SendMessageA(fileList_, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
        throw;
    }
}

void CLockvaneDlg::RemoveFileAt(std::size_t position) {
    if (files_ == nullptr || position >= files_->size()) return;
    ::SendMessageA(fileList_, LB_DELETESTRING, position, 0);
    files_->erase(files_->begin() + static_cast<std::ptrdiff_t>(position));
}

void CLockvaneDlg::UpdateButtons() {
    const CSecretText password(Window(), IDC_PASSWORD);
    const CSecretText verify(Window(), IDC_VERIFY);
    const int rows = ListCount(fileList_);
    const ButtonStates states =
        EnabledButtons(static_cast<std::size_t>(rows > 0 ? rows : 0), password.Text(),
                       verify.Text(), ListSelection(fileList_));
    const struct {
        int id;
        bool enabled;
    } buttons[] = {{IDC_RUN, states.run}, {IDC_REMOVE_FILE, states.removeFile}};
    for (const auto& button : buttons) {
        HWND control = Control(button.id);
        // A disabled control cannot keep the focus; leave it on the next tab
        // stop so that the keyboard still works.
        if (!button.enabled && ::GetFocus() == control) {
            ::SendMessageA(Window(), WM_NEXTDLGCTL, 0, FALSE);
        }
        ::EnableWindow(control, button.enabled ? TRUE : FALSE);
    }
}

void CLockvaneDlg::OnAddFiles() {
    CFileDialog dialog(Window());
    dialog.m_ofn.lpstrDefExt = nullptr;
    dialog.m_ofn.Flags = kAddFilesFlags;
    dialog.SetFileNameBuffer(kAddFilesResultChars, kAddFilesInitialName);
    dialog.SetFileTitleBuffer(kAddFilesTitleChars);
    dialog.SetFilter(std::wstring(kAddFilesFilterLabel) + L'\0' + kAddFilesFilterPattern);
    const bool chosen = dialog.DoModal() == IDOK;
    if (!chosen && dialog.LastError() != FNERR_BUFFERTOOSMALL) return;

    const std::vector<wchar_t>& buffer = dialog.FileNameBuffer();
    const std::u16string result(reinterpret_cast<const char16_t*>(buffer.data()), buffer.size());
    const OpenFileForm form =
        dialog.IsExplorerForm() ? OpenFileForm::kExplorer : OpenFileForm::kOlder;
    // Nothing is appended for a selection too large for the buffer: a part
    // of it is not what the user chose.
    if (!chosen ||
        (form == OpenFileForm::kExplorer && IsCutOffSelection(result, dialog.m_ofn.nFileOffset))) {
        CMessageBoxPrompt(Window()).ShowError(kTooManyFilesText, kErrorCaption);
        return;
    }
    std::vector<std::string> paths;
    for (const std::u16string& path :
         PathsFromOpenFileResult(result, dialog.m_ofn.nFileOffset, form)) {
        paths.push_back(Utf16ToUtf8(path));
    }
    {
        std::size_t textBytes = 0;
        for (const std::string& path : paths) textBytes += path.size() + 1;
        ListRedrawPause adding(fileList_, paths.size(), textBytes);
        for (const std::string& path : paths) AppendFile(path);
    }
    // No paint may follow the dialog's closing (a compositor keeps the
    // window's picture), so the buttons are brought up to date here.
    UpdateButtons();
}

void CLockvaneDlg::OnRemoveFile() {
    const int position = ListSelection(fileList_);
    if (position == LB_ERR) return;
    RemoveFileAt(static_cast<std::size_t>(position));
    const int next = SelectionAfterRemove(ListCount(fileList_), position);
    ::SendMessageA(fileList_, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
    // LB_SETCURSEL raises no LBN_SELCHANGE.
    UpdateButtons();
}

void CLockvaneDlg::OnRun() {
    if (files_ == nullptr) return;  // no list to run over, as for an empty one
    const CSecretText password(Window(), IDC_PASSWORD);
    const CSecretText verification(Window(), IDC_VERIFY);
    RunOptions options;
    options.askBeforeOverwriting = ::IsDlgButtonChecked(Window(), IDC_ASK_OVERWRITE) != 0;
    options.deleteSourceFiles = ::IsDlgButtonChecked(Window(), IDC_DELETE_SOURCES) != 0;
    CMessageBoxPrompt prompt(Window());
    if (!PasswordsPassEntry(password, verification, files_->size(), prompt)) return;
    WaitCursorIndicator busy;
    // The run reads its own copy of the entries; the window's list changes
    // only through the removals at its end.
    const PendingFileList entries = *files_;
    // The removals at the end are drawn once, when the buttons follow them.
    std::optional<ListRedrawPause> removing;
    endAfterRun_ = EndRequest::kNone;
    lastLook_ = ::GetTickCount64();
    running_ = true;
    try {
        RunBatch(
            entries, password.Ansi(), verification.Ansi(), options, prompt, busy,
            [this, &removing](std::size_t position) {
                if (!removing) removing.emplace(fileList_);
                RemoveFileAt(position);
            },
            [this, &removing] {
                removing.reset();
                UpdateButtons();
            },
            static_cast<RunMonitor&>(*this));
    } catch (...) {
        running_ = false;
        EndAsAskedDuringRun();
        throw;
    }
    running_ = false;
    // The run has just tried them itself.
    ScheduleLeftoverRemoval();
    EndAsAskedDuringRun();
}

void CLockvaneDlg::EndAsAskedDuringRun() {
    switch (std::exchange(endAfterRun_, EndRequest::kNone)) {
    case EndRequest::kExit:
        OnExit();
        break;
    case EndRequest::kOK:
        OnOK();
        break;
    case EndRequest::kCancel:
        OnCancel();
        break;
    case EndRequest::kNone:
        break;
    }
}

void CLockvaneDlg::OnExit() {
    if (running_) return AskToEnd(EndRequest::kExit);
    // Destroyed while still shown; the quit message this posts ends the run.
    ::DestroyWindow(Window());
}

void CLockvaneDlg::OnWeb() {
    const HINSTANCE result =
        shellLauncher_->Execute(Window(), "open", kMakerHomePage, nullptr, nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<UINT_PTR>(result) <= kShellExecuteLastError) {
        CMessageBoxPrompt(Window()).ShowError(
            kBrowserFailedText, std::string(kBrowserFailedCaptionStart) + kMakerWebHost);
    }
}

void CLockvaneDlg::AddAboutItem() {
    HMENU menu = ::GetSystemMenu(Window(), FALSE);  // not owned: the window's own
    if (menu == nullptr) return;
    const std::string text = LoadResourceString(IDS_ABOUTBOX);
    if (text.empty()) return;
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, text.c_str());
}

void CLockvaneDlg::SetIcons() {
    ::SendMessageA(Window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    ::SendMessageA(Window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
}

void CLockvaneDlg::RestoreSettings(CSettingsKey& settings) {
    const SavedSettings saved = LoadSettings(settings);
    HWND window = Window();
    ::CheckDlgButton(window, IDC_ASK_OVERWRITE, saved.askBeforeOverwriting);
    ::CheckDlgButton(window, IDC_DELETE_SOURCES, saved.deleteSources);

    int screenWidth = 0;
    int screenHeight = 0;
    {
        CClientDC dc(window);
        screenWidth = ::GetDeviceCaps(dc.Handle(), HORZRES);
        screenHeight = ::GetDeviceCaps(dc.Handle(), VERTRES);
    }
    RECT current{};
    ::GetWindowRect(window, &current);
    const ScreenRect placed =
        PlaceInsideScreen({current.left, current.top, current.right, current.bottom}, saved.cornerX,
                          saved.cornerY, screenWidth, screenHeight);
    ::MoveWindow(window, placed.left, placed.top, placed.right - placed.left,
                 placed.bottom - placed.top, TRUE);
    settings.Close();
}

void CLockvaneDlg::SaveSettings() {
    CSettingsKey settings(kSettingsKeyName);
    HWND window = Window();
    RECT current{};
    ::GetWindowRect(window, &current);
    // A minimized window's rectangle is not where it will reopen; the
    // position saved before stays.
    if (!::IsIconic(window)) WritePosition(settings, current.left, current.top);
    const UINT askBeforeOverwriting = ::IsDlgButtonChecked(window, IDC_ASK_OVERWRITE);
    const UINT deleteSources = ::IsDlgButtonChecked(window, IDC_DELETE_SOURCES);
    WriteCheckState(settings, kOverwriteFilesValueName, askBeforeOverwriting);
    WriteCheckState(settings, kDeleteSourcesValueName, deleteSources);
    settings.Close();
}

}  // namespace lockvane
