/*
 * Turns the driver's values into protocol text and back. Incoming lines are cut at raw tabs first
 * and unescaped field by field, so an escaped tab stays inside its field. The number parsers throw
 * on malformed text rather than return a partial value.
 */
#include "text.h"

#include <stdexcept>

namespace lockvane::e2e {

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int wide = static_cast<int>(text.size());
    // The first call only measures and the second fills. Passing the length explicitly keeps
    // embedded zeros and leaves the terminator out of the count.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int narrow = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow, nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), narrow, out.data(), size);
    return out;
}

std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // On the last field tab is npos, and substr cuts the oversized count down to the end of
        // the line. An empty line gives one empty field.
        fields.push_back(Unescape(line.substr(start, tab - start)));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

std::string HexBytes(const unsigned char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

std::string HexNumber(unsigned long long value) {
    char buffer[32];
    snprintf(buffer, sizeof buffer, "0x%llx", value);
    return buffer;
}

HWND ParseHwnd(const std::string& text) {
    size_t used = 0;
    // Base 0 takes the 0x form that FormatHwnd writes as well as plain decimal. Text with no
    // number at its start makes stoul itself throw; the check below catches trailing characters,
    // as in 0x1fz.
    const unsigned long value = std::stoul(text, &used, 0);
    if (used != text.size()) throw std::runtime_error("not a window handle: " + text);
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(value));
}

std::string FormatHwnd(HWND window) { return HexNumber(reinterpret_cast<UINT_PTR>(window)); }

long ParseLong(const std::string& text) {
    size_t used = 0;
    // Base 0 reads 0x10 as 16 and, because of the leading zero, 010 as 8.
    const long value = std::stol(text, &used, 0);
    if (used != text.size()) throw std::runtime_error("not a number: " + text);
    return value;
}

}  // namespace lockvane::e2e
