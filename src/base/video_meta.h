#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/rational.h"

namespace raze::base {

// How fast the frames of a picture come when they do not come at one rate:
// on average over the picture, and at the widest and the closest spacing of
// two neighbouring frames.
struct VariableRate {
    Rational average;
    Rational slowest;
    Rational fastest;
};

// What the probe knows of one video. A run may correct fps_string, drop_frame
// and start_tc after probing; the other fields keep their probed values.
struct VideoMeta {
    std::string path;        // exactly as the caller passed it
    std::string fps_string;  // a label of FPS_RATES; empty when none has the probed rate
    Rational fps_rational;   // the rate as probed, not reduced
    bool drop_frame = false;
    std::string start_tc;
    std::int64_t duration_frames = 0;
    std::int64_t total_samples = 0;  // duration_frames at 48 kHz, by fps_string (0 without one)
    std::optional<VariableRate> variable_rate;  // set when the frames do not come at one rate
};

}  // namespace raze::base
