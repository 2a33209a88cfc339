#include "text/wipe.h"

namespace lockvane {

void WipeMemory(void* data, std::size_t size) noexcept {
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

namespace {

template <class Text>
void WipeWhole(Text& text) noexcept {
    // Growing within the capacity moves nothing and makes every unit of the
    // allocation part of the text.
    text.resize(text.capacity());
    WipeMemory(text.data(), text.size() * sizeof(typename Text::value_type));
    text.clear();
}

}  // namespace

void WipeText(std::string& text) noexcept { WipeWhole(text); }
void WipeText(std::u16string& text) noexcept { WipeWhole(text); }

}  // namespace lockvane
