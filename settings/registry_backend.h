// The registry calls the settings key is built on, one function per call, so
// that the key's logic runs unchanged over the Windows registry, over the
// in-memory store of the native build, and over stores that misbehave.
#pragma once

#include <cstdint>

namespace lockvane {

using RegistryKeyHandle = void*;  // an HKEY in the Windows build

// Each call reports success; a refusal changes nothing in the store.
class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;

    // HKEY_CURRENT_USER\<subkey> with KEY_READ | KEY_WRITE; fails when absent.
    virtual bool OpenKey(const char* subkeyName, RegistryKeyHandle& handle) = 0;
    // Creates HKEY_CURRENT_USER\<subkey> (opens it when present), KEY_ALL_ACCESS.
    virtual bool CreateKey(const char* subkeyName, RegistryKeyHandle& handle) = 0;
    // The length of the value's data alone: no type, no buffer.
    virtual bool QueryValueLength(RegistryKeyHandle handle, const char* valueName,
                                  std::uint32_t& length) = 0;
    // Type and data into `buffer`, which holds `length` bytes. On success
    // `length` is the data's length. Data that no longer fit fail the call and
    // `length` becomes the length needed; nothing is written past the buffer.
    // A null buffer asks for the type and length alone, and succeeds.
    virtual bool QueryValue(RegistryKeyHandle handle, const char* valueName, std::uint32_t& type,
                            std::uint8_t* buffer, std::uint32_t& length) = 0;
    virtual bool SetValue(RegistryKeyHandle handle, const char* valueName, std::uint32_t type,
                          const std::uint8_t* bytes, std::uint32_t length) = 0;
    virtual void CloseKey(RegistryKeyHandle handle) = 0;
};

// The registry of this build: the current user's in Windows, the process's
// in-memory store elsewhere.
RegistryBackend& DefaultRegistryBackend();

}  // namespace lockvane
