// What the command line asks of lkv, and how a command line it cannot take
// is answered: one line on standard error that starts with "lkv: ", ends
// with "Try 'lkv --help'." and never repeats a value that may be a password.
#pragma once

#include <string>
#include <vector>

namespace lockvane::cli {

constexpr int kNothingFailed = 0;
constexpr int kSomethingFailed = 1;
constexpr int kUsageError = 2;

// Which files a run takes: by their names as the window does, or only the
// ones that go the way asked, the others skipped.
enum class Direction { kBySuffix, kEncrypt, kDecrypt };

// The file name that stands for standard input, whose output goes to
// standard output.
inline const char kStandardStreams[] = "-";

struct Settings {
    std::vector<std::string> files;
    Direction direction = Direction::kBySuffix;
    bool toStandardOutput = false;
    bool deleteSources = false;
    bool overwrite = false;
    bool noOverwrite = false;
    std::string passwordFile;
    bool passwordStdin = false;
    int codePage = 0;  // 0: the system's
    bool quiet = false;
    bool recursive = false;

    // Standard input is the data, and standard output the result.
    bool FiltersStandardInput() const {
        return files.size() == 1 && files[0] == kStandardStreams;
    }
    // Every output goes to standard output.
    bool Filters() const { return toStandardOutput || FiltersStandardInput(); }
};

// Reads the command line; false with `status` set when the program is to
// end at once: after the help or the version (0), or a usage error (2),
// which this has reported.
bool ParseCommandLine(const std::vector<std::string>& args, Settings& settings, int& status);

// Reports a usage error of lkv's own, found after the parse.
void UsageError(const std::string& message);

// `message` with every value that the command line may have given a
// password in (what follows an option's "=", and the argument after an
// option that names a password) replaced by "(value not shown)".
std::string WithoutSecrets(const std::string& message, const std::vector<std::string>& args);

}  // namespace lockvane::cli
