/*
 * Decodes a dialog template in one forward pass over its bytes, from the header through the
 * optional font to the controls in their stored order. A cursor hands out words, numbers, texts
 * and rectangles and moves on as it does, so each field has to be read in its place, even one
 * whose value is dropped. Failure is sticky: after the first read that does not fit, later reads
 * give zero or empty values. That lets the reading code run straight through and check once at the
 * end, before it returns a result.
 */
#include "ui/res/tests/dialog_template.h"

#include <array>
#include <cstring>

namespace lockvane {
namespace {

constexpr std::uint16_t kOrdinalMark = 0xFFFF;
constexpr std::uint32_t kSetFontStyle = 0x40;  // DS_SETFONT, also part of DS_SHELLFONT

// The system classes a template names by number.
constexpr std::array<const char*, 6> kSystemClasses = {"Button",  "Edit",      "Static",
                                                       "ListBox", "ScrollBar", "ComboBox"};
constexpr std::uint16_t kFirstSystemClass = 0x0080;

// Walks the template's bytes; every read past the end leaves it failed.
class TemplateBytes {
public:
    TemplateBytes(const void* data, std::size_t size)
        : bytes_(static_cast<const unsigned char*>(data)), size_(size) {}

    bool failed() const { return failed_; }

    std::uint16_t Word() {
        std::uint16_t value = 0;
        Copy(&value, sizeof value);
        return value;
    }
    std::uint32_t Dword() {
        std::uint32_t value = 0;
        Copy(&value, sizeof value);
        return value;
    }
    int Short() { return static_cast<std::int16_t>(Word()); }
    int Byte() {
        unsigned char value = 0;
        Copy(&value, sizeof value);
        return value;
    }

    // A zero-terminated UTF-16 text; the templates hold plain ASCII, so any
    // other character shows as '?'.
    std::string Text() {
        std::string text;
        // A zero word ends the text, and so does a failed read, so a missing terminator cannot
        // keep the loop running.
        for (std::uint16_t c = Word(); c != 0 && !failed_; c = Word()) {
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return text;
    }

    // A name or a resource number ("#N"); empty when absent.
    std::string NameOrOrdinal() {
        const std::uint16_t first = Word();
        if (first == kOrdinalMark) {
            return "#" + std::to_string(Word());
        }
        if (first == 0) {
            return {};
        }
        // The word just read was already the first character, so the cursor goes back and Text
        // reads it again.
        pos_ -= sizeof first;
        return Text();
    }

    std::string ClassName() {
        std::string name = NameOrOrdinal();
        if (name.size() > 1 && name[0] == '#') {
            // A numbered system class becomes its name: 0x0082 arrives here as "#130", and 130 -
            // 128 = 2 picks "Static". A number outside the table keeps its "#N" form.
            const auto ordinal = static_cast<std::size_t>(std::stoul(name.substr(1)));
            if (ordinal >= kFirstSystemClass &&
                ordinal - kFirstSystemClass < kSystemClasses.size()) {
                return kSystemClasses[ordinal - kFirstSystemClass];
            }
        }
        return name;
    }

    DialogUnitsRect Rect() {
        DialogUnitsRect rect;
        rect.x = Short();
        rect.y = Short();
        rect.width = Short();
        rect.height = Short();
        return rect;
    }

    // Rounds up to a multiple of four, counted from the start of the template and not from its
    // address in memory: 21 becomes 24, and 24 stays.
    void AlignToDword() { pos_ = (pos_ + 3) & ~std::size_t{3}; }
    void Skip(std::size_t count) { pos_ += count; }

private:
    void Copy(void* out, std::size_t count) {
        // The position is compared first because AlignToDword and Skip can move it past the end,
        // where size_ - pos_ would wrap round to a huge count.
        if (failed_ || pos_ > size_ || size_ - pos_ < count) {
            failed_ = true;
            return;
        }
        std::memcpy(out, bytes_ + pos_, count);
        pos_ += count;
    }

    const unsigned char* bytes_;  // not owned
    std::size_t size_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

TemplateControl ReadControl(TemplateBytes& in, bool extended) {
    TemplateControl control;
    // Controls start on a four-byte boundary, while the texts before them may end on any even
    // offset.
    in.AlignToDword();
    if (extended) {
        in.Dword();  // help id
        control.exStyle = in.Dword();
        control.style = in.Dword();
    } else {
        control.style = in.Dword();
        control.exStyle = in.Dword();
    }
    control.rect = in.Rect();
    control.id = extended ? in.Dword() : in.Word();
    control.windowClass = in.ClassName();
    control.caption = in.NameOrOrdinal();
    in.Skip(in.Word());  // creation data
    return control;
}

}  // namespace

std::optional<DialogTemplate> ReadDialogTemplate(const void* data, std::size_t size) {
    TemplateBytes in(data, size);
    DialogTemplate dialog;
    const std::uint16_t version = in.Word();
    const std::uint16_t signature = in.Word();
    dialog.extended = version == 1 && signature == kOrdinalMark;
    if (dialog.extended) {
        in.Dword();  // help id
        dialog.exStyle = in.Dword();
        dialog.style = in.Dword();
    } else {
        // A plain template has no version or signature; the two words already read are the halves
        // of its style. 0x00C0 followed by 0x80C8 gives 0x80C800C0.
        dialog.style = static_cast<std::uint32_t>(version) | (std::uint32_t{signature} << 16);
        dialog.exStyle = in.Dword();
    }
    const std::uint16_t count = in.Word();
    dialog.rect = in.Rect();
    dialog.menu = in.NameOrOrdinal();
    dialog.windowClass = in.NameOrOrdinal();
    dialog.caption = in.Text();
    // Without this style bit the font fields are absent from the bytes, and reading them would
    // consume the start of the first control.
    if ((dialog.style & kSetFontStyle) != 0) {
        dialog.fontPoints = in.Word();
        if (dialog.extended) {
            dialog.fontWeight = in.Word();
            dialog.fontItalic = in.Byte() != 0;
            dialog.fontCharset = in.Byte();
        }
        dialog.fontName = in.Text();
    }
    for (std::uint16_t i = 0; i < count && !in.failed(); ++i) {
        dialog.controls.push_back(ReadControl(in, dialog.extended));
    }
    // A control cut short by the end of the bytes is already in the list by now, so the whole
    // result is dropped.
    if (in.failed()) {
        return std::nullopt;
    }
    return dialog;
}

}  // namespace lockvane
