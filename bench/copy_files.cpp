// lkvcopy: what a plain copy of the same files costs on the same system, as
// the yardstick for a run. Copies every file named in LIST (UTF-8, one full
// path a line) with CopyFileW to the same path with SUFFIX added, that is
// beside its source as a run writes its outputs, and prints the seconds the
// copies took, timed here so that starting Wine is not part of the figure.
//
// usage: lkvcopy LIST SUFFIX
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& utf8) {
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), units);
    return text;
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LIST SUFFIX\n", argv[0]);
        return 2;
    }
    std::vector<std::wstring> sources;
    std::ifstream list(argv[1]);
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) sources.push_back(Wide(line));
    }
    const std::wstring suffix = Wide(argv[2]);
    // The names are made before the clock starts, as a run has its list.
    std::vector<std::wstring> targets;
    targets.reserve(sources.size());
    for (const std::wstring& source : sources) targets.push_back(source + suffix);

    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceCounter(&start);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (CopyFileW(sources[i].c_str(), targets[i].c_str(), FALSE) == FALSE) {
            std::fprintf(stderr, "copying file %u failed: error %lu\n", static_cast<unsigned>(i),
                         GetLastError());
            return 1;
        }
    }
    QueryPerformanceCounter(&end);
    std::printf("%u files %.6f s\n", static_cast<unsigned>(sources.size()), Seconds(start, end));
    return 0;
}
