#include "ui/secret_text.h"

#include <cstddef>

namespace lockvane {

namespace {

class SystemCodePage final : public CodePageEncoder {
public:
    void Encode(const std::u16string& text, std::string& bytes, bool& usedDefault) const override;
};

void SystemCodePage::Encode(const std::u16string& text, std::string& bytes,
                            bool& usedDefault) const {
    usedDefault = false;
    bytes.clear();
    if (text.empty()) return;
    const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
    const int units = static_cast<int>(text.size());
    // A system whose ANSI code page is UTF-8 holds every character; it takes
    // neither flag nor default character, only a refusal of broken text.
    const bool utf8 = ::GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaulted = FALSE;
    BOOL* defaultedOut = utf8 ? nullptr : &defaulted;
    const int length =
        ::WideCharToMultiByte(CP_ACP, flags, wide, units, nullptr, 0, nullptr, defaultedOut);
    if (length <= 0) {
        usedDefault = true;
        return;
    }
    bytes.assign(static_cast<std::size_t>(length), '\0');
    defaulted = FALSE;
    ::WideCharToMultiByte(CP_ACP, flags, wide, units, bytes.data(), length, nullptr, defaultedOut);
    usedDefault = defaulted != FALSE;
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
    typed.resize(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    const int copied = ::GetWindowTextW(control, reinterpret_cast<wchar_t*>(typed.data()),
                                        static_cast<int>(typed.size()));
    typed.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    PutIntoCodePage(text_, AnsiCodePage());
}

CSecretText::~CSecretText() { WipePasswordText(text_); }

}  // namespace lockvane
