// Which near misses of a pass are listed as worth a look, and the frames a
// strip shows around an edit.
#include <gtest/gtest.h>

#include <vector>

#include "pipeline/candidates.h"
#include "pipeline/review.h"

namespace raze::pipeline {
namespace {

using base::Edit;
using scene_detect::NearMiss;
using scene_detect::NearMissKind;

std::vector<std::int64_t> frames_of(const std::vector<Candidate>& candidates)
{
    std::vector<std::int64_t> frames;
    for (const Candidate& c : candidates) frames.push_back(c.edit.start_frame);
    return frames;
}

TEST(LikelyMisses, StrongestFirstApartFromEditsOnePerPlaceAndAtMostThreeAMinute)
{
    const std::vector<Edit> edits{{100, 100, "hard", {}}, {300, 320, "dissolve", {}}};
    const std::vector<NearMiss> near{
        {101, 101, 3.0, NearMissKind::flash},   // beside the cut: its own evidence
        {322, 322, 2.0, NearMissKind::motion},  // beside the dissolve
        {500, 500, 0.9, NearMissKind::weaker},
        {504, 504, 1.5, NearMissKind::caption},  // the same place, stronger
        {700, 712, 0.6, NearMissKind::ramp},
        {900, 900, 0.4, NearMissKind::weaker},  // only beyond the loosest sensitivity
        {1100, 1100, 0.7, NearMissKind::weaker},
    };
    // 1500 frames at 25 fps: one minute, three candidates.
    const auto listed = likely_misses(near, edits, 1500, 25.0);
    EXPECT_EQ(frames_of(listed), (std::vector<std::int64_t>{504, 1100, 700}));
    EXPECT_EQ(listed[0].why, "A cut, ruled out as a caption or logo");
    EXPECT_EQ(listed[1].why, "A cut at sensitivity 1.43");
    EXPECT_EQ(listed[2].edit, (Edit{700, 712, "dissolve", {}}));
    EXPECT_EQ(listed[2].why, "A dissolve whose ramp almost fitted");
    // A short picture still gets its strongest one.
    EXPECT_EQ(frames_of(likely_misses(near, edits, 250, 25.0)), std::vector<std::int64_t>{504});
}

TEST(StripFrames, ThreeEachSideOfACutTheEndsAndHandlesOfADissolveWithinThePicture)
{
    EXPECT_EQ(strip_frames({50, 50, "hard", {}}, 100),
              (std::vector<std::int64_t>{47, 48, 49, 50, 51, 52}));
    EXPECT_EQ(strip_frames({200, 212, "dissolve", {}}, 500),
              (std::vector<std::int64_t>{198, 199, 200, 211, 212, 213}));
    EXPECT_EQ(strip_frames({2, 2, "hard", {}}, 4), (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(strip_frames({10, 12, "dissolve", {}}, 100),
              (std::vector<std::int64_t>{8, 9, 10, 11, 12, 13}));
}

}  // namespace
}  // namespace raze::pipeline
