#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/config.h"

// Reads frame rate, drop-frame flag, start timecode and duration of a video:
// through ffprobe, or through OpenCV when ffprobe fails in any way.
namespace raze::pipeline {

struct VideoMeta {
    std::string path;                 // exactly as the caller passed it
    std::string fps_string;           // a label of config::FPS_RATES
    config::Rational fps_rational;    // the rate as probed, not reduced
    bool drop_frame = false;
    std::string start_tc;
    std::int64_t duration_frames = 0;
    std::int64_t total_samples = 0;   // duration_frames at 48 kHz, by fps_string
};

VideoMeta probe_video(const std::string& path);

VideoMeta _probe_ffprobe(const std::string& path);
VideoMeta _probe_opencv(const std::string& path);
std::string _detect_fps_string(std::int64_t num, std::int64_t den);
bool _detect_drop_frame(const nlohmann::json& info, const nlohmann::json& video_stream);
std::optional<std::string> _raw_tc_string(const nlohmann::json& info,
                                          const nlohmann::json& video_stream);
std::string _extract_start_tc(const nlohmann::json& info, const nlohmann::json& video_stream,
                              std::string_view fps_string, bool drop_frame);

}  // namespace raze::pipeline
