/*
 * Copies a control's text into a UTF-16 buffer on construction, passes it through the encoder for
 * the system's ANSI code page, and wipes the stored text on destruction.
 */
#include "ui/secret_text.h"

#include <cstddef>

#include "text/code_page.h"

namespace lockvane {

namespace {

class SystemCodePage final : public CodePageEncoder {
public:
    void Encode(const std::u16string& text, std::string& bytes, bool& usedDefault) const override;
};

void SystemCodePage::Encode(const std::u16string& text, std::string& bytes,
                            bool& usedDefault) const {
    char32_t refused = 0;
    usedDefault = !EncodeInCodePage(text, static_cast<int>(::GetACP()), bytes, refused);
}

}  // namespace

const CodePageEncoder& AnsiCodePage() {
    static const SystemCodePage codePage;
    return codePage;
}

CSecretText::CSecretText(HWND dialog, int controlId) {
    HWND control = ::GetDlgItem(dialog, controlId);
    const int length = ::GetWindowTextLengthW(control);
    std::u16string& typed = text_.typed;
    // The extra unit is for the terminating null: six characters need seven units, and an empty
    // field still gets one.
    typed.resize(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    const int copied = ::GetWindowTextW(control, reinterpret_cast<wchar_t*>(typed.data()),
                                        static_cast<int>(typed.size()));
    // Drops that null again; a failed read leaves the text empty.
    typed.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    PutIntoCodePage(text_, AnsiCodePage());
}

CSecretText::~CSecretText() { WipePasswordText(text_); }

}  // namespace lockvane
