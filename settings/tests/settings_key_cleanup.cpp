/*
 * Deletes the current user's settings key, taking an absent key as success and reporting any other
 * result as a test failure.
 */
#include "settings/tests/settings_key_cleanup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "settings/settings_key.h"

namespace lockvane::testing {

void DeleteSettingsKey() {
    const LONG result = RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKeyName);
    ASSERT_TRUE(result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND) << result;
}

}  // namespace lockvane::testing
