// A password field's text, read in UTF-16 and put into the ANSI code page
// whose bytes the key is made from. Both buffers are overwritten with zeros
// when the object goes, so the text does not linger in freed memory.
#pragma once

#include <windows.h>

#include <string>

#include "ui/rules/window_rules.h"

namespace lockvane {

// The system's ANSI code page (GetACP) by the one exact conversion: a
// character without an exact form there, a look-alike's original or a tag
// character, becomes the default character and sets `usedDefault`.
const CodePageEncoder& AnsiCodePage();

class CSecretText {
public:
    CSecretText(HWND dialog, int controlId);
    ~CSecretText();
    CSecretText(const CSecretText&) = delete;
    CSecretText& operator=(const CSecretText&) = delete;

    const PasswordText& Text() const { return text_; }
    // The bytes the key is made from.
    const std::string& Ansi() const { return text_.ansi; }

private:
    PasswordText text_;  // read once, never grown afterwards, so never moved
};

}  // namespace lockvane
