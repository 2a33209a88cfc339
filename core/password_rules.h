// What a password must be, in one place for the window, the run and lkv.
#pragma once

#include <cstddef>
#include <string>

namespace lockvane {

// Run is offered only for a password of at least this many bytes in the
// code page, typed the same way twice.
inline constexpr std::size_t kShortestPassword = 6;

// The two texts agree byte for byte, lengths included: a difference in any
// byte would give a file that no one can decrypt.
inline bool PasswordsAgree(const std::string& password, const std::string& verification) {
    return password == verification;
}

inline bool LongEnoughToRun(std::size_t bytes) { return bytes >= kShortestPassword; }

// What the run makes of a password's bytes before it touches any file.
enum class PasswordVerdict {
    kAccepted,
    kEmpty,    // no key can be made of it
    kZeroKey,  // it reads the same backwards: every key byte is zero
};
PasswordVerdict JudgePassword(const std::string& bytes);

// How many of the key's bytes are zero, so leave the byte of the file at
// their place unchanged: the middle byte of a password of odd length, and
// every pair of bytes at mirrored places that are equal.
std::size_t ZeroKeyBytes(const std::string& bytes);

}  // namespace lockvane
