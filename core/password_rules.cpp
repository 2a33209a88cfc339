#include "core/password_rules.h"

#include "core/key_stream.h"

namespace lockvane {

PasswordVerdict JudgePassword(const std::string& bytes) {
    // The key is made from the text up to its first zero byte, as the
    // cipher takes it.
    const std::string text(bytes.c_str());
    if (text.empty()) return PasswordVerdict::kEmpty;
    if (ReadsSameBackwards(text.c_str())) return PasswordVerdict::kZeroKey;
    return PasswordVerdict::kAccepted;
}

std::size_t ZeroKeyBytes(const std::string& bytes) {
    const std::size_t n = bytes.size();
    std::size_t zeros = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == bytes[n - 1 - i]) ++zeros;
    }
    return zeros;
}

}  // namespace lockvane
