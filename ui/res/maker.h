// Who makes Lockvane and where to find them: the one place these texts live.
// Read by the resource script (string macros) and by the program (constants).
#pragma once

// Short enough for the About box's 26-unit name field.
#define LOCKVANE_MAKER_NAME "LV team"
// Shown as the user reads it; the About box gives it 57 units.
#define LOCKVANE_MAKER_WEB_HOST "lockvane.example.org"
// What "Web..." opens in the browser.
#define LOCKVANE_MAKER_HOME_PAGE "https://lockvane.example.org/"

#ifndef RC_INVOKED
namespace lockvane {
inline constexpr const char kMakerName[] = LOCKVANE_MAKER_NAME;
inline constexpr const char kMakerWebHost[] = LOCKVANE_MAKER_WEB_HOST;
inline constexpr const char kMakerHomePage[] = LOCKVANE_MAKER_HOME_PAGE;
}  // namespace lockvane
#endif
