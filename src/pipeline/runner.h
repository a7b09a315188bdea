#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/edit.h"
#include "base/video_meta.h"
#include "errors/errors.h"

// The whole spotting job, from a video path to a written AAF, without a window.
namespace raze::pipeline {

struct SpotConfig {
    std::string video_path;
    std::string output_path;
    std::vector<int> overlap_selections;
    std::optional<std::string> fps_string;  // corrections of the probed values
    std::optional<bool> drop_frame;
    std::optional<std::string> start_tc;
    bool timecode_track = false;  // also give the composition a timecode slot at start_tc
};

struct SpotResults {
    base::VideoMeta meta;
    std::vector<base::Edit> edits;
    std::string output_path;
    std::vector<std::string> track_names;
};

using CancelledError = raze::CancelledError;
using ProgressFn = std::function<void(const std::string& label, int percent)>;
using CancelCheck = std::function<bool()>;

SpotResults run_pipeline(const SpotConfig& config, const ProgressFn& on_progress = {},
                         const CancelCheck& cancel_check = {});

std::vector<std::string> tracks_for_selections(const std::vector<int>& overlap_selections);

std::string default_output_path(const std::string& video_path,
                                const std::vector<int>& overlap_selections);

}  // namespace raze::pipeline
