// The one registry key the program keeps its settings in. In the Windows
// build it is HKEY_CURRENT_USER\<subkey>; elsewhere an in-memory store with
// the same semantics (value types, exact lengths, raw bytes).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "settings/registry_backend.h"

namespace lockvane {

inline constexpr const char* kSettingsKeyName = "Software\\Lockvane";

// The registry's REG_NONE: the type of every value the program writes, and
// the only one it accepts on reading.
inline constexpr std::uint32_t kRegNone = 0;

struct RegistryValue {
    std::uint32_t type = kRegNone;
    std::vector<std::uint8_t> bytes;
};

// Opens (or creates) the key on construction. Short-lived: a local of the
// step that uses it, closed by Close() and, should that be missed on some
// way out, by the destructor.
class CSettingsKey {
public:
    explicit CSettingsKey(const char* subkeyName);
    // Over another store, such as one that refuses or misbehaves.
    CSettingsKey(const char* subkeyName, RegistryBackend& backend);
    ~CSettingsKey();
    CSettingsKey(const CSettingsKey&) = delete;
    CSettingsKey& operator=(const CSettingsKey&) = delete;

    bool IsOpen() const;
    // The bytes as the second of two queries reported them, or nothing.
    std::optional<RegistryValue> ReadValue(const char* valueName);
    bool WriteValue(const char* valueName, const void* bytes, std::uint32_t length,
                    std::uint32_t type);
    // Releases the key; from then on every operation does nothing.
    void Close();

private:
    RegistryBackend& backend_;            // not owned
    RegistryKeyHandle handle_ = nullptr;  // owned while open_
    bool open_ = false;
};

}  // namespace lockvane
