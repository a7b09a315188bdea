#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/video_meta.h"
#include "errors/errors.h"

// The probe's steps, for its tests.
namespace raze::pipeline {

// ffprobe read the file and found no video stream in it: the file holds only
// sound or data.
class NoPictureStream : public IoError {
public:
    using IoError::IoError;
};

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
