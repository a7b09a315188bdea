#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.h"

// Exact conversions between frame counts, 48 kHz sample counts and SMPTE
// timecode text. Every result is rounded once, at the end, ties to even.
namespace raze::pipeline {

// An exact frame count: whole frames, or a fraction such as half an overlap.
struct FrameCount {
    std::int64_t num = 0;
    std::int64_t den = 1;
    FrameCount(std::int64_t frames) : num(frames) {}  // NOLINT: implicit on purpose
    FrameCount(std::int64_t n, std::int64_t d) : num(n), den(d) {}
};

// The exact rate of a label; LookupError for a label not in the tables.
config::Rational _fps_frac(std::string_view fps_string);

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

}  // namespace raze::pipeline
