#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/edit.h"

// Finds the picture edits of a video, hard cuts and dissolves, with the scene
// detector.
namespace raze::pipeline {

// Called once per decoded frame with (current frame, total frames). An
// exception thrown from it ends detection and leaves detect_cuts unchanged.
using CutProgressFn = std::function<void(std::int64_t current, std::int64_t total)>;

std::vector<base::Edit> detect_cuts(const std::string& video_path,
                                    double threshold = base::CONTENT_DETECTOR_THRESHOLD,
                                    const CutProgressFn& on_progress = {});

}  // namespace raze::pipeline
