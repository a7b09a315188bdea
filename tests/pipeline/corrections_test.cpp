// The rules by which both the command line and the window refuse corrections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/config.h"
#include "errors/errors.h"
#include "pipeline/corrections.h"

namespace raze::pipeline {
namespace {

using base::FrameRate;

// These tests pin down which timecode and frame-rate corrections are accepted, and the exact
// wording of several refusals. The first two call the rule functions directly, where an empty
// string means no objection and any other text is the reason to refuse. The last follows the order
// of a run: apply_corrections merges a SpotConfig into the probed VideoMeta, then
// check_corrections throws InvalidValueError if the merged values cannot stand.
TEST(Corrections, StartTimecodeLabelsAtTheRateAndFlag)
{
    struct Case {
        const char* text;
        const char* rate;
        // This flag alone decides whether labels are skipped, not the DF or NDF in the rate's
        // label: 00:01:00;00 is refused at "29.97 NDF" with the flag set and accepted at "29.97
        // DF" without it.
        bool drop_frame;
        const char* problem;  // empty when the label exists
    };
    // A refusal for range changes only the field at fault and keeps the rest, so 01:00:75:00
    // becomes 01:00:59:00 and 24:00:00:00 becomes 23:00:00:00. A skipped label moves forward to
    // the first one that exists: frame 02 at 29.97, frame 04 at 59.94.
    const std::vector<Case> cases{
        {"01:00:00:00", "25", false, ""},
        {" 10:59:59:24 ", "25", false, ""},
        {"01:00:00;00", "25", false, ""},  // either separator
        {"", "25", false, ""},             // no correction asked for
        {"  ", "25", false, ""},
        {"23:59:59:14", "15", false, ""},
        {"10:00:00:29", "25", false,
         "At 25 fps the frames run from 00 to 24; the nearest valid label is 10:00:00:24."},
        {"01:00:00:24", "24", false,
         "At 24 fps the frames run from 00 to 23; the nearest valid label is 01:00:00:23."},
        {"01:00:00;30", "29.97 DF", true,
         "At 29.97 fps the frames run from 00 to 29; the nearest valid label is 01:00:00;29."},
        {"01:60:00:00", "30", false,
         "Minutes and seconds run from 00 to 59; the nearest valid label is 01:59:00:00."},
        {"01:00:75:00", "30", false,
         "Minutes and seconds run from 00 to 59; the nearest valid label is 01:00:59:00."},
        {"24:00:00:00", "30", false,
         "Hours run from 00 to 23; the nearest valid label is 23:00:00:00."},
        {"-01:00:00:00", "30", false,
         "A timecode cannot be negative; the nearest valid label is 00:00:00:00."},
        {"01:00:00:-1", "30", false,
         "A timecode cannot be negative; the nearest valid label is 01:00:00:00."},
        {"banana", "25", false, "Write the timecode as HH:MM:SS:FF, for example 01:00:00:00."},
        {"01:00:00", "25", false, "Write the timecode as HH:MM:SS:FF, for example 01:00:00:00."},
        {"1.5:00:00:00", "25", false,
         "Write the timecode as HH:MM:SS:FF, for example 01:00:00:00."},
        // Drop-frame counting has no frames 00 and 01 (00 to 03 at 59.94) at
        // the start of each minute that is not a tenth.
        {"00:01:00;00", "29.97 DF", true,
         "Drop-frame timecode skips frame 00 at the start of every minute but each tenth; the "
         "nearest valid label is 00:01:00;02."},
        {"00:01:00;01", "29.97 NDF", true,
         "Drop-frame timecode skips frame 01 at the start of every minute but each tenth; the "
         "nearest valid label is 00:01:00;02."},
        {"00:01:00;03", "59.94 DF", true,
         "Drop-frame timecode skips frame 03 at the start of every minute but each tenth; the "
         "nearest valid label is 00:01:00;04."},
        {"00:01:00;02", "29.97 DF", true, ""},
        {"00:10:00;00", "29.97 DF", true, ""},
        {"00:01:01;00", "29.97 DF", true, ""},
        {"00:01:00;00", "29.97 DF", false, ""},
        {"00:01:00;04", "59.94 DF", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(start_tc_problem(c.text, FrameRate::from_label(c.rate), c.drop_frame), c.problem)
            << '"' << c.text << "\" at " << c.rate << (c.drop_frame ? " DF" : "");
    }
}

TEST(Corrections, DropFrameAndTimecodeTrackByRate)
{
    for (const auto& [label, rate] : base::FPS_RATES) {
        SCOPED_TRACE(label);
        const auto frame_rate = FrameRate::from_label(label);
        // A denominator of 1001 alone is not enough: 24000/1001 has it too, yet has no drop-frame
        // counting. Comparing for equality catches both a rate wrongly allowed and one wrongly
        // refused.
        const bool ntsc = rate.den == 1001 && rate.num != 24000;
        EXPECT_EQ(drop_frame_problem(frame_rate).empty(), ntsc) << drop_frame_problem(frame_rate);
        EXPECT_EQ(timecode_track_problem(frame_rate).empty(), label != "15");
    }
    EXPECT_EQ(drop_frame_problem(FrameRate::from_label("25")),
              "Drop-frame timecode exists only at 29.97 and 59.94 fps, not at 25 fps.");
    EXPECT_EQ(timecode_track_problem(FrameRate::from_label("15")),
              "Pro Tools has no timecode at 15 fps, so the guides cannot start at the picture's "
              "timecode.");
}

TEST(Corrections, AppliedAndCheckedAsARunMeetsThem)
{
    // Kept unchanged as the starting point; each scenario works on a fresh copy, because
    // apply_corrections writes into the meta it is given.
    base::VideoMeta probed;
    probed.fps_string = "29.97 NDF";
    probed.drop_frame = true;
    probed.start_tc = "00:59:59;28";

    SpotConfig config;
    config.fps_string = "25";
    config.start_tc = "10:00:00:00";
    base::VideoMeta meta = probed;
    apply_corrections(config, meta);
    // The probed flag gives way at a rate without drop-frame counting...
    EXPECT_FALSE(meta.drop_frame);
    EXPECT_NO_THROW(check_corrections(config, meta));

    // ...but one asked for is refused, and so is a label the rate lacks.
    config.drop_frame = true;
    meta = probed;
    apply_corrections(config, meta);
    // The start label 10:00:00:00 is still valid at 25 fps, so the explicit drop-frame request is
    // what causes this refusal.
    EXPECT_THROW(check_corrections(config, meta), InvalidValueError);
    // Both requests are cleared so that the probed label is the only thing left to refuse; the 25
    // fps correction stays in force.
    config.drop_frame.reset();
    config.start_tc.reset();
    meta = probed;
    apply_corrections(config, meta);
    try {
        check_corrections(config, meta);
        // Without this line the test would pass silently if nothing were thrown.
        ADD_FAILURE() << "a probed 29.97 label at 25 fps was taken";
    } catch (const InvalidValueError& error) {
        // Frame 28 fits 29.97 fps but exceeds 24, the last frame at 25. The suggestion is written
        // with a colon because the drop-frame flag was cleared, while the quoted label keeps its
        // semicolon.
        EXPECT_STREQ(error.what(), "Start TC '00:59:59;28': At 25 fps the frames run from 00 to "
                                   "24; the nearest valid label is 00:59:59:24.");
    }

    // At 15 fps the default leaves the timecode track out with a note; asked
    // for, it is refused.
    config = {};
    meta = probed;
    meta.fps_string = "15";
    // With the flag off and a label valid at 15 fps, the timecode track is the only possible
    // ground for refusal.
    meta.drop_frame = false;
    meta.start_tc = "01:00:00:00";
    const auto fifteen = FrameRate::from_label("15");
    for (const auto track : {TimecodeTrack::off, TimecodeTrack::where_possible}) {
        config.timecode_track = track;
        EXPECT_NO_THROW(check_corrections(config, meta));
        EXPECT_FALSE(writes_timecode_track(config, fifteen));
        // Both modes leave the track out, but only where_possible owes the user an explanation;
        // off was a choice, so its note is empty.
        EXPECT_EQ(timecode_track_note(config, fifteen).empty(), track == TimecodeTrack::off);
    }
    config.timecode_track = TimecodeTrack::on;
    EXPECT_THROW(check_corrections(config, meta), InvalidValueError);
    config.timecode_track = TimecodeTrack::where_possible;
    // The rate is passed in directly, so the meta still set to 15 fps has no bearing here.
    EXPECT_TRUE(writes_timecode_track(config, FrameRate::from_label("25")));
    EXPECT_EQ(timecode_track_note(config, FrameRate::from_label("25")), "");
}

}  // namespace
}  // namespace raze::pipeline
