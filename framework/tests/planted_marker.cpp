// What a planted file does when it is run: it leaves "<its own path>.ran"
// beside itself and does nothing else. Built twice: as a DLL, which leaves
// the mark when it is loaded, and as a program, which leaves it when started.
#include <windows.h>

namespace {

void LeaveMark(HMODULE self) {
    wchar_t path[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    lstrcatW(path, L".ran");
    const HANDLE mark = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
}

}  // namespace

#ifdef PLANTED_PROGRAM
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    LeaveMark(nullptr);
    return 0;
}
#else
extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) LeaveMark(self);
    return TRUE;
}
#endif
