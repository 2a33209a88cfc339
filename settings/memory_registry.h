// The settings store of builds that have no registry: keys of typed values
// held in memory for the life of the process, with the registry's semantics
// for what the settings key uses (raw bytes, exact lengths, value types,
// case-insensitive names, a failing query for data that outgrew the buffer).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "settings/registry_backend.h"
#include "settings/settings_key.h"

namespace lockvane {

class MemoryRegistry : public RegistryBackend {
public:
    bool OpenKey(const char* subkeyName, RegistryKeyHandle& handle) override;
    bool CreateKey(const char* subkeyName, RegistryKeyHandle& handle) override;
    bool QueryValueLength(RegistryKeyHandle handle, const char* valueName,
                          std::uint32_t& length) override;
    bool QueryValue(RegistryKeyHandle handle, const char* valueName, std::uint32_t& type,
                    std::uint8_t* buffer, std::uint32_t& length) override;
    bool SetValue(RegistryKeyHandle handle, const char* valueName, std::uint32_t type,
                  const std::uint8_t* bytes, std::uint32_t length) override;
    void CloseKey(RegistryKeyHandle handle) override;

    bool KeyExists(const char* subkeyName) const;
    // Handles still open on the key fail while it is gone.
    void DeleteKey(const char* subkeyName);

private:
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Values = std::map<std::string, RegistryValue, NameLess>;

    RegistryKeyHandle OpenHandle(const char* subkeyName);
    Values* KeyOf(RegistryKeyHandle handle);
    const RegistryValue* ValueOf(RegistryKeyHandle handle, const char* valueName);

    std::map<std::string, Values, NameLess> keys_;
    std::map<RegistryKeyHandle, std::string> openKeys_;  // handle -> subkey name
    std::uintptr_t lastHandle_ = 0;
};

// The one store of this process, which DefaultRegistryBackend() gives in
// builds without a registry.
MemoryRegistry& SharedMemoryRegistry();

}  // namespace lockvane
