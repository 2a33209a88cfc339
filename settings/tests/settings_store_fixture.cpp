/*
 * Gives the tests their view of the store: helpers to empty it, fill it and ask whether the key
 * exists, and two backends to put under a CSettingsKey. On Windows the existence check asks the
 * registry directly; elsewhere it and DeleteSettingsKey use the shared in-memory store.
 * ObservedRegistry counts each call and forwards it to DefaultRegistryBackend, while
 * RefusingRegistry forwards nothing.
 */
#include "settings/tests/settings_store_fixture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "settings/memory_registry.h"
#endif

namespace lockvane::testing {

#ifdef _WIN32

bool SettingsKeyExists() {
    HKEY key = nullptr;
    // Opens without creating, so asking does not change the answer. Any failure counts as absent.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKeyName, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

#else

void DeleteSettingsKey() { SharedMemoryRegistry().DeleteKey(kSettingsKeyName); }

bool SettingsKeyExists() { return SharedMemoryRegistry().KeyExists(kSettingsKeyName); }

#endif

// Clears whatever an interrupted run may have left, as a registry key outlives the process.
void SettingsStoreTest::SetUp() { DeleteSettingsKey(); }

void SettingsStoreTest::TearDown() { DeleteSettingsKey(); }

// A failed assertion here ends only this function: the calling test is marked as failed but runs
// on.
void StoreValue(const char* valueName, std::uint32_t type, const std::vector<std::uint8_t>& bytes) {
    CSettingsKey key(kSettingsKeyName);
    ASSERT_TRUE(key.IsOpen());
    ASSERT_TRUE(
        key.WriteValue(valueName, bytes.data(), static_cast<std::uint32_t>(bytes.size()), type));
    key.Close();
}

bool ObservedRegistry::OpenKey(const char* subkeyName, RegistryKeyHandle& handle) {
    ++openCalls;
    const bool opened = DefaultRegistryBackend().OpenKey(subkeyName, handle);
    // Counts only handles really given out, so the total can be compared with keysClosed.
    keysOpened += opened ? 1 : 0;
    return opened;
}

bool ObservedRegistry::CreateKey(const char* subkeyName, RegistryKeyHandle& handle) {
    ++createCalls;
    const bool created = DefaultRegistryBackend().CreateKey(subkeyName, handle);
    keysOpened += created ? 1 : 0;
    return created;
}

bool ObservedRegistry::QueryValueLength(RegistryKeyHandle handle, const char* valueName,
                                        std::uint32_t& length) {
    ++callsOnKey;
    const bool found = DefaultRegistryBackend().QueryValueLength(handle, valueName, length);
    // The caller's length is already set, so a value changed by the hook no longer matches it. The
    // hook also runs when no value was found.
    if (afterLengthQuery) afterLengthQuery();
    return found;
}

bool ObservedRegistry::QueryValue(RegistryKeyHandle handle, const char* valueName,
                                  std::uint32_t& type, std::uint8_t* buffer,
                                  std::uint32_t& length) {
    ++callsOnKey;
    // Runs before the store is asked, so a hook that throws leaves the buffer untouched, though
    // the call is already counted.
    if (beforeValueQuery) beforeValueQuery();
    return DefaultRegistryBackend().QueryValue(handle, valueName, type, buffer, length);
}

bool ObservedRegistry::SetValue(RegistryKeyHandle handle, const char* valueName, std::uint32_t type,
                                const std::uint8_t* bytes, std::uint32_t length) {
    ++callsOnKey;
    return DefaultRegistryBackend().SetValue(handle, valueName, type, bytes, length);
}

void ObservedRegistry::CloseKey(RegistryKeyHandle handle) {
    ++keysClosed;
    DefaultRegistryBackend().CloseKey(handle);
}

bool RefusingRegistry::QueryValueLength(RegistryKeyHandle, const char*, std::uint32_t&) {
    ++callsOnKey;
    return false;
}

bool RefusingRegistry::QueryValue(RegistryKeyHandle, const char*, std::uint32_t&, std::uint8_t*,
                                  std::uint32_t&) {
    ++callsOnKey;
    return false;
}

bool RefusingRegistry::SetValue(RegistryKeyHandle, const char*, std::uint32_t, const std::uint8_t*,
                                std::uint32_t) {
    ++callsOnKey;
    return false;
}

// No handle is ever given out here, so even a close counts as an unexpected call.
void RefusingRegistry::CloseKey(RegistryKeyHandle) { ++callsOnKey; }

}  // namespace lockvane::testing

namespace lockvane {

// Lives in the namespace of SavedSettings so that GoogleTest finds it by argument lookup when a
// comparison fails.
void PrintTo(const SavedSettings& settings, std::ostream* out) {
    *out << "corner (" << settings.cornerX << ", " << settings.cornerY << "), ask "
         << settings.askBeforeOverwriting << ", delete " << settings.deleteSources;
}

}  // namespace lockvane
