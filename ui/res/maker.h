// Who makes Lockvane and where to find them: the one place these texts live.
// Read by the resource script (string macros) and by the program (constants).
#pragma once

// The About box gives the name 26 dialog units and the host 57: both are kept
// short enough to show whole in its font at every density, with room to
// spare, since a bitmap font's sizes do not grow in step with its dialog
// units ("LV team" took 60 pixels of 59 at 144 dpi and lost its second word).
#define LOCKVANE_MAKER_NAME "LV lab"
#define LOCKVANE_MAKER_WEB_HOST "lv.example.org"
// What "Web..." opens in the browser.
#define LOCKVANE_MAKER_HOME_PAGE "https://lv.example.org/"

#ifndef RC_INVOKED
namespace lockvane {
inline constexpr const char kMakerName[] = LOCKVANE_MAKER_NAME;
inline constexpr const char kMakerWebHost[] = LOCKVANE_MAKER_WEB_HOST;
inline constexpr const char kMakerHomePage[] = LOCKVANE_MAKER_HOME_PAGE;
}  // namespace lockvane
#endif
