/*
 * Turns the command line into Settings, or into one reported line and an exit status. CLI11 writes
 * the options straight into the caller's Settings during the parse; CheckSettings then applies the
 * rules that depend on several settings together. A parse error passes through UsageMessage and
 * WithoutSecrets before UsageError prints it, so a password typed in the wrong place is not
 * echoed. Help and version also end the program, but through standard output.
 */
#include "cli/lkv_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <sstream>

#include "cli/console.h"
#include "cli/lkv_version.h"
#include "cli/terminal_prompt.h"

namespace lockvane::cli {

namespace {

constexpr char kHelpHint[] = "Try 'lkv --help'.";
constexpr char kNotShown[] = "(value not shown)";

// Ends the help: how lkv is used, and what its exit status says.
constexpr char kHelpFooter[] =
    "Examples:\n"
    "  lkv -e report.pdf notes.txt\n"
    "      encrypt two files into report.pdf.lkv and notes.txt.lkv, asking for the password\n"
    "  lkv -d -r --password-file key photos/\n"
    "      decrypt every .lkv file below photos/; other files are skipped\n"
    "  tar c docs | lkv -e --password-file key > docs.tar.lkv\n"
    "      encrypt standard input to standard output\n"
    "\n"
    "Exit status:\n"
    "  0    nothing failed (skipped files included)\n"
    "  1    some file failed, or the password was refused\n"
    "  2    the command line was not understood\n"
    "  130  stopped with Ctrl+C";

// A lone "-" is not an option, since it names standard input; "--" does count as one.
bool IsOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// lkv's options whose values are never secret, and worth showing back.
const char* const kPlainValued[] = {"--code-page", "--password-file"};

// Compares the part before "=", so "--password-file=key" and "--password-file" both match.
// WithoutSecrets needs this exemption because "--password-file" also contains "pas".
bool TakesPlainValue(const std::string& arg) {
    const std::string name = arg.substr(0, arg.find('='));
    for (const char* plain : kPlainValued) {
        if (name == plain) return true;
    }
    return false;
}

// Whether an option's name speaks of a password, whatever its spelling.
bool NamesPassword(const std::string& arg) {
    std::string name = arg.substr(0, arg.find('='));
    // The cast to unsigned char is needed: std::tolower is undefined for a negative char, which a
    // byte of a non-ASCII argument can be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The short "pas" also catches misspelled and foreign names: "--Pasword=x" becomes "--pasword"
    // and matches.
    return IsOption(name) && name.find("pas") != std::string::npos;
}

// The option as the user typed it, without a value: "--name" of
// "--name=value", "-x" of "-xvalue".
std::string OptionName(const std::string& arg) {
    if (arg.compare(0, 2, "--") == 0) return arg.substr(0, arg.find('='));
    return arg.substr(0, 2);
}

// `what` must not be empty, or the loop would never end; both callers check this. The search
// resumes after the inserted text, because `with` may contain `what`: replacing "value" by "(value
// not shown)" would otherwise go on forever.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

std::string UsageMessage(const CLI::ParseError& error, const CLI::App& app) {
    // Extra arguments get a message of our own that shows at most an option's name. A stray word
    // may be a password, so it is called just an unexpected argument.
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        const std::vector<std::string> extras = app.remaining();
        if (!extras.empty() && IsOption(extras[0])) {
            return "unknown option '" + OptionName(extras[0]) +
                   "' (a file whose name begins with '-' goes after '--')";
        }
        return "unexpected argument";
    }
    return error.what();
}

// What can only be seen once the whole command line is read.
bool CheckSettings(Settings& settings) {
    if (settings.files.empty()) {
        // With a terminal there is no data waiting, so an empty file list is an error instead of a
        // silent wait for typing.
        if (InputIsTerminal()) {
            UsageError("no file given; name the files, or '-' for standard input");
            return false;
        }
        // As gzip does: data arriving on standard input is the file.
        settings.files.push_back(kStandardStreams);
    }
    // Taken after the "-" may have been added above, so an implied standard input obeys the same
    // rules as one that was named.
    const bool standardInput = settings.FiltersStandardInput();
    for (const std::string& file : settings.files) {
        // FiltersStandardInput needs exactly one file, so for "a.txt -" it is false and the "-" is
        // refused here.
        if (file == kStandardStreams && !standardInput) {
            UsageError("'-' (standard input) must be the only file");
            return false;
        }
    }
    if (standardInput && settings.direction == Direction::kBySuffix) {
        UsageError("standard input has no name to tell the direction; choose -e or -d");
        return false;
    }
    // One stream cannot supply both the password line and the data.
    if (standardInput && settings.passwordStdin) {
        UsageError(
            "--password-stdin cannot be used when standard input holds the data; "
            "use --password-file or the terminal");
        return false;
    }
    // The parser already refuses -c with --delete; this also covers --delete with standard input,
    // and -r with either. When both are set, the message names --delete.
    if (settings.Filters() && (settings.deleteSources || settings.recursive)) {
        UsageError(std::string(settings.deleteSources ? "--delete" : "-r") +
                   " cannot be used when the output goes to standard output");
        return false;
    }
    if (settings.recursive && settings.direction == Direction::kBySuffix) {
        UsageError(
            "-r needs -e or -d, to say whether the files below a folder are to be "
            "encrypted or decrypted");
        return false;
    }
    return true;
}

}  // namespace

void UsageError(const std::string& message) {
    // Trailing periods and line ends go first, so that the hint follows exactly one period: "bad
    // value.\n" becomes "bad value. Try 'lkv --help'."
    std::string text = message;
    while (!text.empty() && (text.back() == '.' || text.back() == '\n')) text.pop_back();
    SayProblem(text + ". " + kHelpHint);
}

std::string WithoutSecrets(const std::string& message, const std::vector<std::string>& args) {
    std::string cleaned = message;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Values of the plain options stay readable, as a wrong file name or code page is what the
        // user needs to see.
        if (!IsOption(arg) || TakesPlainValue(arg)) continue;
        const std::size_t equals = arg.find('=');
        // With "--pass=abc", every "abc" in the message is replaced. With "--pass=" nothing
        // follows the sign, so the branch below hides the next argument instead. That branch
        // prefers hiding too much: in "--password-stdin notes.txt" it hides the file name.
        if (equals != std::string::npos && equals + 1 < arg.size()) {
            ReplaceAll(cleaned, arg.substr(equals + 1), kNotShown);
        } else if (NamesPassword(arg) && i + 1 < args.size() && !args[i + 1].empty()) {
            ReplaceAll(cleaned, args[i + 1], kNotShown);
        }
    }
    return cleaned;
}

// args[0] must be the program's name, since CLI11 skips the first element of argv. `status` is set
// only when this returns false; `settings` may be partly filled by then.
bool ParseCommandLine(const std::vector<std::string>& args, Settings& settings, int& status) {
    CLI::App app{
        "Encrypts each FILE to FILE.lkv, and decrypts each FILE.lkv back to FILE, with one "
        "password. Without -e or -d, each file goes the way its name says.",
        "lkv"};
    CLI::Option* encrypt = app.add_flag_callback(
        "-e,--encrypt", [&] { settings.direction = Direction::kEncrypt; },
        "Encrypt only: a FILE already ending in .lkv is skipped");
    CLI::Option* decrypt = app.add_flag_callback(
        "-d,--decrypt", [&] { settings.direction = Direction::kDecrypt; },
        "Decrypt only: a FILE not ending in .lkv is skipped");
    // Without this, giving both flags would leave the direction to whichever callback ran last.
    // Using both is now a parse error, as with the other excluded pairs below.
    encrypt->excludes(decrypt);
    CLI::Option* toOutput =
        app.add_flag("-c,--stdout", settings.toStandardOutput,
                     "Write each output to standard output; the source files stay as they are");
    CLI::Option* deleteSources = app.add_flag(
        "--delete", settings.deleteSources, "Delete each source file once its output is complete");
    toOutput->excludes(deleteSources);
    // With neither this flag nor --no-overwrite, both settings stay false, and the run asks before
    // replacing a file.
    CLI::Option* overwrite = app.add_flag("--overwrite", settings.overwrite,
                                          "Replace an existing output file without asking");
    CLI::Option* noOverwrite = app.add_flag("--no-overwrite", settings.noOverwrite,
                                            "Never replace an existing output file: skip it");
    overwrite->excludes(noOverwrite);
    CLI::Option* passwordFile =
        app.add_option("--password-file", settings.passwordFile,
                       "Read the password from the first line of FILE (UTF-8)")
            ->type_name("FILE");
    CLI::Option* passwordStdin = app.add_flag("--password-stdin", settings.passwordStdin,
                                              "Read the password as one line from standard input");
    passwordFile->excludes(passwordStdin);
    // The range starts at 1, so a 0 in settings.codePage can only mean that the option was not
    // given.
    app.add_option("--code-page", settings.codePage,
                   "Code page of the password's bytes (default: 1252 on Linux, the system's "
                   "ANSI code page on Windows)")
        ->type_name("N")
        ->check(CLI::Range(1, 65535));
    app.add_flag("-q,--quiet", settings.quiet,
                 "No summary line, no progress line and no note of a skipped file");
    app.add_flag("-r,--recursive", settings.recursive,
                 "Process the files inside a folder given as FILE, at every depth (with -e or -d)");
    // LKV_VERSION has to be a string literal macro, as it is joined to "lkv " at compile time.
    app.set_version_flag("--version", "lkv " LKV_VERSION);
    app.add_option("FILE", settings.files,
                   "Files to encrypt or decrypt, in this order; '-' or none: standard input to "
                   "standard output");
    app.footer(kHelpFooter);

    // Holds pointers into the strings of `args`, which must stay unchanged until the parse is
    // over.
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
#ifdef _WIN32
        // The Windows way of asking a program for its help.
        if (arg == "/?") {
            argv.push_back("--help");
            continue;
        }
#endif
        argv.push_back(arg.c_str());
    }
    // Help and version arrive as exceptions derived from CLI::ParseError, so their handlers must
    // come before the general one, or "--help" would be reported as a usage error.
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp& error) {
        std::ostringstream out, err;
        // exit() writes the help into `out` and returns 0 as the status; the string streams let
        // the text leave through WriteOutput.
        status = app.exit(error, out, err);
        WriteOutput(out.str());
        return false;
    } catch (const CLI::CallForVersion& error) {
        std::ostringstream out, err;
        status = app.exit(error, out, err);
        WriteOutput(out.str());
        return false;
    } catch (const CLI::ParseError& error) {
        UsageError(WithoutSecrets(UsageMessage(error, app), args));
        status = kUsageError;
        return false;
    }
    // Runs after the whole parse, so the order in which options were typed does not matter.
    // CheckSettings has already reported the reason when it returns false.
    if (!CheckSettings(settings)) {
        status = kUsageError;
        return false;
    }
    return true;
}

}  // namespace lockvane::cli
