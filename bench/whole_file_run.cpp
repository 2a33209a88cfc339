// Runs files through the real batch run, as the Run button does with the ask
// option off: whole-file-run times one big file against cp, and many small
// ones show what each file costs beyond its bytes.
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
    lockvane::RunOptions options;
    options.askBeforeOverwriting = false;
    lockvane::PendingFileList files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--delete") {
            options.deleteSourceFiles = true;
        } else if (argument == "--ask") {
            options.askBeforeOverwriting = true;
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s FILE... [--delete] [--ask]\n", argv[0]);
        return 2;
    }
    const std::string password = "whole-file-run";
    PrintingPrompt prompt;
    NoCursor busy;
    const lockvane::BatchResult result = lockvane::RunBatch(
        files, password, password, options, prompt, busy, [](std::size_t) {}, [] {});
    return result.processed.size() == files.size() ? 0 : 1;
}
