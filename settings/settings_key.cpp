#include "settings/settings_key.h"

namespace lockvane {

CSettingsKey::CSettingsKey(const char* subkeyName)
    : CSettingsKey(subkeyName, DefaultRegistryBackend()) {}

CSettingsKey::CSettingsKey(const char* subkeyName, RegistryBackend& backend) : backend_(backend) {
    open_ = backend_.OpenKey(subkeyName, handle_) || backend_.CreateKey(subkeyName, handle_);
}

CSettingsKey::~CSettingsKey() { Close(); }

bool CSettingsKey::IsOpen() const { return open_; }

std::optional<RegistryValue> CSettingsKey::ReadValue(const char* valueName) {
    if (!open_) return std::nullopt;
    std::uint32_t length = 0;
    if (!backend_.QueryValueLength(handle_, valueName, length)) return std::nullopt;
    RegistryValue value;
    value.bytes.resize(length);
    std::uint32_t reported = length;
    if (!backend_.QueryValue(handle_, valueName, value.type, value.bytes.data(), reported)) {
        return std::nullopt;
    }
    // Another program may have rewritten the value between the two queries.
    // A longer value fails the second query; but an empty buffer may come as
    // a null pointer, which turns the second query into a length query that
    // succeeds with the new, larger length and no bytes.
    if (reported > length) return std::nullopt;
    value.bytes.resize(reported);
    return value;
}

bool CSettingsKey::WriteValue(const char* valueName, const void* bytes, std::uint32_t length,
                              std::uint32_t type) {
    if (!open_) return false;
    return backend_.SetValue(handle_, valueName, type, static_cast<const std::uint8_t*>(bytes),
                             length);
}

void CSettingsKey::Close() {
    if (!open_) return;
    backend_.CloseKey(handle_);
    open_ = false;
    handle_ = nullptr;
}

}  // namespace lockvane
