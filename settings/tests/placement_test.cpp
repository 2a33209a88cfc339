/*
 * Checks PlaceInsideScreen against a table of window sizes, corners and screens, with the
 * rectangle expected from each. The one test body runs once per row, so a new situation needs only
 * a new row. The rows cover corners that fit, edges exactly on the limit and one pixel past it,
 * windows larger than the screen, and corners at the ends of the 32-bit range.
 */
#include "settings/placement.h"

#include <cstdint>
#include <limits>
#include <ostream>

#include <gtest/gtest.h>

#include "testing/case_names.h"

namespace lockvane {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Rows fill these fields by position, so reordering them means reordering the table.
struct PlacementCase {
    const char* name;
    std::int32_t windowWidth, windowHeight;
    std::int32_t cornerX, cornerY;
    std::int32_t screenWidth, screenHeight;
    std::int32_t left, top, right, bottom;  // expected
};

// GoogleTest finds this by argument-dependent lookup and shows the name instead of the struct's
// raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

// At corner 5000 the 400-wide window would end at 5400, so its left becomes 1024 - 400 = 624.
const PlacementCase kPlacementCases[] = {
    {"FitsAndStays", 400, 300, 100, 50, 1024, 768, 100, 50, 500, 350},
    {"FarBottomRightPushedFlush", 400, 300, 5000, 5000, 1024, 768, 624, 468, 1024, 768},
    {"LeftOfScreenPushedRight", 400, 300, -100, 20, 1024, 768, 0, 20, 400, 320},
    {"AboveScreenPushedDown", 400, 300, 20, -100, 1024, 768, 20, 0, 420, 300},
    {"WiderThanScreenEndsAtLeftEdge", 1200, 300, 100, 100, 1024, 768, 0, 100, 1200, 400},
    {"TallerThanScreenEndsAtTopEdge", 400, 900, 100, 100, 1024, 768, 100, 0, 500, 900},
    {"RightEdgeExactlyAtWidthStays", 400, 300, 624, 100, 1024, 768, 624, 100, 1024, 400},
    {"BottomEdgeExactlyAtHeightStays", 400, 300, 100, 468, 1024, 768, 100, 468, 500, 768},
    {"OneBeyondRightEdgeMovesOne", 400, 300, 625, 100, 1024, 768, 624, 100, 1024, 400},
    {"TopLeftOfScreenBackToOrigin", 400, 300, -100, -50, 1024, 768, 0, 0, 400, 300},
    // Corners that no window ever had, as a damaged or foreign value gives them.
    {"LargestCornerPushedFlush", 400, 300, kMax, kMax, 1024, 768, 624, 468, 1024, 768},
    {"SmallestCornerBackToOrigin", 400, 300, kMin, kMin, 1024, 768, 0, 0, 400, 300},
};

class PlaceInsideScreenTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceInsideScreenTest, EndsWhereExpectedWithSizeUnchanged) {
    const PlacementCase& c = GetParam();
    // The window is somewhere else to begin with: only its size may count.
    const ScreenRect window{30, 40, 30 + c.windowWidth, 40 + c.windowHeight};
    const ScreenRect placed =
        PlaceInsideScreen(window, c.cornerX, c.cornerY, c.screenWidth, c.screenHeight);
    // EXPECT rather than ASSERT, so that one wrong edge does not hide the others.
    EXPECT_EQ(placed.left, c.left);
    EXPECT_EQ(placed.top, c.top);
    EXPECT_EQ(placed.right, c.right);
    EXPECT_EQ(placed.bottom, c.bottom);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceInsideScreenTest, ::testing::ValuesIn(kPlacementCases),
                         CaseName<PlacementCase>);

}  // namespace
}  // namespace lockvane
