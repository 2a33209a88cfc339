// Reads a compiled dialog template, plain or extended, into plain values, so
// that a test can hold the templates the program ships against their layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lockvane {

struct DialogUnitsRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const DialogUnitsRect& other) const {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

struct TemplateControl {
    std::uint32_t id = 0;     // 16 bits wide in a plain template
    std::string windowClass;  // the system classes by name: "Button", "Edit", ...
    std::string caption;      // "#N" for a resource ordinal such as an icon
    DialogUnitsRect rect;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
};

struct DialogTemplate {
    bool extended = false;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    DialogUnitsRect rect;
    std::string menu;
    std::string windowClass;
    std::string caption;
    int fontPoints = 0;
    int fontWeight = 0;       // extended templates only
    bool fontItalic = false;  // extended templates only
    int fontCharset = 0;      // extended templates only
    std::string fontName;
    std::vector<TemplateControl> controls;
};

// Nothing when the bytes end before the template does.
std::optional<DialogTemplate> ReadDialogTemplate(const void* data, std::size_t size);

}  // namespace lockvane
