#pragma once

#include <cstdint>
#include <vector>

#include "base/edit.h"
#include "scene_detect/position.h"
#include "scene_detect/scene_detector.h"

// The conversion of detector positions and scenes into edits, for its tests.
namespace raze::pipeline {

// Frame index of a detector position: a set frame number as it is; a frame
// count through its getter; otherwise seconds (a number or numeric text) times
// `fps`, rounded half to even. Anything unreadable, or fps 0, gives 0; an
// infinite product throws InvalidValueError.
std::int64_t _as_frames(const scene_detect::Position& value, double fps);

// Edits between consecutive scenes: a hard cut where a scene starts at or
// before the previous one's end, a dissolve over the frames between them
// otherwise; sorted by start frame, ties in scene order.
std::vector<base::Edit> edits_from_scenes(const scene_detect::SceneList& scenes, double fps);

}  // namespace raze::pipeline
