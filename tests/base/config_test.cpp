#include <gtest/gtest.h>

#include <algorithm>

#include "base/config.h"

namespace raze::base {
namespace {

TEST(Config, RateTablesKeepTheirOrder)
{
    const std::vector<std::string_view> expected{"15",        "23.976",   "24", "25",
                                                 "29.97 NDF", "29.97 DF", "30"};
    std::vector<std::string_view> rates, nominal;
    for (const auto& [label, rate] : FPS_RATES) rates.push_back(label);
    for (const auto& [label, n] : FPS_NOMINAL) nominal.push_back(label);
    EXPECT_EQ(rates, expected);
    EXPECT_EQ(nominal, expected);
}

TEST(Config, FirstMatchFor2997IsNonDropLabel)
{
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

TEST(Config, VideoExtensionsAreLowerCase)
{
    EXPECT_EQ(SUPPORTED_VIDEO_EXTS, (std::set<std::string>{".mov", ".mp4", ".mxf"}));
    EXPECT_FALSE(SUPPORTED_VIDEO_EXTS.contains(".MOV"));
}

}  // namespace
}  // namespace raze::base
