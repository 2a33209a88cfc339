// Helpers shared by the core tests: a fresh folder per test, whole-file
// reads and writes, and the scripted stand-ins for the window's side of a run.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/batch_run.h"
#include "testing/temp_folder.h"

namespace lockvane::testing {

using Bytes = std::vector<unsigned char>;

// The names of the entries of a folder, in UTF-8, sorted.
std::vector<std::string> NamesIn(const std::string& folder);

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// Pseudo-random bytes, the same for the same seed, so that a byte XORed
// with the wrong key byte shows.
Bytes PatternBytes(std::size_t size, unsigned seed = 1);
// What the transform must make of `data` with `password`, byte by byte.
Bytes ExpectedTransform(const Bytes& data, const std::string& password);

struct PromptCall {
    enum Kind { kError, kQuestion } kind;
    std::string text;
    std::string caption;
    bool operator==(const PromptCall& other) const {
        return kind == other.kind && text == other.text && caption == other.caption;
    }
};
std::ostream& operator<<(std::ostream& out, const PromptCall& call);

PromptCall Error(const std::string& text);
PromptCall Question(const std::string& text);

// Records every box and answers the questions from a script of "No" flags.
class ScriptedPrompt : public UserPrompt {
public:
    void AnswerNo() { answersNo_.push_back(true); }
    void AnswerYes() { answersNo_.push_back(false); }

    void ShowError(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;

    std::vector<PromptCall> calls;

private:
    std::deque<bool> answersNo_;
};

class RecordingBusy : public BusyIndicator {
public:
    void Show() override { events.push_back("Show"); }
    void Hide() override { events.push_back("Hide"); }
    std::vector<std::string> events;
};

// A run of `files` with `password` in both fields, as the Run button starts
// it; what RemoveFileAt leaves of the list goes to `remaining`.
BatchResult RunPaths(const PendingFileList& files, const std::string& password,
                     const RunOptions& options, UserPrompt& prompt, PendingFileList& remaining);

}  // namespace lockvane::testing
