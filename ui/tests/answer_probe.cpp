// Another program asking the window, over and over, whether it is alive:
//   ui_answer_probe <window> <ready event> <stop event> <result file>
// Sets the ready event, then sends WM_NULL with a one-second limit, as the
// system's own hang test does, until the stop event is set. Writes one line
// per question to the result file: when it was sent, when it came back (both
// GetTickCount64), and 1 when it was answered, 0 when not.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr UINT kAnswerLimitMs = 1000;
constexpr DWORD kPauseMs = 20;

}  // namespace

int main() {
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (args == nullptr || count != 5) return 2;
    const auto window =
        reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(args[1], nullptr, 10)));
    HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, args[2]);
    HANDLE stop = ::OpenEventW(SYNCHRONIZE, FALSE, args[3]);
    FILE* results = _wfopen(args[4], L"w");
    if (ready == nullptr || stop == nullptr || results == nullptr) return 3;
    ::SetEvent(ready);
    while (::WaitForSingleObject(stop, kPauseMs) == WAIT_TIMEOUT) {
        DWORD_PTR answer = 0;
        const ULONGLONG sent = ::GetTickCount64();
        const LRESULT answered =
            ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerLimitMs, &answer);
        const ULONGLONG back = ::GetTickCount64();
        std::fprintf(results, "%llu %llu %d\n", sent, back, answered != 0 ? 1 : 0);
    }
    std::fclose(results);
    ::CloseHandle(stop);
    ::CloseHandle(ready);
    ::LocalFree(args);
    return 0;
}
