#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/config.h"
#include "scene_detect/position.h"
#include "scene_detect/scene_detector.h"

// Finds the picture edits of a video: hard cuts and dissolves.
namespace raze::pipeline {

struct Edit {
    std::int64_t start_frame = 0;  // hard cut: first frame of the incoming shot
    std::int64_t end_frame = 0;    // dissolve: first frame wholly on the incoming shot
    std::string kind;              // "hard" or "dissolve"
    std::optional<std::string> thumbnail_path;
    friend bool operator==(const Edit&, const Edit&) = default;
};

// Called once per decoded frame with (current frame, total frames). An
// exception thrown from it ends detection and leaves detect_cuts unchanged.
using CutProgressFn = std::function<void(std::int64_t current, std::int64_t total)>;

// Frame index of a detector position: a set frame number as it is; a frame
// count through its getter; otherwise seconds (a number or numeric text) times
// `fps`, rounded half to even. Anything unreadable, or fps 0, gives 0; an
// infinite product throws InvalidValueError.
std::int64_t _as_frames(const scene_detect::Position& value, double fps);

// Edits between consecutive scenes: a hard cut where a scene starts at or
// before the previous one's end, a dissolve over the frames between them
// otherwise; sorted by start frame, ties in scene order.
std::vector<Edit> edits_from_scenes(const scene_detect::SceneList& scenes, double fps);

std::vector<Edit> detect_cuts(const std::string& video_path,
                              double threshold = config::CONTENT_DETECTOR_THRESHOLD,
                              const CutProgressFn& on_progress = {});

}  // namespace raze::pipeline
