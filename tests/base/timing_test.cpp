/*
 * Checks the conversions between frame counts, samples at 48 kHz and timecode text. Tables of
 * worked cases come first, for both directions, then input that must be refused along with the
 * text of its error. The last test sends many indexes through check_round_trip, which turns each
 * into text and back and, where the sample count fits, through samples as well. The label gives
 * the rate, while a separate flag selects drop-frame numbering.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/timing.h"
#include "errors/errors.h"

namespace raze::base {
namespace {

// The trailing underscore keeps the name apart from the standard INT64_MAX macro.
constexpr std::int64_t INT64_MAX_ = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t INT64_MIN_ = std::numeric_limits<std::int64_t>::min();

std::vector<std::string_view> all_labels()
{
    std::vector<std::string_view> labels;
    for (const auto& [label, rate] : base::FPS_RATES) labels.push_back(label);
    return labels;
}

// --- frames <-> samples ----------------------------------------------------

struct SampleCase {
    // A count may be a fraction, written {numerator, denominator}; a plain integer is a whole
    // count.
    FrameCount frames;
    std::string_view label;
    std::int64_t samples;
};

TEST(Timing, FramesToSamplesRoundsOnceTiesToEven)
{
    // At 29.97 a frame is 48000 x 1001 / 30000 = 1601.6 samples. One frame gives 1602, but two
    // give 3203.2 and so 3203, not twice 1602. The sign may stand in either part of a fraction:
    // {1, -2} is minus half a frame.
    const std::vector<SampleCase> cases{
        {1, "29.97 NDF", 1602},
        {2, "29.97 NDF", 3203},
        {5, "29.97 NDF", 8008},
        {{1, 2}, "29.97 NDF", 801},
        {-1, "29.97 NDF", -1602},
        {{1, -2}, "29.97 NDF", -801},
        {{1, 2}, "23.976", 1001},
        {86400, "24", 172800000},
        {1, "15", 3200},
        {1, "25", 1920},
        {1, "30", 1600},
        {1, "48", 1000},
        {1, "50", 960},
        {1, "60", 800},
        {1, "59.94 NDF", 801},  // 800.8
        {5, "59.94 DF", 4004},
        {{1, 2}, "59.94 DF", 400},  // 400.4
        // Half an overlap of N = 1 to 6 frames at 29.97: N x 800.8 rounded.
        {{1, 2}, "29.97 DF", 801},
        {{2, 2}, "29.97 DF", 1602},
        {{3, 2}, "29.97 DF", 2402},
        {{4, 2}, "29.97 DF", 3203},
        {{5, 2}, "29.97 DF", 4004},
        {{6, 2}, "29.97 DF", 4805},
        // A whole count is converted in one step, never per frame multiplied up.
        {1000001, "29.97 NDF", 1601601602},
        // The product frames x 48000 x 1001 is far beyond 64 bits here.
        {INT64_MAX_ / 2002, "23.976", INT64_MAX_ / 2002 * 2002},
        {INT64_MIN_ / 2002, "23.976", INT64_MIN_ / 2002 * 2002},
    };
    for (const SampleCase& c : cases) {
        // Drop-frame skips labels, not frames, so the flag must not change a sample count.
        for (const bool drop_frame : {false, true}) {
            EXPECT_EQ(frames_to_samples(c.frames, c.label, drop_frame), c.samples)
                << c.frames.num << "/" << c.frames.den << " at " << c.label;
        }
    }
}

TEST(Timing, SamplesToFramesRoundsTiesToEven)
{
    // 4004 samples at 29.97 are exactly 2.5 frames and go to the even 2.
    const std::vector<SampleCase> cases{
        {0, "23.976", 1001},  // half a frame: to 0
        {2, "23.976", 3003},  // one and a half: to 2
        {2, "29.97 NDF", 4004}, {1, "29.97 DF", 1602},
        {0, "24", -1000},   // minus half a frame: to 0
        {-2, "24", -3000},  // minus one and a half: to -2
    };
    for (const SampleCase& c : cases) {
        for (const bool drop_frame : {false, true}) {
            EXPECT_EQ(samples_to_frames(c.samples, c.label, drop_frame), c.frames.num)
                << c.samples << " at " << c.label;
        }
    }
    // 5758848674359875 frames of 1601.6 samples are 9223372036854775800, only 7 below the input.
    // Multiplying the input by 30000 on the way needs more than 64 bits.
    EXPECT_EQ(samples_to_frames(INT64_MAX_, "29.97 NDF"), 5758848674359875);
}

TEST(Timing, ResultsThatDoNotFitAreRefused)
{
    // At 24 a frame is 2000 samples. Even INT64_MIN / 1000 frames come to about twice the lowest
    // 64-bit value.
    EXPECT_THROW(frames_to_samples(INT64_MAX_, "24"), InvalidValueError);
    EXPECT_THROW(frames_to_samples(INT64_MIN_ / 1000, "24"), InvalidValueError);
    EXPECT_THROW(frames_to_samples({1, 0}, "24"), InvalidValueError);
    // These hours fit in 64 bits but overflow once multiplied by 86400 frames. In the next case
    // the number itself is already too large.
    EXPECT_THROW(tc_to_frame_index("999999999999999999:00:00:00", "24"), InvalidValueError);
    EXPECT_THROW(tc_to_frame_index("99999999999999999999:00:00:00", "24"), InvalidValueError);
}

// --- timecode --------------------------------------------------------------

struct TcCase {
    std::string_view label;
    bool drop_frame;
    std::int64_t index;
    std::string text;
};

TEST(Timing, TimecodeTableBothDirections)
{
    // At a nominal 30, two numbers are skipped each minute except every tenth, so ten minutes hold
    // 18000 - 18 = 17982 frames and an hour 107892. Without the flag, index 107892 is 3596 seconds
    // and 12 frames, 00:59:56:12. For a negative index only the hours go negative and the other
    // fields count up from there: -1 is hour -1 plus 59:59;29.
    const std::vector<TcCase> cases{
        {"29.97 DF", true, 0, "00:00:00;00"},
        {"29.97 DF", true, 1799, "00:00:59;29"},
        {"29.97 DF", true, 1800, "00:01:00;02"},
        {"29.97 DF", true, 3597, "00:01:59;29"},
        {"29.97 DF", true, 3598, "00:02:00;02"},
        {"29.97 DF", true, 17981, "00:09:59;29"},
        {"29.97 DF", true, 17982, "00:10:00;00"},
        {"29.97 DF", true, 107892, "01:00:00;00"},
        {"29.97 DF", true, -1, "-1:59:59;29"},
        {"29.97 DF", false, 107892, "00:59:56:12"},
        {"29.97 NDF", true, 1800, "00:01:00;02"},  // the flag alone selects dropping
        {"24", false, 8640000, "100:00:00:00"},
        {"24", false, -1, "-1:59:59:23"},
        {"24", false, -86400, "-1:00:00:00"},
        {"24", false, -5 * 86400, "-5:00:00:00"},
        {"25", false, 90061, "01:00:02:11"},
        // Two frame numbers dropped per minute whatever the nominal rate.
        {"24", true, 1439, "00:00:59;23"},
        {"24", true, 1440, "00:01:00;02"},
        {"24", true, 6 * (24 * 600 - 18), "01:00:00;00"},
        {"15", true, 900, "00:01:00;02"},
        {"30", true, 1800, "00:01:00;02"},
        {"50", true, 3000, "00:01:00;02"},
        // Four at a nominal 60, whatever the label.
        {"59.94 DF", true, 3599, "00:00:59;59"},
        {"59.94 DF", true, 3600, "00:01:00;04"},
        {"59.94 DF", true, 35963, "00:09:59;59"},
        {"59.94 DF", true, 35964, "00:10:00;00"},
        {"59.94 DF", true, 215784, "01:00:00;00"},
        {"59.94 DF", false, 215784, "00:59:56:24"},
        {"59.94 NDF", true, 3600, "00:01:00;04"},
        {"60", true, 3600, "00:01:00;04"},
        // Hours keep growing: the largest index still reads back.
        {"30", false, INT64_MAX_, "85401592933840:31:00:07"},
    };
    for (const TcCase& c : cases) {
        EXPECT_EQ(frame_index_to_tc(c.index, c.label, c.drop_frame), c.text)
            << c.index << " at " << c.label;
        EXPECT_EQ(tc_to_frame_index(c.text, c.label, c.drop_frame), c.index) << c.text;
    }
}

TEST(Timing, TimecodeReadingIgnoresSeparatorsAndRanges)
{
    // Reading weighs the fields and subtracts the skipped numbers without a range check.
    // 00:01:00;00 gives 1800 - 2 = 1798, the same as 00:00:59;28. Fields may run over or be
    // negative: 61 seconds at 24 give 1464, and frame -1 takes one off. Separators do not select
    // dropping, and white space around a field or a plus sign is accepted.
    const std::vector<TcCase> cases{
        {"29.97 DF", true, 107892, "01:00:00;00"},
        {"29.97 DF", true, 107892, "01:00:00:00"},
        {"29.97 DF", true, 107892, "01;00;00;00"},
        {"29.97 DF", false, 108000, "01:00:00;00"},
        {"29.97 DF", false, 108000, "01:00:00:00"},
        // The skipped labels land on the two frames before them.
        {"29.97 DF", true, 1798, "00:01:00;00"},
        {"29.97 DF", true, 1799, "00:01:00;01"},
        {"29.97 DF", true, 1798, "00:00:59;28"},
        {"59.94 DF", true, 3596, "00:01:00;00"},
        {"59.94 DF", true, 3599, "00:01:00;03"},
        {"24", false, 45, "00:00:00:45"},
        {"24", false, -86400, "-01:00:00:00"},
        {"24", false, 86400 - 1, "01:00:00:-1"},
        {"24", false, 61 * 24, "00:00:61:00"},
        {"24", false, (3600 + 2 * 60 + 3) * 24 + 4, " 1 :+2\t:03\n:4 "},
    };
    for (const TcCase& c : cases) {
        EXPECT_EQ(tc_to_frame_index(c.text, c.label, c.drop_frame), c.index) << c.text;
    }
}

TEST(Timing, TimecodeToAndFromSamples)
{
    // 107892 x 1601.6 = 172799827.2. The result is lower than the 172800000 of a true hour because
    // drop-frame labels only approximate clock time.
    EXPECT_EQ(tc_to_samples("01:00:00;00", "29.97 DF", true), 172799827);
    EXPECT_EQ(tc_to_samples("01:00:00:00", "29.97 NDF"), 172972800);
    EXPECT_EQ(tc_to_samples("01:00:00:00", "24"), 172800000);
    EXPECT_EQ(samples_to_tc(172800000, "24"), "01:00:00:00");
    EXPECT_EQ(samples_to_tc(172799827, "29.97 DF", true), "01:00:00;00");
    EXPECT_EQ(tc_to_samples("01:00:00;00", "59.94 DF", true), 172799827);
    EXPECT_EQ(tc_to_samples("01:00:00:00", "50"), 172800000);
    EXPECT_EQ(samples_to_tc(-1000, "24"), "00:00:00:00");  // -0.5 frame rounds to 0
    // One sample past minus half a frame rounds to -1, which is written as hour -1 plus 59:59:23.
    EXPECT_EQ(samples_to_tc(-1001, "24"), "-1:59:59:23");
}

std::string message_of(std::string_view tc)
{
    try {
        tc_to_frame_index(tc, "24");
    } catch (const InvalidValueError& e) {
        return e.what();
    }
    // A call that does not throw yields a text that matches no expected message, so the comparison
    // fails. The label is a valid one, which leaves the timecode text as the cause of the error.
    return "no error";
}

TEST(Timing, WrongFieldCountQuotesTheInputLikeARepr)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"1:2:3", "'1:2:3'"},
        {"1;2;3", "'1;2;3'"},  // as passed, before semicolons are replaced
        {"1:2:3:4:5", "'1:2:3:4:5'"},
        {"", "''"},
        {"it's", "\"it's\""},
        {"say \"hi\"", "'say \"hi\"'"},
        {"a'b\"c", "'a\\'b\"c'"},
        {"back\\slash", "'back\\\\slash'"},
        {"\t\n\r", "'\\t\\n\\r'"},
        {std::string("\x00\x1f\x7f", 3), "'\\x00\\x1f\\x7f'"},
        {"\xc2\x85\xc2\xa0\xc2\xad", "'\\x85\\xa0\\xad'"},  // NEL, no-break space, soft hyphen
        {"\xe2\x80\x8b\xe2\x80\xa8\xe3\x80\x80", "'\\u200b\\u2028\\u3000'"},
        {"\xef\xbb\xbf\xee\x80\x80", "'\\ufeff\\ue000'"},  // byte order mark, private use
        {"\xf3\xa0\x80\x81", "'\\U000e0001'"},             // language tag
        {"caf\xc3\xa9 \xe6\x99\x82 \xf0\x9f\x8e\xac",
         "'caf\xc3\xa9 \xe6\x99\x82 \xf0\x9f\x8e\xac'"},
        {"\xff\xc3(\xed\xa0\x80", "'\\xff\\xc3(\\xed\\xa0\\x80'"},  // not UTF-8: byte by byte
    };
    for (const auto& [input, quoted] : cases) {
        EXPECT_EQ(message_of(input), "Invalid timecode: " + quoted);
    }
}

TEST(Timing, FieldsMustBeDecimalIntegers)
{
    // Each text splits into four fields, the last one through its trailing colon, so it is a
    // field's content that is refused and not the count. A sign may appear once, and digits must
    // be ASCII: \xd9\xa1 is an Arabic-Indic one.
    for (const std::string tc :
         {"00:0a:00:00", "00::00:00", "00: :00:00", "00:1_0:00:00", "00:+-1:00:00", "00:1 0:00:00",
          "00:0x1:00:00", "00:1.0:00:00", "00:\xd9\xa1:00:00", "00:00:00:"}) {
        const std::string message = message_of(tc);
        // Searching backwards from position 0 can only match at the start, so this tests the
        // prefix.
        EXPECT_EQ(message.rfind("Invalid timecode: ", 0), 0u) << tc << " gave " << message;
    }
}

TEST(Timing, UnknownLabelFailsEveryOperationNamingIt)
{
    // Near misses count as unknown: a missing NDF or DF, a trailing space, an empty label.
    for (const std::string_view label : {"59.94", "29.97", "24 ", "", "ntsc"}) {
        // Fails if the operation returns normally. An exception of another type is not caught here
        // and ends the test.
        const auto check = [&](auto&& operation) {
            try {
                operation();
                ADD_FAILURE() << "no error for " << label;
            } catch (const LookupError& e) {
                EXPECT_NE(std::string(e.what()).find("\"" + std::string(label) + "\""),
                          std::string::npos)
                    << e.what();
            }
        };
        check([&] { FrameRate::from_label(label); });
        check([&] { frames_to_samples(1, label); });
        check([&] { samples_to_frames(1, label); });
        check([&] { tc_to_frame_index("00:00:00:00", label); });
        check([&] { frame_index_to_tc(0, label, true); });
        check([&] { tc_to_samples("00:00:00:00", label); });
        check([&] { samples_to_tc(0, label); });
    }
    // The text is read before the label is looked up.
    EXPECT_THROW(tc_to_frame_index("1:2:3", "59.94"), InvalidValueError);
    // Here the field count is right and a field is wrong, so the fields too are parsed before the
    // label lookup.
    EXPECT_THROW(tc_to_frame_index("00:0a:00:00", "59.94"), InvalidValueError);
}

TEST(Timing, FrameRateOfALabelIsItsExactRate)
{
    for (const auto& [label, rate] : base::FPS_RATES) {
        EXPECT_EQ(FrameRate::from_label(label).rate(), rate);
        // Labels that share a rate must stay distinct, so the label is compared as well as the
        // rate.
        EXPECT_EQ(FrameRate::from_label(label).label(), label);
    }
}

// --- round trips -----------------------------------------------------------

// Checks index -> text -> index, the ranges of the written fields and, where
// the samples fit, the sample and frame-count round trips.
void check_round_trip(std::int64_t i, std::string_view label, bool drop_frame, std::int64_t n)
{
    const std::string tc = frame_index_to_tc(i, label, drop_frame);
    // A failed ASSERT leaves only this helper; the loops of the caller go on with the next index.
    ASSERT_EQ(tc_to_frame_index(tc, label, drop_frame), i) << tc << " at " << label;
    // Only the hours may be negative or longer than two digits.
    ASSERT_GE(tc.size(), 11u) << tc;
    // The last nine characters are always minutes, seconds and frames with their separators.
    // "-1:59:59;29" leaves ":59:59;29", with separators at 0 and 6 and digits at 1, 4 and 7.
    // Longer hours only add characters in front.
    const std::string tail = tc.substr(tc.size() - 9);
    ASSERT_EQ(tail[0], ':') << tc;
    ASSERT_EQ(tail[6], drop_frame ? ';' : ':') << tc;
    ASSERT_LE(std::stoi(tail.substr(1, 2)), 59) << tc;
    ASSERT_LE(std::stoi(tail.substr(4, 2)), 59) << tc;
    ASSERT_LT(std::stoi(tail.substr(7, 2)), n) << tc;
    // At 15 frames per second a frame is 3200 samples, so a count within this bound stays under
    // half of the 64-bit range.
    if (i > -INT64_MAX_ / 8000 && i < INT64_MAX_ / 8000) {
        const std::int64_t samples = frames_to_samples(i, label, drop_frame);
        // Rounding moves the sample count by at most half a sample, far less than half a frame, so
        // the same index must come back.
        ASSERT_EQ(samples_to_frames(samples, label, drop_frame), i) << i << " at " << label;
        ASSERT_EQ(samples_to_tc(samples, label, drop_frame), tc);
        ASSERT_EQ(tc_to_samples(tc, label, drop_frame), samples);
    }
}

TEST(Timing, EveryIndexRoundTripsThroughText)
{
    // The fixed seed gives the same indexes on every run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    // Both ends of the range, and the bounds at which check_round_trip stops testing samples.
    std::vector<std::int64_t> sparse{INT64_MIN_,     INT64_MIN_ + 1,    INT64_MAX_,
                                     INT64_MAX_ - 1, INT64_MAX_ / 8000, -INT64_MAX_ / 8000};
    for (int k = 0; k < 5000; ++k) sparse.push_back(static_cast<std::int64_t>(random()));
    for (int k = 0; k < 5000; ++k) {
        // Centres the values on zero within about INT64_MAX / 8000 each way. Full-range values
        // almost never fall there, so without these the sample checks would hardly see a large
        // index.
        sparse.push_back(static_cast<std::int64_t>(random() % (INT64_MAX_ / 4000)) -
                         INT64_MAX_ / 8000);
    }
    for (const std::string_view label : all_labels()) {
        // If a label had no nominal rate, n would stay 0 and the check on the frames field would
        // fail.
        std::int64_t n = 0;
        for (const auto& [l, nominal] : base::FPS_NOMINAL) {
            if (l == label) n = nominal;
        }
        for (const bool drop_frame : {false, true}) {
            for (std::int64_t i = -4000; i <= 4000; ++i) check_round_trip(i, label, drop_frame, n);
            for (const std::int64_t i : sparse) check_round_trip(i, label, drop_frame, n);
            // Both sides of every minute boundary, two hours each way from zero.
            for (std::int64_t h = -2; h <= 2; ++h) {
                for (std::int64_t m = 0; m < 60; ++m) {
                    // At 29.97 with dropping, "0:1:00:02" reads as 1800, the first frame of minute
                    // 1, and the loop below covers 1796 to 1830. Starting 4 earlier takes in the
                    // frames before the boundary. With negative hours the minutes still count
                    // upwards.
                    const std::string tc = std::to_string(h) + ":" + std::to_string(m) + ":00:02";
                    const std::int64_t first = tc_to_frame_index(tc, label, drop_frame);
                    for (std::int64_t i = first - 4; i <= first + n; ++i) {
                        check_round_trip(i, label, drop_frame, n);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace raze::base
