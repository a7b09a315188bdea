/*
 * Runs a table of start timecodes through start_timecode_problem, which answers with an empty
 * string when the text can be used and with a sentence otherwise. The table checks only whether
 * there is a problem; two calls after it pin the wording for a frame number that is too high.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/start_timecode.h"

namespace raze::gui {
namespace {

TEST(StartTimecode, ValidAtTheRateAndFlagOnly)
{
    struct Case {
        const char* text;
        const char* rate;
        bool drop_frame;
        bool valid;
    };
    // The highest frame is one below the rate, with 29.97 counted as 30: 24 passes at 25 fps and
    // 25 does not. 00:01:00;00 appears with the same "29.97 DF" rate under both flags and passes
    // only without drop-frame, so the flag decides and not the rate's suffix.
    const std::vector<Case> cases{
        {"01:00:00:00", "25", false, true},
        {" 10:59:59:24 ", "25", false, true},
        {"01:00:00;00", "25", false, true},  // either separator
        {"", "25", false, true},             // no correction asked for
        {"  ", "25", false, true},
        {"01:00:00:25", "25", false, false},
        {"01:00:00:24", "24", false, false},
        {"01:00:00:14", "15", false, true},
        {"01:00:00:15", "15", false, false},
        {"01:60:00:00", "30", false, false},
        {"01:00:60:00", "30", false, false},
        {"-01:00:00:00", "30", false, false},
        {"01:00:00:-1", "30", false, false},
        {"banana", "25", false, false},
        {"01:00:00", "25", false, false},
        {"01:00:00:00:00", "25", false, false},
        {"1.5:00:00:00", "25", false, false},
        // Drop-frame counting has no frames 00 and 01 at the start of each
        // minute that is not a tenth.
        {"00:01:00;00", "29.97 DF", true, false},
        {"00:01:00;01", "29.97 DF", true, false},
        {"00:01:00;02", "29.97 DF", true, true},
        {"00:10:00;00", "29.97 DF", true, true},
        {"00:01:01;00", "29.97 DF", true, true},
        {"00:01:00;00", "29.97 DF", false, true},
        {"00:01:00;29", "29.97 DF", true, true},
        {"00:01:00;30", "29.97 DF", true, false},
    };
    for (const auto& c : cases) {
        const std::string problem = start_timecode_problem(c.text, c.rate, c.drop_frame);
        // EXPECT lets the remaining cases run after a failure, and the message names the case.
        EXPECT_EQ(problem.empty(), c.valid) << '"' << c.text << "\" at " << c.rate
                                            << (c.drop_frame ? " DF" : "") << ": " << problem;
    }
    EXPECT_EQ(start_timecode_problem("01:00:00:25", "25", false),
              "At 25 fps the frames run from 00 to 24.");
    // The sentence gives the rate without its " DF".
    EXPECT_EQ(start_timecode_problem("01:00:00;30", "29.97 DF", true),
              "At 29.97 fps the frames run from 00 to 29.");
}

}  // namespace
}  // namespace raze::gui
