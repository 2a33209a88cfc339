// Every test program that touches the settings key starts and ends without it.
#pragma once

namespace lockvane::testing {

// Removes the settings key with all its values; a key already absent is fine.
// In the Windows build this is the current user's real key (the library
// lockvane_settings_key_cleanup); the native settings tests give it over
// their in-memory store.
void DeleteSettingsKey();

}  // namespace lockvane::testing
