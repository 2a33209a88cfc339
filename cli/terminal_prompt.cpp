/*
 * Turns failed steps, the overwrite question and progress into text for the user, with file names
 * passed through ShownName first. A failure is looked up in kStepWords, which gives the words and
 * picks the input's or the output's name. TerminalReport and ProgressLine write to the same screen
 * line, so the report clears the progress line before it prints or asks.
 */
#include "cli/terminal_prompt.h"

#include <chrono>
#include <cstdio>

#include "cli/console.h"
#include "text/unicode_text.h"

namespace lockvane::cli {

namespace {

constexpr double kQuietSeconds = 1.0;   // a file shorter than this shows no line
constexpr double kRedrawSeconds = 0.1;  // at most this often

// Steady rather than wall-clock time, so that a change of the system clock cannot upset elapsed
// times or speeds.
double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Escaped(char32_t c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    char hex[16];
    if (c < 0x100) {
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
    } else {
        std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
    }
    return hex;
}

// Characters that would change what the rest of the line looks like: the
// C0 and C1 controls, and the marks that reorder or isolate text.
bool IsDisruptive(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F || c == 0x061C;
}

struct StepWords {
    FileStep step;
    bool namesOutput;
    const char* words;
};

// What each step says of its file. A reason from the system follows.
constexpr StepWords kStepWords[] = {
    {FileStep::kOpenInput, false, "cannot open for reading"},
    {FileStep::kSourceIsLink, false,
     "is a symbolic link; with --delete only the file itself is taken, so that the link is not "
     "deleted in its place"},
    {FileStep::kOutputLeadsToSource, false, "its output's name leads back to it; not processed"},
    {FileStep::kOpenOutput, true, "cannot write the output"},
    {FileStep::kOutputWrittenThisRun, true,
     "was written by this run from another file; not replaced"},
    {FileStep::kAttachStreams, false, "cannot be processed"},
    {FileStep::kTransform, false, "cannot be processed"},
    {FileStep::kRead, false, "cannot read to its end"},
    {FileStep::kWrite, true, "cannot write completely"},
    {FileStep::kPlace, true, "cannot put the finished file in place"},
    {FileStep::kSourceChanged, false,
     "changed during the run; kept, and its output holds what was read"},
    {FileStep::kDelete, false, "cannot delete"},
};

}  // namespace

std::string ShownName(const std::string& path) {
    std::string shown = "\"";
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t start = at;
        char32_t point = 0;
        // This moves `at` forward on a failure too, which keeps the loop going. A malformed
        // sequence is escaped byte by byte: ED A0 80 gives \xED\xA0\x80.
        if (!NextUtf8Character(path, at, point)) {
            shown += Escaped(static_cast<unsigned char>(path[start]));
        } else if (IsDisruptive(point)) {
            shown += Escaped(point);
        } else if (point == '"') {
            shown += "\\\"";
        } else {
            shown.append(path, start, at - start);
        }
    }
    return shown + "\"";
}

void SayProblem(const std::string& text) { WriteError("lkv: " + text + "\n"); }

std::string FileLine(const std::string& path, const std::string& words, const std::string& reason) {
    std::string line = ShownName(path) + ": " + words;
    if (!reason.empty()) line += ": " + reason;
    return line;
}

std::string FactLine(const FileFact& fact, const std::string& reason) {
    for (const StepWords& words : kStepWords) {
        if (words.step == fact.step) {
            return FileLine(words.namesOutput ? fact.outputPath : fact.inputPath, words.words,
                            reason);
        }
    }
    // Reached only by a step without a row in kStepWords, so that its failure is still reported.
    return FileLine(fact.inputPath, "failed", reason);
}

void TerminalReport::OnFileFailed(const FileFact& fact) {
    progress_.Clear();
    SayProblem(FactLine(fact, fact.error != kNoSystemError ? SystemReason(fact.error) : ""));
}

bool TerminalReport::ShouldReplace(const std::string& outputPath) {
    progress_.Clear();
    const std::string name = ShownName(outputPath);
    if (overwrite_ == Overwrite::kAlways) return true;
    if (overwrite_ == Overwrite::kNever) {
        if (notes_) SayProblem(name + " exists; not overwritten.");
        return false;
    }
    if (!TerminalAvailable()) {
        ++unanswered_;
        SayProblem(name +
                   " exists; not overwritten, as there is no terminal to ask (see --overwrite).");
        return false;
    }
    InterruptExits interruptExits;
    std::string answer;
    if (!AskOnTerminal("Overwrite file " + name + "? [y/N] ", answer, false)) return false;
    // Only the first character counts: "yes" and "Y" replace the file, an empty line or " y" keeps
    // it.
    return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

bool ProgressLine::OnProgress(const std::string& inputPath, std::uint64_t done,
                              std::uint64_t total) {
    // Comes before the test of show_, so that an interrupt stops the run even when no progress
    // line is shown.
    if (Interrupted()) return false;
    if (!show_) return true;
    const double now = NowSeconds();
    // A count below the last one means a fresh start under the same path. Setting drawn_ to 0
    // keeps the previous file's last redraw from delaying this one's first.
    if (inputPath != path_ || done < lastDone_) {
        Clear();
        path_ = inputPath;
        started_ = now;
        drawn_ = 0;
    }
    lastDone_ = done;
    if (total > 0 && done >= total) {
        // The file is complete; its line goes with it.
        Clear();
        return true;
    }
    const double elapsed = now - started_;
    // Past this test elapsed is at least kQuietSeconds, so the speed below never divides by zero.
    if (elapsed < kQuietSeconds || now - drawn_ < kRedrawSeconds) {
        return true;
    }
    drawn_ = now;
    const double megabytes = static_cast<double>(done) / 1e6;
    char figures[64];
    // A total of 0 allows no percentage, so the amount done is shown instead. With 50,000,000 of
    // 200,000,000 bytes after 2 seconds, the figures are 25% and 25.0 MB/s.
    if (total > 0) {
        std::snprintf(figures, sizeof figures, "  %3.0f%%  %.1f MB/s",
                      100.0 * static_cast<double>(done) / static_cast<double>(total),
                      megabytes / elapsed);
    } else {
        std::snprintf(figures, sizeof figures, "  %.1f MB  %.1f MB/s", megabytes,
                      megabytes / elapsed);
    }
    Draw(ShownName(inputPath) + figures);
    return true;
}

void ProgressLine::Draw(const std::string& text) {
    std::string line = "\r" + text;
    // Characters, not bytes, are what the terminal shows: count UTF-8 lead
    // bytes only.
    std::size_t width = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
    }
    // A shorter text would leave the old tail visible. Going from 30 characters to 27 adds 3
    // spaces, then writes the text again so that the cursor ends right after it.
    if (width < shownWidth_) line += std::string(shownWidth_ - width, ' ') + "\r" + text;
    shownWidth_ = width;
    WriteError(line);
}

void ProgressLine::Clear() {
    if (shownWidth_ == 0) return;
    WriteError("\r" + std::string(shownWidth_, ' ') + "\r");
    shownWidth_ = 0;
}

}  // namespace lockvane::cli
