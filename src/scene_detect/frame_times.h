#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/rational.h"

// When the frames of a video's picture come, read without decoding it.
namespace raze::scene_detect {

struct FrameTimes {
    std::vector<std::int64_t> times;  // ascending, in time_base units
    base::Rational time_base{0, 1};
};

// The time stamps of every frame of the best video stream that is shown
// (frames an edit list leaves out are not): from the container's index where
// it lists every frame (QuickTime, MP4: nothing more is read), otherwise from
// the packets, read but not decoded. Throws IoError naming the file when it
// cannot be read or has no video stream.
FrameTimes read_frame_times(const std::string& path);

}  // namespace raze::scene_detect
