#include "ui/secret_text.h"

#include <cstddef>

namespace lockvane {

CSecretText::CSecretText(HWND dialog, int controlId) {
    HWND control = ::GetDlgItem(dialog, controlId);
    int length = ::GetWindowTextLengthA(control);
    text_.resize(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    int copied = ::GetWindowTextA(control, text_.data(), static_cast<int>(text_.size()));
    text_.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
}

CSecretText::~CSecretText() {
    // The whole allocation, the bytes past the text's end included.
    text_.resize(text_.capacity());
    ::SecureZeroMemory(text_.data(), text_.size());
}

}  // namespace lockvane
