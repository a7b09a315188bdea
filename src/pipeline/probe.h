#pragma once

#include <string>

#include "base/video_meta.h"

// Reads frame rate, drop-frame flag, start timecode and duration of a video:
// through ffprobe, or through OpenCV when ffprobe fails in any way.
namespace raze::pipeline {

base::VideoMeta probe_video(const std::string& path);

}  // namespace raze::pipeline
