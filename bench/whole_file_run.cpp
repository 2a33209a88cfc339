// Runs one file through the real batch run, as the Run button does with the
// ask option off: whole-file-run times it against cp.
#include <cstdio>
#include <string>

#include "core/batch_run.h"

namespace {

class PrintingPrompt : public lockvane::UserPrompt {
public:
    void ShowError(const std::string& text, const std::string& caption) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        std::fprintf(stderr, "%s: %s (answered No)\n", caption.c_str(), text.c_str());
        return true;
    }
};

class NoCursor : public lockvane::BusyIndicator {
public:
    void Show() override {}
    void Hide() override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE [--delete]\n", argv[0]);
        return 2;
    }
    const std::string password = "whole-file-run";
    lockvane::RunOptions options;
    options.askBeforeOverwriting = false;
    options.deleteSourceFiles = argc == 3 && std::string(argv[2]) == "--delete";
    PrintingPrompt prompt;
    NoCursor busy;
    const lockvane::BatchResult result =
        lockvane::RunBatch({argv[1]}, password, password, options, prompt, busy,
                           [](std::size_t) {}, [] {});
    return result.processed.size() == 1 ? 0 : 1;
}
