// A control's text that may be a password: the buffer is overwritten with
// zeros when the object goes, so the text does not linger in freed memory.
#pragma once

#include <windows.h>

#include <string>

namespace lockvane {

class CSecretText {
public:
    CSecretText(HWND dialog, int controlId);
    ~CSecretText();
    CSecretText(const CSecretText&) = delete;
    CSecretText& operator=(const CSecretText&) = delete;

    // The whole text as the control gives it in the ANSI code page.
    const std::string& Text() const { return text_; }

private:
    std::string text_;  // read once, never grown afterwards, so never moved
};

}  // namespace lockvane
