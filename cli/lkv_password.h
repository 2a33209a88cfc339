// Where lkv's password comes from and what it must be: the window's rules
// (at least six characters, never a key of zeros), the window's bytes for the
// typed text, and nothing of it kept longer than needed.
#pragma once

#include <string>

#include "cli/lkv_options.h"
#include "text/wipe.h"

namespace lockvane::cli {

// Overwrites a secret's whole allocation as its scope ends.
class WipedOnExit {
public:
    explicit WipedOnExit(std::string& secret) : secret_(secret) {}
    ~WipedOnExit() { WipeText(secret_); }
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;

private:
    std::string& secret_;
};

// The bytes the key is made of, from where `settings` say, converted to
// `codePage`; the typed text itself is wiped as soon as they are made.
// False, with the reason reported and `status` set, when there is no
// password or it is refused; warnings (a trailing space, key bytes of zero)
// are reported whatever --quiet says.
bool ObtainPasswordBytes(const Settings& settings, int codePage, std::string& bytes, int& status);

// The warning for a key of which `zeroBytes` of every `length` bytes are
// zero; empty when none are.
std::string ZeroKeyWarning(std::size_t zeroBytes, std::size_t length);

}  // namespace lockvane::cli
