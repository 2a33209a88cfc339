/*
 * Checks that the test program links lockvane_smoke and gets 42.
 */
#include <gtest/gtest.h>
int lockvane_smoke();
TEST(Smoke, Works) { EXPECT_EQ(lockvane_smoke(), 42); }
