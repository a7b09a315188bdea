/*
 * Converts between frame counts, 48 kHz sample positions and timecode text. A FrameRate pairs the
 * exact rate, used for sample arithmetic, with a whole nominal rate, used for timecode counting.
 * Intermediate products are taken in 128 bits and narrowed by one checked step, so an oversized
 * result throws instead of wrapping. Timecode text is first split into four numbers and then
 * turned into a frame index.
 */
#include "base/frame_rate.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/config.h"
#include "base/text.h"
#include "base/wide_math.h"
#include "errors/errors.h"

namespace raze::base {
namespace {

using wide::floor_div;
using wide::floor_mod;
using wide::Int128;

// Drop-frame counting skips frame numbers at the start of every minute
// except each tenth (SMPTE ST 12-1): four at a nominal 60, two at 30 and, by
// the same rule, two at any other nominal rate.
std::int64_t dropped_per_minute(std::int64_t nominal)
{
    return nominal == 60 ? 4 : 2;
}

std::string known_labels()
{
    std::string out;
    for (std::size_t i = 0; i < FPS_RATES.size(); ++i) {
        if (i > 0) {
            out += i + 1 == FPS_RATES.size() ? " or " : ", ";
        }
        out += FPS_RATES[i].first;
    }
    return out;
}

// Matches the label exactly, including case and the NDF or DF suffix. The reference returned
// points into the table, so the table must outlive it.
template <typename Table> const auto& lookup(const Table& table, std::string_view label)
{
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const auto& entry) { return entry.first == label; });
    if (it == table.end()) {
        throw LookupError("Unknown frame rate \"" + std::string(label) + "\": choose one of " +
                          known_labels() + ".");
    }
    return *it;
}

std::int64_t checked(Int128 value, const char* what)
{
    if (const auto narrowed = wide::narrow(value)) {
        return *narrowed;
    }
    throw InvalidValueError(std::string(what) + " is too large to represent.");
}

// One field of timecode text: a decimal integer, white space and a sign allowed.
std::int64_t parse_field(std::string_view field, std::string_view tc)
{
    std::int64_t value = 0;
    switch (parse_integer(field, value)) {
    case NumberStatus::ok:
        return value;
    case NumberStatus::not_a_number:
        break;
    case NumberStatus::out_of_range:
        throw InvalidValueError("Invalid timecode: " + quoted(tc) + " (the field " + quoted(field) +
                                " is too large).");
    }
    throw InvalidValueError("Invalid timecode: " + quoted(tc) + " (the field " + quoted(field) +
                            " is not a whole number).");
}

std::string two_digits(std::int64_t value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

}  // namespace

FrameRate FrameRate::from_label(std::string_view label)
{
    const auto& [name, rate] = lookup(FPS_RATES, label);
    // Hands on the table's own label rather than the argument. The label does not switch
    // drop-frame counting on: both 29.97 entries have the same rate and nominal 30, and callers
    // pass drop_frame themselves. A label must appear in both tables, or the second lookup throws.
    return FrameRate(name, rate, lookup(FPS_NOMINAL, label).second);
}

std::int64_t FrameRate::to_samples(Rational frames) const
{
    if (frames.den == 0) {
        throw InvalidValueError("A frame count cannot have a denominator of zero.");
    }
    // Samples are frames * 48000 / rate, kept as one fraction so that rounding happens once. One
    // frame at 24000/1001 gives 48000 * 1001 / 24000 = 2002 samples; at 30000/1001 it gives
    // 1601.6, rounded to 1602.
    const Int128 num = Int128{frames.num} * SAMPLE_RATE * rate_.den;
    const Int128 den = Int128{frames.den} * rate_.num;
    return checked(wide::div_round_half_even(num, den), "The sample position");
}

std::int64_t FrameRate::to_frames(std::int64_t samples) const
{
    const Int128 num = Int128{samples} * rate_.num;
    const Int128 den = Int128{rate_.den} * SAMPLE_RATE;
    return checked(wide::div_round_half_even(num, den), "The frame count");
}

std::string FrameRate::to_timecode(std::int64_t frame_index, bool drop_frame) const
{
    const std::int64_t n = nominal_;
    const std::int64_t i = frame_index;
    std::int64_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    if (!drop_frame) {
        // Floor division leaves any minus sign to the hours: index -1 at nominal 24 becomes
        // -1:59:59:23. Hours do not wrap at 24.
        frames = floor_mod(i, n);
        std::int64_t q = floor_div(i, n);
        seconds = floor_mod<std::int64_t>(q, 60);
        q = floor_div<std::int64_t>(q, 60);
        minutes = floor_mod<std::int64_t>(q, 60);
        hours = floor_div<std::int64_t>(q, 60);
    } else {
        const std::int64_t D = dropped_per_minute(n);
        const std::int64_t M = n * 60;           // frames in a full minute
        // Nine of every ten minutes drop numbers. At nominal 30 that makes T = 18000 - 18 = 17982
        // and H = 107892.
        const std::int64_t T = n * 600 - 9 * D;  // frames in ten minutes
        const std::int64_t H = 6 * T;            // frames in an hour
        hours = floor_div(i, H);
        std::int64_t r = floor_mod(i, H);
        const std::int64_t tens = r / T;
        r %= T;
        std::int64_t minute_offset = 0;
        // The first minute of each ten is full length, so it needs no correction. The nine after
        // it have M - D frames each, 1798 at nominal 30.
        if (r < M) {
            seconds = r / n;
            frames = r % n;
        } else {
            r -= M;
            minute_offset = r / (M - D) + 1;
            r %= M - D;
            // Adding D steps over the skipped numbers at the start of the minute. Index 1800 at
            // nominal 30 leaves r = 0 in minute 1, which reads 00:01:00;02.
            seconds = (r + D) / n;
            frames = (r + D) % n;
        }
        minutes = tens * 10 + minute_offset;
    }
    return two_digits(hours) + ":" + two_digits(minutes) + ":" + two_digits(seconds) +
           (drop_frame ? ";" : ":") + two_digits(frames);
}

TimecodeFields parse_timecode(std::string_view tc)
{
    std::vector<std::string_view> fields;
    std::size_t begin = 0;
    // Runs one step past the end so that the last field is closed too. Either separator is
    // accepted anywhere, and a semicolon does not select drop-frame counting.
    for (std::size_t i = 0; i <= tc.size(); ++i) {
        if (i == tc.size() || tc[i] == ':' || tc[i] == ';') {
            fields.push_back(tc.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    if (fields.size() != 4) {
        throw InvalidValueError("Invalid timecode: " + quoted(tc));
    }
    TimecodeFields hmsf{};
    for (std::size_t i = 0; i < 4; ++i) {
        // Fields are not limited to clock ranges; from_timecode simply adds them up, so 90 seconds
        // count the same as 1 minute 30 in non-drop counting.
        hmsf[i] = parse_field(fields[i], tc);
    }
    return hmsf;
}

std::int64_t FrameRate::from_timecode(const TimecodeFields& fields, bool drop_frame) const
{
    const Int128 h = fields[0], m = fields[1], s = fields[2], f = fields[3];
    Int128 index = (h * 3600 + m * 60 + s) * nominal_ + f;
    if (drop_frame) {
        const Int128 minutes = h * 60 + m;
        // Takes out the numbers skipped so far, for every minute except each tenth. 01:01:00;02 at
        // nominal 30 is 109802 before this step; 61 - 6 = 55 minutes drop 110, leaving 109692,
        // which to_timecode turns back into the same text.
        index -= dropped_per_minute(nominal_) * (minutes - floor_div<Int128>(minutes, 10));
    }
    return checked(index, "The timecode");
}

std::int64_t FrameRate::from_timecode(std::string_view tc, bool drop_frame) const
{
    return from_timecode(parse_timecode(tc), drop_frame);
}

}  // namespace raze::base
