// The run's facts as lkv says them: one line each on standard error with the
// file, what failed and the system's reason; the overwrite question asked on
// the terminal when there is one; a progress line for a long file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/run_files.h"

namespace lockvane::cli {

// A name as every message shows it: in double quotes, with control
// characters, bidirectional overrides and bytes that are not UTF-8 escaped
// ("\n", "\x01", "\u202E"), so that a name cannot split, fake or reorder
// what the user reads.
std::string ShownName(const std::string& path);

// One line of lkv's own on standard error: "lkv: ", the text, a line end.
void SayProblem(const std::string& text);

// A line about one file: its shown name, what became of it, and the system's
// reason when there is one.
std::string FileLine(const std::string& path, const std::string& words, const std::string& reason);

// What a fact says in lkv's words, without the "lkv: " that starts the line;
// `reason` is the system's own text for its error, empty when there is none.
std::string FactLine(const FileFact& fact, const std::string& reason);

class ProgressLine;

enum class Overwrite { kAsk, kAlways, kNever };

// The question of an existing output is asked on the terminal, whatever
// standard input and output are; with no terminal to ask, the file is not
// replaced and counts as failed, never as an answer.
class TerminalReport final : public RunListener {
public:
    // `notes`: whether a file kept by --no-overwrite is mentioned.
    TerminalReport(Overwrite overwrite, bool notes, ProgressLine& progress)
        : overwrite_(overwrite), notes_(notes), progress_(progress) {}

    void OnFileFailed(const FileFact& fact) override;
    bool ShouldReplace(const std::string& outputPath) override;

    // How many of the declined files were so for want of a terminal.
    std::size_t Unanswered() const { return unanswered_; }

private:
    const Overwrite overwrite_;
    const bool notes_;
    ProgressLine& progress_;  // not owned
    std::size_t unanswered_ = 0;
};

// One line on standard error, rewritten in place, for a file that takes
// longer than about a second: its name, how far and how fast. Shown only
// when standard error is a terminal. Every block is also where a Ctrl+C
// stops the run.
class ProgressLine final : public RunMonitor {
public:
    explicit ProgressLine(bool show) : show_(show) {}

    bool OnProgress(const std::string& inputPath, std::uint64_t done, std::uint64_t total) override;
    // Wipes the line, so that a message can take its place.
    void Clear();

private:
    void Draw(const std::string& text);

    const bool show_;
    std::string path_;
    std::uint64_t lastDone_ = 0;
    double started_ = 0;
    double drawn_ = 0;
    std::size_t shownWidth_ = 0;
};

}  // namespace lockvane::cli
