#include <string>
#include <vector>

#include "cli/lkv_run.h"

#ifdef _WIN32
#include "framework/dll_search.h"
#include "text/unicode_text.h"

// The arguments as UTF-16, so that no name is squeezed through the ANSI
// code page on its way in.
int wmain(int argc, wchar_t** argv) {
    // Before anything can load a DLL: none planted beside lkv.exe or in the
    // folder it is run in is ever loaded.
    lockvane::KeepDllSearchInSystemFolder();
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        args.push_back(lockvane::WideToUtf8(argv[i]));
    }
    return lockvane::cli::RunLkv(args);
}
#else
int main(int argc, char** argv) {
    return lockvane::cli::RunLkv(std::vector<std::string>(argv, argv + argc));
}
#endif
