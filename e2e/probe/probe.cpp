// The probe: every answer it gets (file names, message-box buttons, the
// edit's text) becomes a row of its list, where the driver reads it back.
#include <windows.h>
#include <commdlg.h>

#include <cwchar>
#include <string>

#include "probe_ids.h"

namespace {

void AddRow(HWND dialog, const std::wstring& text) {
    SendDlgItemMessageW(dialog, IDC_PROBE_LIST, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(text.c_str()));
}

void OnAddFiles(HWND dialog) {
    // Wide, as the program it stands in for: names reach the rows as chosen.
    wchar_t buffer[260] = L"*.*";
    OPENFILENAMEW open = {};
    open.lStructSize = sizeof open;
    open.hwndOwner = dialog;
    open.lpstrFilter = L"All files\0*.*\0";
    open.lpstrFile = buffer;
    open.nMaxFile = sizeof buffer / sizeof buffer[0];
    open.Flags = OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameW(&open)) {
        AddRow(dialog, L"cancelled");
        return;
    }
    // A folder followed by names when a second string follows the first; the
    // probe reports the dialog's name offset too, to see how it marks roots.
    const std::wstring folder = buffer;
    AddRow(dialog, L"offset " + std::to_wstring(open.nFileOffset));
    if (buffer[folder.size() + 1] == L'\0') {
        AddRow(dialog, folder);
        return;
    }
    for (const wchar_t* name = buffer + folder.size() + 1; *name; name += wcslen(name) + 1) {
        AddRow(dialog, folder + (folder.back() == L'\\' ? L"" : L"\\") + name);
    }
}

void OnAsk(HWND dialog) {
    const int answer = MessageBoxA(dialog, "Overwrite file \"T:\\probe.txt\"?", "Warning",
                                   MB_ICONQUESTION | MB_YESNO);
    AddRow(dialog, answer == IDYES ? L"yes" : answer == IDNO ? L"no" : L"other");
}

void OnDestroy(HWND dialog) {
    HKEY key = nullptr;  // owned until RegCloseKey below
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\LockvaneProbe", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    const DWORD checked = IsDlgButtonChecked(dialog, IDC_PROBE_OPTION);
    RegSetValueExA(key, "Option", 0, REG_NONE, reinterpret_cast<const BYTE*>(&checked),
                   sizeof checked);
    RegCloseKey(key);
}

INT_PTR OnCommand(HWND dialog, WORD id) {
    switch (id) {
    case IDC_PROBE_ADD:
        OnAddFiles(dialog);
        return TRUE;
    case IDC_PROBE_ASK:
        OnAsk(dialog);
        return TRUE;
    case IDC_PROBE_EXIT:
    case IDOK:
    case IDCANCEL:
        EndDialog(dialog, id);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wparam) == EN_CHANGE) {
            char text[64] = {};
            GetDlgItemTextA(dialog, IDC_PROBE_EDIT, text, sizeof text);
            SetWindowTextA(dialog, (std::string("Lockvane Probe ") + text).c_str());
            return TRUE;
        }
        return HIWORD(wparam) == BN_CLICKED ? OnCommand(dialog, LOWORD(wparam)) : FALSE;
    case WM_DESTROY:
        OnDestroy(dialog);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_PROBE), nullptr, ProbeProc, 0);
    return 0;
}
