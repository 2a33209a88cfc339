// The three stored settings, their validation and defaults.
#pragma once

#include <cstdint>

namespace lockvane {

class CSettingsKey;

inline constexpr const char* kPositionValueName = "Position";
inline constexpr const char* kOverwriteFilesValueName = "OverwriteFiles";
inline constexpr const char* kDeleteSourcesValueName = "DeleteSources";

struct SavedSettings {
    std::int32_t cornerX = 0;
    std::int32_t cornerY = 0;
    std::uint32_t askBeforeOverwriting = 1;  // a check state, handed on as stored
    std::uint32_t deleteSources = 0;
};

SavedSettings LoadSettings(CSettingsKey& key);

// REG_NONE values of exactly 8 and 4 bytes, little-endian.
bool WritePosition(CSettingsKey& key, std::int32_t left, std::int32_t top);
bool WriteCheckState(CSettingsKey& key, const char* valueName, std::uint32_t state);

}  // namespace lockvane
