/*
 * Keeps registry-like keys in nested maps, from subkey name to value name to typed bytes, and
 * hands callers numbered handles. Opening or creating a key records a new handle with the subkey
 * name; queries and writes then go from handle to name to key to value afresh on every call.
 * Closing drops only the handle, while deleting a key drops its values and leaves the handles.
 * Nothing here takes a lock, so threads sharing a store must take turns.
 */
#include "settings/memory_registry.h"

#include <algorithm>
#include <cstring>

namespace lockvane {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MemoryRegistry::NameLess::operator()(const std::string& a, const std::string& b) const {
    // Names that differ only in ASCII case count as equal, so "Position" and "POSITION" reach one
    // entry; other bytes compare as they are.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return LowerAscii(x) < LowerAscii(y);
    });
}

RegistryKeyHandle MemoryRegistry::OpenHandle(const char* subkeyName) {
    // Handles are tokens, never addresses: a handle outliving its key cannot
    // reach freed memory.
    RegistryKeyHandle handle = reinterpret_cast<RegistryKeyHandle>(++lastHandle_);
    // The name is stored, not a pointer to the values, so a handle works again once its deleted
    // key is recreated.
    openKeys_.emplace(handle, subkeyName);
    return handle;
}

bool MemoryRegistry::OpenKey(const char* subkeyName, RegistryKeyHandle& handle) {
    if (!KeyExists(subkeyName)) return false;
    handle = OpenHandle(subkeyName);
    return true;
}

bool MemoryRegistry::CreateKey(const char* subkeyName, RegistryKeyHandle& handle) {
    // An existing key keeps its values; only a missing one is added, empty.
    keys_.try_emplace(subkeyName);
    handle = OpenHandle(subkeyName);
    return true;
}

MemoryRegistry::Values* MemoryRegistry::KeyOf(RegistryKeyHandle handle) {
    auto open = openKeys_.find(handle);
    if (open == openKeys_.end()) return nullptr;
    auto key = keys_.find(open->second);
    return key == keys_.end() ? nullptr : &key->second;
}

const RegistryValue* MemoryRegistry::ValueOf(RegistryKeyHandle handle, const char* valueName) {
    Values* values = KeyOf(handle);
    if (values == nullptr) return nullptr;
    auto value = values->find(valueName);
    return value == values->end() ? nullptr : &value->second;
}

bool MemoryRegistry::QueryValueLength(RegistryKeyHandle handle, const char* valueName,
                                      std::uint32_t& length) {
    const RegistryValue* value = ValueOf(handle, valueName);
    if (value == nullptr) return false;
    length = static_cast<std::uint32_t>(value->bytes.size());
    return true;
}

bool MemoryRegistry::QueryValue(RegistryKeyHandle handle, const char* valueName,
                                std::uint32_t& type, std::uint8_t* buffer, std::uint32_t& length) {
    const RegistryValue* value = ValueOf(handle, valueName);
    if (value == nullptr) return false;
    const auto needed = static_cast<std::uint32_t>(value->bytes.size());
    // Set before the size check, so a caller whose buffer is too small still learns the type.
    type = value->type;
    if (buffer == nullptr) {
        length = needed;
        return true;
    }
    if (needed > length) {
        length = needed;
        return false;
    }
    // An empty value's data() may be null, which memcpy must not be given even for zero bytes.
    if (needed != 0) std::memcpy(buffer, value->bytes.data(), needed);
    length = needed;
    return true;
}

bool MemoryRegistry::SetValue(RegistryKeyHandle handle, const char* valueName, std::uint32_t type,
                              const std::uint8_t* bytes, std::uint32_t length) {
    Values* values = KeyOf(handle);
    // Checked before operator[] below, which would otherwise add an empty value for a refused
    // write.
    if (values == nullptr || (bytes == nullptr && length != 0)) return false;
    RegistryValue& value = (*values)[valueName];
    value.type = type;
    value.bytes.assign(bytes, bytes + length);
    return true;
}

void MemoryRegistry::CloseKey(RegistryKeyHandle handle) { openKeys_.erase(handle); }

bool MemoryRegistry::KeyExists(const char* subkeyName) const {
    return keys_.count(subkeyName) != 0;
}

void MemoryRegistry::DeleteKey(const char* subkeyName) { keys_.erase(subkeyName); }

MemoryRegistry& SharedMemoryRegistry() {
    static MemoryRegistry registry;
    return registry;
}

RegistryBackend& DefaultRegistryBackend() { return SharedMemoryRegistry(); }

}  // namespace lockvane
