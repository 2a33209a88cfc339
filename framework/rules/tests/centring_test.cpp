// Where the framework puts a dialog it centres, over an owner or the work area.
#include "framework/rules/centring.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/case_names.h"

namespace lockvane {
namespace {

struct CornerCase {
    const char* name;
    ScreenRect window;
    ScreenRect area;
    // Bounds the corner; it differs from `area` when the dialog is centred over an owner.
    ScreenRect work;
    ScreenPoint corner;
};

// The pushed cases start outside the work area: near the right edge x is 800 + (200 - 300) / 2 =
// 750, and the 300-wide window must start at 1000 - 300 = 700. The oversized window centres at
// -100 on both axes and is brought back to 0.
const CornerCase kCorners[] = {
    {"CentredInWorkArea", {0, 0, 400, 200}, {0, 0, 1000, 700}, {0, 0, 1000, 700}, {300, 250}},
    {"WorkAreaBelowATopTaskbar",
     {0, 0, 400, 200},
     {0, 40, 1000, 740},
     {0, 40, 1000, 740},
     {300, 290}},
    {"OddLeftoverRoundsTowardTheCorner",
     {0, 0, 401, 201},
     {0, 0, 1000, 700},
     {0, 0, 1000, 700},
     {299, 249}},
    {"OverAnOwner", {0, 0, 100, 100}, {200, 100, 600, 400}, {0, 0, 1000, 700}, {350, 200}},
    {"OwnerNearTheRightEdgePushedInside",
     {0, 0, 300, 100},
     {800, 100, 1000, 300},
     {0, 0, 1000, 700},
     {700, 150}},
    {"OwnerAboveTheTopPushedInside",
     {0, 0, 100, 300},
     {0, -400, 200, -100},
     {0, 0, 1000, 700},
     {50, 0}},
    {"LargerThanTheWorkAreaKeepsItsCaptionInside",
     {0, 0, 1200, 900},
     {0, 0, 1000, 700},
     {0, 0, 1000, 700},
     {0, 0}},
};

class CentredCornerTest : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CentredCornerTest, PutsTheCornerThere) {
    const CornerCase& c = GetParam();
    const ScreenPoint corner = CentredCorner(c.window, c.area, c.work);
    // EXPECT, not ASSERT, so that a wrong x still lets y be checked.
    EXPECT_EQ(corner.x, c.corner.x);
    EXPECT_EQ(corner.y, c.corner.y);
}

// The names from CaseName must be unique and hold only letters, digits or underscores, as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(Corners, CentredCornerTest, ::testing::ValuesIn(kCorners),
                         CaseName<CornerCase>);

}  // namespace
}  // namespace lockvane
