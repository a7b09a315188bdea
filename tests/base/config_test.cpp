/*
 * Checks which label a search of the frame rate table by rate finds first, and the wording of
 * overlap labels.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/config.h"

namespace raze::base {
namespace {

TEST(Config, FirstMatchFor2997IsNonDropLabel)
{
    // Drop and non-drop 29.97 share one rate, so the table's order decides the answer.
    auto it = std::find_if(FPS_RATES.begin(), FPS_RATES.end(), [](const auto& e) {
        return e.second == Rational{30000, 1001};
    });
    ASSERT_NE(it, FPS_RATES.end());
    EXPECT_EQ(it->first, "29.97 NDF");
}

TEST(Config, OverlapLabels)
{
    EXPECT_EQ(overlap_label(0), "0 frames \u2014 edit points only");
    EXPECT_EQ(overlap_label(1), "1 frame");
    for (int n = 2; n <= 6; ++n) EXPECT_EQ(overlap_label(n), std::to_string(n) + " frames");
}

}  // namespace
}  // namespace raze::base
