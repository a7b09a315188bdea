/*
 * Checks the track names for sizes 0 to 6, where 0 has its own wording instead of a frame count,
 * and the audio rate as the exact fraction 48000/1.
 */
#include <gtest/gtest.h>

#include <string>

#include "aaf/builder.h"

namespace raze::aaf {
namespace {

TEST(Builder, TrackNames)
{
    EXPECT_EQ(track_name(0, "A"), "Edit Points Only A");
    EXPECT_EQ(track_name(0, "B"), "Edit Points Only B");
    for (int n = 1; n <= 6; ++n) {
        for (const std::string ab : {"A", "B"}) {
            EXPECT_EQ(track_name(n, ab), "Spots - " + std::to_string(n) + " Frame Overlap " + ab);
        }
    }
}

TEST(Builder, AudioRateIs48k)
{
    EXPECT_EQ(_audio_rate(), (config::Rational{48000, 1}));
}

}  // namespace
}  // namespace raze::aaf
