#include "text/unicode_text.h"

#include <cstddef>
#include <cstdint>

namespace lockvane {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }
bool IsSurrogate(char32_t point) { return point >= 0xD800 && point <= 0xDFFF; }

// What one sequence of bytes is.
enum class Sequence {
    kCharacter,  // well-formed UTF-8
    kSurrogate,  // the three-byte form of a surrogate: WTF-8, not UTF-8
    kInvalid,    // nothing: read as U+FFFD
};

// Decodes the code point that starts at `at` and moves `at` past it; an
// invalid sequence gives U+FFFD and moves on by one byte, so that the next
// character is still found.
char32_t DecodeUtf8(const std::string& text, std::size_t& at, Sequence& sequence) {
    const auto lead = static_cast<unsigned char>(text[at]);
    sequence = Sequence::kCharacter;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t point = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        point = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        point = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        point = lead & 0x07;
        smallest = 0x10000;
    }
    bool formed = length != 0 && at + length <= text.size();
    for (std::size_t k = 1; formed && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        formed = IsContinuation(next);
        point = (point << 6) | (next & 0x3F);
    }
    if (!formed || point < smallest || point > 0x10FFFF) {
        ++at;
        sequence = Sequence::kInvalid;
        return kReplacement;
    }
    if (IsSurrogate(point)) sequence = Sequence::kSurrogate;
    at += length;
    return point;
}

void AppendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string Utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        Sequence sequence;
        // A surrogate's own form gives back the lone unit it was made from.
        const char32_t point = DecodeUtf8(utf8, at, sequence);
        if (point < 0x10000) {
            out += static_cast<char16_t>(point);
        } else {
            const char32_t offset = point - 0x10000;
            out += static_cast<char16_t>(0xD800 | (offset >> 10));
            out += static_cast<char16_t>(0xDC00 | (offset & 0x3FF));
        }
    }
    return out;
}

char32_t NextCodePoint(const std::u16string& utf16, std::size_t& at) {
    const char16_t unit = utf16[at++];
    if (IsHighSurrogate(unit) && at < utf16.size() && IsLowSurrogate(utf16[at])) {
        return 0x10000 + ((static_cast<char32_t>(unit - 0xD800) << 10) |
                          static_cast<char32_t>(utf16[at++] - 0xDC00));
    }
    return unit;
}

std::string Utf16ToUtf8(const std::u16string& utf16) {
    std::string out;
    out.reserve(utf16.size());
    // A lone half of a pair is written in the three bytes of its own value,
    // which no other unit gives.
    for (std::size_t at = 0; at < utf16.size();) AppendUtf8(out, NextCodePoint(utf16, at));
    return out;
}

bool NextUtf8Character(const std::string& utf8, std::size_t& at, char32_t& point) {
    const std::size_t start = at;
    Sequence sequence;
    point = DecodeUtf8(utf8, at, sequence);
    if (sequence == Sequence::kCharacter) return true;
    at = start + 1;
    return false;
}

bool IsValidUtf8(const std::string& utf8) {
    std::size_t at = 0;
    char32_t point = 0;
    while (at < utf8.size()) {
        if (!NextUtf8Character(utf8, at, point)) return false;
    }
    return true;
}

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide characters are UTF-16 code units");

std::wstring Utf8ToWide(const std::string& utf8) {
    const std::u16string text = Utf8ToUtf16(utf8);
    return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

std::string WideToUtf8(const std::wstring& wide) {
    return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}
#endif

}  // namespace lockvane
