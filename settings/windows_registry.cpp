// The current user's registry, called exactly as the settings key needs it.
#include <windows.h>

#include "settings/registry_backend.h"

namespace lockvane {

namespace {

HKEY KeyOf(RegistryKeyHandle handle) { return static_cast<HKEY>(handle); }

// Holds no state of its own, so one instance can serve every key. Apart from CloseKey, each method
// turns any result other than ERROR_SUCCESS into false.
class WindowsRegistry : public RegistryBackend {
public:
    bool OpenKey(const char* subkeyName, RegistryKeyHandle& handle) override {
        HKEY key = nullptr;
        // Asks for less than the KEY_ALL_ACCESS in CreateKey, so read and write rights are enough
        // for an existing key. On failure the caller's handle stays as it was.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, subkeyName, 0, KEY_READ | KEY_WRITE, &key) !=
            ERROR_SUCCESS) {
            return false;
        }
        handle = key;
        return true;
    }

    bool CreateKey(const char* subkeyName, RegistryKeyHandle& handle) override {
        // The class parameter is a pointer to non-const char, which a string literal does not
        // convert to.
        char noClass[] = "";
        HKEY key = nullptr;
        DWORD disposition = 0;  // created or opened: either will do
        if (RegCreateKeyExA(HKEY_CURRENT_USER, subkeyName, 0, noClass, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS) {
            return false;
        }
        handle = key;
        return true;
    }

    bool QueryValueLength(RegistryKeyHandle handle, const char* valueName,
                          std::uint32_t& length) override {
        DWORD size = 0;
        // Without a data buffer the call reports only the size; an empty value succeeds with 0.
        if (RegQueryValueExA(KeyOf(handle), valueName, nullptr, nullptr, nullptr, &size) !=
            ERROR_SUCCESS) {
            return false;
        }
        length = size;
        return true;
    }

    bool QueryValue(RegistryKeyHandle handle, const char* valueName, std::uint32_t& type,
                    std::uint8_t* buffer, std::uint32_t& length) override {
        DWORD valueType = 0;
        // Carries the buffer's capacity in and the value's size out. If 8 bytes are stored and the
        // buffer holds 4, the call fails and length still becomes 8, so after a false result it
        // must not be read as the number of bytes delivered. The type is set only on success.
        DWORD size = length;
        const LONG result =
            RegQueryValueExA(KeyOf(handle), valueName, nullptr, &valueType, buffer, &size);
        length = size;
        if (result != ERROR_SUCCESS) return false;
        type = valueType;
        return true;
    }

    bool SetValue(RegistryKeyHandle handle, const char* valueName, std::uint32_t type,
                  const std::uint8_t* bytes, std::uint32_t length) override {
        return RegSetValueExA(KeyOf(handle), valueName, 0, type, bytes, length) == ERROR_SUCCESS;
    }

    void CloseKey(RegistryKeyHandle handle) override { RegCloseKey(KeyOf(handle)); }
};

}  // namespace

RegistryBackend& DefaultRegistryBackend() {
    // Built on the first call and shared by all later ones.
    static WindowsRegistry registry;
    return registry;
}

}  // namespace lockvane
