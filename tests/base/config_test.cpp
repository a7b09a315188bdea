#include <gtest/gtest.h>

#include <algorithm>

#include "base/config.h"

namespace raze::base {
namespace {

TEST(Config, FirstMatchForNtscRatesIsNonDropLabel)
{
    for (const auto& [rate, label] : {std::pair{Rational{30000, 1001}, "29.97 NDF"},
                                      std::pair{Rational{60000, 1001}, "59.94 NDF"}}) {
        auto it = std::find_if(FPS_RATES.begin(), FPS_RATES.end(),
                               [&](const auto& e) { return e.second == rate; });
        ASSERT_NE(it, FPS_RATES.end());
        EXPECT_EQ(it->first, label);
    }
}

TEST(Config, OverlapLabels)
{
    EXPECT_EQ(overlap_label(0), "0 frames \u2014 edit points only");
    EXPECT_EQ(overlap_label(1), "1 frame");
    for (int n = 2; n <= 6; ++n) EXPECT_EQ(overlap_label(n), std::to_string(n) + " frames");
}

}  // namespace
}  // namespace raze::base
