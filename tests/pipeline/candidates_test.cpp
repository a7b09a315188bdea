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

TEST(LikelyMisses, LikeliestFirstApartFromEditsOnePerPlaceAndAtMostThreeAMinute)
{
    const std::vector<Edit> edits{{100, 100, "hard", {}}, {300, 320, "dissolve", {}}};
    const std::vector<NearMiss> near{
        {101, 101, 3.0, NearMissKind::motion},  // beside the cut: its own evidence
        {310, 310, 2.0, NearMissKind::tones},   // within the dissolve
        {322, 322, 2.0, NearMissKind::motion},  // beside the dissolve
        {500, 500, 0.9, NearMissKind::weaker},
        {504, 504, 1.5, NearMissKind::caption},  // the same place, stronger
        {700, 712, 0.85, NearMissKind::ramp},
        {900, 900, 3.2, NearMissKind::flash},  // the surest veto: counts a quarter
        {1100, 1100, 0.78, NearMissKind::weaker},
        {1300, 1300, 0.7, NearMissKind::weaker},  // too weak to list
    };
    // 1500 frames at 25 fps: one minute, three candidates.
    const auto listed = likely_misses(near, edits, 1500, 25.0);
    EXPECT_EQ(frames_of(listed), (std::vector<std::int64_t>{504, 700, 900}));
    EXPECT_EQ(listed[0].why, "A cut, ruled out as a caption or logo");
    EXPECT_EQ(listed[1].edit, (Edit{700, 712, "dissolve", {}}));
    EXPECT_EQ(listed[1].why, "A dissolve whose ramp almost fitted");
    EXPECT_EQ(listed[2].why, "A cut, ruled out as a flash");
    EXPECT_EQ(listed[2].strength, 3.2);
    // Two minutes hold the fourth; nothing weaker is listed however long.
    EXPECT_EQ(frames_of(likely_misses(near, edits, 3000, 25.0)),
              (std::vector<std::int64_t>{504, 700, 900, 1100}));
    EXPECT_EQ(likely_misses(near, edits, 30000, 25.0).size(), 4U);
    // A short picture still gets its likeliest one, when it is worth listing.
    EXPECT_EQ(frames_of(likely_misses(near, edits, 250, 25.0)), std::vector<std::int64_t>{504});
    EXPECT_TRUE(likely_misses({near.back()}, {}, 250, 25.0).empty());
    const auto one = likely_misses({near[7]}, {}, 250, 25.0);
    ASSERT_EQ(frames_of(one), std::vector<std::int64_t>{1100});
    EXPECT_EQ(one[0].why, "A cut at sensitivity 1.28");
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
