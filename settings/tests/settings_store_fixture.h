// What the settings tests share: the store of this build (the real registry
// of the test's Wine prefix, or the process's in-memory store) emptied
// before and after each test, and stores wrapped to watch or disturb it.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "settings/registry_backend.h"
#include "settings/saved_settings.h"
#include "settings/settings_key.h"
#include "settings/tests/settings_key_cleanup.h"

namespace lockvane::testing {

// Value types other programs may have stored, numbered as the registry
// numbers them.
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;

bool SettingsKeyExists();

// Starts and ends with no settings key at all.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Writes a value the way any program could, through a key of its own.
void StoreValue(const char* valueName, std::uint32_t type, const std::vector<std::uint8_t>& bytes);

// Passes every call on to the store of this build, counting them; the hooks
// let a test act between the two queries of a read.
class ObservedRegistry : public RegistryBackend {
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

    int openCalls = 0;    // successful or not
    int createCalls = 0;  // successful or not
    int keysOpened = 0;
    int keysClosed = 0;
    int callsOnKey = 0;  // queries and writes
    std::function<void()> afterLengthQuery;
    std::function<void()> beforeValueQuery;
};

// A key that can be neither opened nor created, as for a user without the
// right to it; counts whatever reaches it anyway.
class RefusingRegistry : public RegistryBackend {
public:
    bool OpenKey(const char*, RegistryKeyHandle&) override { return false; }
    bool CreateKey(const char*, RegistryKeyHandle&) override { return false; }
    bool QueryValueLength(RegistryKeyHandle, const char*, std::uint32_t&) override;
    bool QueryValue(RegistryKeyHandle, const char*, std::uint32_t&, std::uint8_t*,
                    std::uint32_t&) override;
    bool SetValue(RegistryKeyHandle, const char*, std::uint32_t, const std::uint8_t*,
                  std::uint32_t) override;
    void CloseKey(RegistryKeyHandle) override;

    int callsOnKey = 0;
};

}  // namespace lockvane::testing

namespace lockvane {

// Found by argument lookup, so the expectations can compare whole results.
inline bool operator==(const SavedSettings& a, const SavedSettings& b) {
    return a.cornerX == b.cornerX && a.cornerY == b.cornerY &&
           a.askBeforeOverwriting == b.askBeforeOverwriting && a.deleteSources == b.deleteSources;
}
void PrintTo(const SavedSettings& settings, std::ostream* out);

}  // namespace lockvane
