#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/frame_rate.h"
#include "base/rational.h"

// The conversions of FrameRate by rate label, for callers that hold a label
// rather than a FrameRate. Every function throws LookupError for a label that
// is not in the rate tables. The drop-frame flag chooses timecode counting
// only; it never changes a rate.
namespace raze::base {

// An exact frame count: whole frames, or a fraction such as half an overlap.
using FrameCount = Rational;

std::int64_t frames_to_samples(FrameCount frame_count, std::string_view fps_string,
                               bool drop_frame = false);
std::int64_t samples_to_frames(std::int64_t sample_count, std::string_view fps_string,
                               bool drop_frame = false);
std::int64_t tc_to_frame_index(std::string_view tc, std::string_view fps_string,
                               bool drop_frame = false);
std::string frame_index_to_tc(std::int64_t frame_index, std::string_view fps_string,
                              bool drop_frame = false);
std::int64_t tc_to_samples(std::string_view tc, std::string_view fps_string,
                           bool drop_frame = false);
std::string samples_to_tc(std::int64_t samples, std::string_view fps_string,
                          bool drop_frame = false);

}  // namespace raze::base
