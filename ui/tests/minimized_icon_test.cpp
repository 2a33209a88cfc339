/*
 * Checks the offset that centres an icon of one extent in a client area of another, for a single
 * dimension. Each table row runs as its own named test.
 */
#include "ui/minimized_icon.h"

#include <gtest/gtest.h>

namespace lockvane {
namespace {

struct OffsetCase {
    const char* name;
    int clientExtent;
    int iconExtent;
    int offset;
};

// Expected values equal (client - icon + 1) / 2 in integer division: 100 and 32 give 69 / 2 = 34,
// while 28 and 32 give -3 / 2 = -1, not -2.
const OffsetCase kOffsetCases[] = {
    {"SameSize", 32, 32, 0},
    {"OneWiderRoundsUp", 33, 32, 1},
    {"TwoWider", 34, 32, 1},
    {"Wide", 100, 32, 34},
    {"OneNarrowerTruncatesToZero", 31, 32, 0},
    {"TwoNarrowerTruncatesToZero", 30, 32, 0},
    {"ThreeNarrower", 29, 32, -1},
    {"FourNarrowerTruncatesToMinusOne", 28, 32, -1},
    {"FiveNarrower", 27, 32, -2},
    {"NoClientArea", 0, 32, -15},
};

class MinimizedIconOffsetTest : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(MinimizedIconOffsetTest, CentresTruncatingTowardZero) {
    const OffsetCase& c = GetParam();
    EXPECT_EQ(MinimizedIconOffset(c.clientExtent, c.iconExtent), c.offset);
}

INSTANTIATE_TEST_SUITE_P(Extents, MinimizedIconOffsetTest, ::testing::ValuesIn(kOffsetCases),
                         [](const ::testing::TestParamInfo<OffsetCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace lockvane
