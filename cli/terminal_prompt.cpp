#include "cli/terminal_prompt.h"

#include <chrono>
#include <cstdio>

#include "cli/console.h"

namespace lockvane::cli {

namespace {

constexpr double kQuietSeconds = 1.0;   // a file shorter than this shows no line
constexpr double kRedrawSeconds = 0.1;  // at most this often

double NowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Escaped(unsigned char c) {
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
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    return hex;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The name in a message: what stands between its first and its last quote.
std::string QuotedName(const std::string& text) {
    const std::size_t first = text.find('"');
    const std::size_t last = text.rfind('"');
    if (first == std::string::npos || last == first) return std::string();
    return text.substr(first + 1, last - first - 1);
}

}  // namespace

std::string OneLine(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == ' ')) --end;
    const std::size_t first = text.find('"');
    const std::size_t last = text.rfind('"');
    std::string line;
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool inName = first != std::string::npos && i > first && i < last;
        if (!IsControl(c)) {
            line.push_back(text[i]);
        } else if (inName) {
            line += Escaped(c);
        } else {
            line.push_back(' ');
        }
    }
    return line;
}

void TerminalPrompt::ShowError(const std::string& text, const std::string&) {
    progress_.Clear();
    WriteError("lkv: " + OneLine(text) + "\n");
}

bool TerminalPrompt::AskYesNo(const std::string& text, const std::string&) {
    progress_.Clear();
    const std::string name = OneLine('"' + QuotedName(text) + '"');
    if (overwrite_ == Overwrite::kNever) {
        WriteError("lkv: " + name + " exists; not overwritten.\n");
        return true;
    }
    if (!InputIsTerminal()) {
        WriteError("lkv: " + name +
                   " exists; not overwritten, as there is no terminal to ask (see --overwrite).\n");
        return true;
    }
    InterruptExits interruptExits;
    std::string answer;
    if (!ReadInputLine(OneLine(text) + " [y/N] ", answer, false)) {
        WriteError("\n");
        return true;
    }
    const bool yes = !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
    return !yes;
}

bool ProgressLine::OnProgress(const std::string& inputPath, std::uint64_t done,
                              std::uint64_t total) {
    if (Interrupted()) return false;
    if (!show_) return true;
    const double now = NowSeconds();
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
    if (elapsed < kQuietSeconds || now - drawn_ < kRedrawSeconds) {
        return true;
    }
    drawn_ = now;
    const double megabytes = static_cast<double>(done) / 1e6;
    char figures[64];
    if (total > 0) {
        std::snprintf(figures, sizeof figures, "  %3.0f%%  %.1f MB/s",
                      100.0 * static_cast<double>(done) / static_cast<double>(total),
                      megabytes / elapsed);
    } else {
        std::snprintf(figures, sizeof figures, "  %.1f MB  %.1f MB/s", megabytes,
                      megabytes / elapsed);
    }
    Draw(OneLine('"' + inputPath + '"') + figures);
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
