/*
 * Gets the password and turns it into the key's bytes, refusing what cannot serve.
 * ObtainPasswordBytes runs the steps in order: read UTF-8 text from a file, standard input or the
 * terminal, convert it to the code page, wipe the text, then judge the bytes. Each step reports
 * its own reason and stops the rest. Weak but usable keys bring a warning and go on.
 */
#include "cli/lkv_password.h"

#include "cli/console.h"
#include "cli/terminal_prompt.h"
#include "core/password_rules.h"
#include "text/code_page.h"
#include "text/unicode_text.h"

namespace lockvane::cli {

namespace {

// A mark left in place would become three more characters of the password, and the key would
// differ from that of the same text typed by hand. Text shorter than the mark compares unequal and
// is left alone.
void DropByteOrderMark(std::string& text) {
    static const std::string kMark = "\xEF\xBB\xBF";
    if (text.compare(0, kMark.size(), kMark) == 0) text.erase(0, kMark.size());
}

// cmd's "echo secret | lkv" sends "secret " with the space before the bar.
void WarnOfTrailingSpace(const std::string& password) {
    // The password is used as it stands, space or tab included; this just tells the user.
    if (!password.empty() && (password.back() == ' ' || password.back() == '\t')) {
        SayProblem(
            "warning: the password ends in a space, which is part of it (in cmd, write "
            "'echo secret| lkv' without a space before the bar)");
    }
}

// Asked twice, as the window's two fields, so that a typing error cannot
// make a file that no one can decrypt.
bool AskPassword(const Settings& settings, std::string& password, int& status) {
    // Tested before any prompt. This is the one case here that ends with the usage status, since
    // another option would solve it; the later failures keep the status ReadPassword set.
    if (!TerminalAvailable()) {
        UsageError(settings.FiltersStandardInput()
                       ? "No terminal to ask for the password; use --password-file"
                       : "No terminal to ask for the password; use --password-file or "
                         "--password-stdin");
        status = kUsageError;
        return false;
    }
    InterruptExits interruptExits;
    std::string again;
    // Declared after `again`, so it is destroyed first and wipes a string that still exists, on
    // every return.
    WipedOnExit wipeAgain(again);
    if (!AskOnTerminal("Password: ", password, true) ||
        !AskOnTerminal("Password again: ", again, true)) {
        SayProblem("No password: the terminal's input ended.");
        return false;
    }
    if (!PasswordsAgree(password, again)) {
        SayProblem("The two passwords differ.");
        return false;
    }
    return true;
}

// The password as UTF-8 text, from wherever the options say.
bool ReadPassword(const Settings& settings, std::string& password, int& status) {
    // Set up front so that each failing return below carries it; AskPassword may change it to a
    // usage error. The password file is looked at first, then --password-stdin, then the terminal.
    status = kSomethingFailed;
    if (!settings.passwordFile.empty()) {
        SystemError error = kNoSystemError;
        if (!ReadFirstLine(settings.passwordFile, password, error)) {
            SayProblem(ShownName(settings.passwordFile) +
                       ": cannot read the password: " + SystemReason(error));
            return false;
        }
        DropByteOrderMark(password);
        WarnOfTrailingSpace(password);
        return true;
    }
    if (settings.passwordStdin) {
        const bool typed = InputIsTerminal();
        ReadInputLine("", password, typed);
        DropByteOrderMark(password);
        // A typed line gets no warning, because the advice is about a pipe in cmd.
        if (!typed) WarnOfTrailingSpace(password);
        return true;
    }
    return AskPassword(settings, password, status);
}

// The password's bytes as the window would take them from its field.
bool PasswordBytes(const std::string& password, int codePage, std::string& bytes) {
    if (!IsValidUtf8(password)) {
        SayProblem("The password is not UTF-8 text.");
        return false;
    }
    // A zero byte is valid UTF-8, so the check above lets it through. The filter hands the
    // password on as a C string, which would end there: "ab", a zero byte and "cd" would count as
    // "ab".
    if (password.find('\0') != std::string::npos) {
        SayProblem("The password holds a zero byte.");
        return false;
    }
    char32_t refused = 0;
    // On failure `refused` holds the character that has no form in the code page, so the message
    // can name it instead of the whole password.
    if (!EncodeInCodePage(password, codePage, bytes, refused)) {
        SayProblem("The password's character " + CodePointName(refused) +
                   " has no form in code page " + std::to_string(codePage) +
                   "; choose another password or another --code-page.");
        return false;
    }
    return true;
}

// The window's refusals, before any file is touched: it offers Run only for
// a password of six characters or more, and no run takes a key of zeros.
bool PasswordTaken(const std::string& bytes) {
    // Asked before the length, so that an empty password gets its own message and not "it has 0
    // characters".
    if (JudgePassword(bytes) == PasswordVerdict::kEmpty) {
        SayProblem("Invalid password: it is empty.");
        return false;
    }
    // The size is that of the converted bytes, not of the UTF-8 text: an "é" takes two bytes in
    // UTF-8 but one in code page 1252.
    if (!LongEnoughToRun(bytes.size())) {
        SayProblem("Invalid password: it has " + std::to_string(bytes.size()) +
                   (bytes.size() == 1 ? " character" : " characters") + "; at least " +
                   std::to_string(kShortestPassword) + " are needed, as in the window.");
        return false;
    }
    // Comes after the length test, so "abcba" is refused as too short and "abccba" for reading the
    // same backwards.
    if (JudgePassword(bytes) == PasswordVerdict::kZeroKey) {
        SayProblem(
            "The password reads the same backwards, so it would leave the files unchanged. "
            "Please choose another password.");
        return false;
    }
    return true;
}

}  // namespace

// For "abcdefa" the two a's mirror each other and the d mirrors itself, so the text says 3 of
// every 7 bytes. It has no final period; the caller adds one.
std::string ZeroKeyWarning(std::size_t zeroBytes, std::size_t length) {
    if (zeroBytes == 0) return "";
    return "warning: with this password, " + std::to_string(zeroBytes) + " of every " +
           std::to_string(length) + " bytes of the output " +
           (zeroBytes == 1 ? "is the plain byte" : "are the plain bytes") +
           ", unchanged (a character equal to the one at the mirrored place, as the middle one "
           "of an odd length, gives a key byte of zero)";
}

// `status` has a meaning only when this returns false; after success it still holds the failure
// value. `bytes` may already be filled when the password is refused, so the caller must wipe it in
// either case.
bool ObtainPasswordBytes(const Settings& settings, int codePage, std::string& bytes, int& status) {
    std::string password;
    // Covers the early returns; on the normal path the text is wiped sooner, once the bytes exist.
    WipedOnExit wipePassword(password);
    if (!ReadPassword(settings, password, status)) return false;
    status = kSomethingFailed;
    if (!PasswordBytes(password, codePage, bytes)) return false;
    // The key's bytes are all that is needed from here on.
    WipeText(password);
    if (!PasswordTaken(bytes)) return false;
    // A key with all bytes zero was refused above, so this concerns keys that leave just part of
    // the output unchanged.
    const std::string warning = ZeroKeyWarning(ZeroKeyBytes(bytes), bytes.size());
    if (!warning.empty()) SayProblem(warning + ".");
    return true;
}

}  // namespace lockvane::cli
