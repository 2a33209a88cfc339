#include "text/code_page.h"

#include <cstddef>

#include "text/unicode_text.h"
#include "text/wipe.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace lockvane {

namespace {

struct SingleBytePage {
    int number;
    char16_t characters[256];
};

#include "code_page_tables.inc"

// The most bytes one UTF-16 unit takes in any code page (GB18030's four).
constexpr std::size_t kLongestFormPerUnit = 4;

const SingleBytePage* TableOf(int codePage) {
    for (const SingleBytePage& page : kSingleBytePages) {
        if (page.number == codePage) return &page;
    }
    return nullptr;
}

bool IsSurrogate(char32_t point) { return point >= 0xD800 && point <= 0xDFFF; }
bool IsTag(char32_t point) { return point >= 0xE0000 && point <= 0xE007F; }

// The byte that stands for `point` in a table's page; the tables give each
// character one byte at most, so the byte turns back into it.
bool AppendFromTable(const SingleBytePage& page, char32_t point, std::string& bytes) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
        if (page.characters[byte] == point) {
            bytes += static_cast<char>(byte);
            return true;
        }
    }
    return false;
}

#ifdef _WIN32
// The system's bytes for the character in `units`, taken only when they turn
// back into that character and nothing else.
bool AppendFromSystem(int codePage, const char16_t* units, std::size_t count, std::string& bytes) {
    const auto page = static_cast<UINT>(codePage);
    const auto* wide = reinterpret_cast<const wchar_t*>(units);
    // UTF-8 has no best fit to turn off and no default character to report.
    const bool utf8 = page == CP_UTF8;
    BOOL usedDefault = FALSE;
    char form[2 * kLongestFormPerUnit];
    wchar_t back[4];
    const int length =
        ::WideCharToMultiByte(page, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, static_cast<int>(count),
                              form, sizeof form, nullptr, utf8 ? nullptr : &usedDefault);
    const int backCount = length > 0 && usedDefault == FALSE
                              ? ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, form, length,
                                                      back, sizeof back / sizeof back[0])
                              : 0;
    bool exact = backCount == static_cast<int>(count);
    for (std::size_t k = 0; exact && k < count; ++k) exact = back[k] == wide[k];
    if (exact) bytes.append(form, static_cast<std::size_t>(length));
    WipeMemory(form, sizeof form);
    WipeMemory(back, sizeof back);
    return exact;
}
#else
// Elsewhere only the tables' code pages are known.
bool AppendFromSystem(int, const char16_t*, std::size_t, std::string&) { return false; }
#endif

}  // namespace

bool IsKnownCodePage(int codePage) {
    if (TableOf(codePage) != nullptr) return true;
#ifdef _WIN32
    return codePage > 0 && ::IsValidCodePage(static_cast<UINT>(codePage)) != FALSE;
#else
    return false;
#endif
}

bool EncodeInCodePage(const std::u16string& text, int codePage, std::string& bytes,
                      char32_t& refused) {
    WipeText(bytes);
    bytes.reserve(text.size() * kLongestFormPerUnit);
    refused = 0;
    bool exact = true;
    const SingleBytePage* const table = TableOf(codePage);
    const bool known = IsKnownCodePage(codePage);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t point = NextCodePoint(text, at);
        const bool placed =
            known && !IsSurrogate(point) && !IsTag(point) &&
            (table != nullptr ? AppendFromTable(*table, point, bytes)
                              : AppendFromSystem(codePage, text.data() + start, at - start, bytes));
        if (!placed) {
            if (exact) refused = point;
            exact = false;
            bytes += kRefusedCharacterByte;
        }
    }
    return exact;
}

bool EncodeInCodePage(const std::string& utf8, int codePage, std::string& bytes,
                      char32_t& refused) {
    if (!IsValidUtf8(utf8)) {
        WipeText(bytes);
        refused = 0xFFFD;
        return false;
    }
    std::u16string text = Utf8ToUtf16(utf8);
    const bool exact = EncodeInCodePage(text, codePage, bytes, refused);
    WipeText(text);
    return exact;
}

std::string CodePointName(char32_t point) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    for (; point != 0 || digits.size() < 4; point >>= 4)
        digits.insert(digits.begin(), kDigits[point & 0xF]);
    return "U+" + digits;
}

}  // namespace lockvane
