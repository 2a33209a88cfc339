/*
 * Turns the stored settings into numbers and back, as fixed-length little-endian bytes under a
 * CSettingsKey. Loading starts from the defaults in SavedSettings and replaces each one only when
 * its value passes ReadExact, so a missing or malformed value leaves the others unaffected. The
 * writers pass on the key's success or failure.
 */
#include "settings/saved_settings.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "settings/settings_key.h"

namespace lockvane {

namespace {

constexpr std::uint32_t kPositionLength = 8;
constexpr std::uint32_t kCheckStateLength = 4;

// The value's bytes when it is a REG_NONE of exactly that length.
std::optional<std::vector<std::uint8_t>> ReadExact(CSettingsKey& key, const char* valueName,
                                                   std::size_t length) {
    std::optional<RegistryValue> value = key.ReadValue(valueName);
    // A position of 7 or 9 bytes is refused whole rather than padded or cut.
    if (!value || value->type != kRegNone || value->bytes.size() != length) return std::nullopt;
    return std::move(value->bytes);
}

std::uint32_t LittleEndian32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void PutLittleEndian32(std::uint8_t* bytes, std::uint32_t number) {
    // The lowest byte goes first: 624, or 0x270, becomes 70 02 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(number >> (8 * i));
}

}  // namespace

SavedSettings LoadSettings(CSettingsKey& key) {
    SavedSettings settings;
    // Both coordinates share one value, so they are replaced together or not at all.
    if (auto position = ReadExact(key, kPositionValueName, kPositionLength)) {
        // The cast brings back the sign: bytes 9C FF FF FF read as 0xFFFFFF9C, which is -100.
        settings.cornerX = static_cast<std::int32_t>(LittleEndian32(position->data()));
        settings.cornerY = static_cast<std::int32_t>(LittleEndian32(position->data() + 4));
    }
    if (auto ask = ReadExact(key, kOverwriteFilesValueName, kCheckStateLength)) {
        settings.askBeforeOverwriting = LittleEndian32(ask->data());
    }
    if (auto remove = ReadExact(key, kDeleteSourcesValueName, kCheckStateLength)) {
        settings.deleteSources = LittleEndian32(remove->data());
    }
    return settings;
}

bool WritePosition(CSettingsKey& key, std::int32_t left, std::int32_t top) {
    std::uint8_t bytes[kPositionLength];
    PutLittleEndian32(bytes, static_cast<std::uint32_t>(left));
    PutLittleEndian32(bytes + 4, static_cast<std::uint32_t>(top));
    return key.WriteValue(kPositionValueName, bytes, kPositionLength, kRegNone);
}

bool WriteCheckState(CSettingsKey& key, const char* valueName, std::uint32_t state) {
    std::uint8_t bytes[kCheckStateLength];
    PutLittleEndian32(bytes, state);
    return key.WriteValue(valueName, bytes, kCheckStateLength, kRegNone);
}

}  // namespace lockvane
