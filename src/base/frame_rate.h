#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/rational.h"

// A picture rate from the rate tables, with the exact conversions between
// frames, 48 kHz samples and SMPTE ST 12-1 timecode text built on it.
//
// Frame index i covers [i, i+1) in frames, so sample position
// to_samples(i) is where frame i starts. Every result is rounded once, at the
// end, exact halves to the even neighbour; intermediates are 128-bit.
namespace raze::base {

// Hours, minutes, seconds and frames of timecode text, as written.
using TimecodeFields = std::array<std::int64_t, 4>;

// The fields of timecode text: four whole numbers separated by ":" or ";",
// white space and a sign allowed around each. InvalidValueError naming the
// text otherwise.
TimecodeFields parse_timecode(std::string_view timecode);

class FrameRate {
public:
    // The rate of a label of the rate tables; LookupError for any other text.
    static FrameRate from_label(std::string_view label);

    std::string_view label() const { return label_; }
    Rational rate() const { return rate_; }            // exact frames per second
    std::int64_t nominal() const { return nominal_; }  // timecode frames per second

    // The sample where `frames` (whole or fractional) of picture end.
    std::int64_t to_samples(Rational frames) const;
    // The frame count nearest to `samples`.
    std::int64_t to_frames(std::int64_t samples) const;

    // "HH:MM:SS:FF", with ";" before the frames when `drop_frame`; hours do
    // not wrap and a negative index counts back from 00:00:00:00.
    std::string to_timecode(std::int64_t frame_index, bool drop_frame) const;
    // The frame index of timecode text (see parse_timecode) or of its fields.
    std::int64_t from_timecode(std::string_view timecode, bool drop_frame) const;
    std::int64_t from_timecode(const TimecodeFields& fields, bool drop_frame) const;

private:
    FrameRate(std::string_view label, Rational rate, std::int64_t nominal)
        : label_(label), rate_(rate), nominal_(nominal)
    {
    }

    std::string_view label_;  // points into the rate tables
    Rational rate_;
    std::int64_t nominal_;
};

}  // namespace raze::base
