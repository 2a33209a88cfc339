// The window's side of a run, for a terminal: messages become lines on
// standard error, the overwrite question is asked on the terminal when there
// is one, and a long file shows a progress line.
#pragma once

#include <cstdint>
#include <string>

#include "core/batch_run.h"

namespace lockvane::cli {

// A message as one line: line ends outside a quoted name become spaces, and
// control characters inside one are shown escaped ("\n", "\x01"), so that
// a name with a line end in it cannot split or fake a message.
std::string OneLine(const std::string& text);

class ProgressLine;

enum class Overwrite { kAsk, kAlways, kNever };

class TerminalPrompt final : public UserPrompt {
public:
    TerminalPrompt(Overwrite overwrite, ProgressLine& progress)
        : overwrite_(overwrite), progress_(progress) {}

    void ShowError(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;

private:
    const Overwrite overwrite_;
    ProgressLine& progress_;  // not owned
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

class NoBusyIndicator final : public BusyIndicator {
public:
    void Show() override {}
    void Hide() override {}
};

}  // namespace lockvane::cli
