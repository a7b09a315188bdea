#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/video_meta.h"

// The probe's steps, for its tests.
namespace raze::pipeline {

base::VideoMeta _probe_ffprobe(const std::string& path);
base::VideoMeta _probe_opencv(const std::string& path);
// The first label whose rate is within 0.001 of num/den; empty when none is.
std::string _detect_fps_string(std::int64_t num, std::int64_t den);
bool _detect_drop_frame(const nlohmann::json& info, const nlohmann::json& video_stream);
std::optional<std::string> _raw_tc_string(const nlohmann::json& info,
                                          const nlohmann::json& video_stream);
std::string _extract_start_tc(const nlohmann::json& info, const nlohmann::json& video_stream,
                              std::string_view fps_string, bool drop_frame);

}  // namespace raze::pipeline
