#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "pipeline/cut_detect.h"
#include "pipeline/video_meta.h"

// The whole spotting job, from a video path to a written AAF, without a window.
namespace raze::pipeline {

struct SpotConfig {
    std::string video_path;
    std::string output_path;
    std::vector<int> overlap_selections;
    std::optional<std::string> fps_string;  // corrections of the probed values
    std::optional<bool> drop_frame;
    std::optional<std::string> start_tc;
};

struct SpotResults {
    VideoMeta meta;
    std::vector<Edit> edits;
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

// The pieces below are exposed for tests.

// default_output_path with the separator rule chosen by the caller: "/" always,
// and the backslash as well when `windows_separators` is true.
std::string _default_output_path(const std::string& video_path,
                                 const std::vector<int>& overlap_selections,
                                 bool windows_separators);

// The percentage of a detection report, before it is limited to 0..100.
long long _detection_percent(std::int64_t current, std::int64_t total);

// Decimal digits with a comma between groups of three: 1234567 -> "1,234,567".
std::string _group_digits(std::int64_t value);

}  // namespace raze::pipeline
