#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/edit.h"
#include "base/rational.h"
#include "scene_detect/position.h"
#include "scene_detect/scene_detector.h"

// The conversion of detector positions and scenes into edits, and a count of
// decoded frames, for the tests.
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

// The positions on the grid of `grid_rate` of decoded frames presented at
// `times` (units of `time_base`, in presentation order): for each frame, the
// first grid frame that shows it (a grid frame shows what is on screen as it
// starts; a frame up to one tick of `time_base` late, at most a quarter of a
// grid frame, counts as on time),
// counted from the first frame, and last the picture's end (the last frame
// lasting as long as the one before it). Empty when frames are counted
// instead: every frame at its index on the grid of `stream_rate` (within half
// a frame) and `grid_rate` within 5% of it (the same frames at another
// speed), fewer than two frames, or a time or a rate missing.
std::vector<std::int64_t> _grid_positions(const std::vector<std::optional<std::int64_t>>& times,
                                          base::Rational time_base, base::Rational stream_rate,
                                          base::Rational grid_rate);

// Frames that this process has had decoded for the pipeline: every frame of
// each detection pass, and each picture decoded on demand. Tests read it to
// show that something was done without decoding.
std::int64_t _decoded_frames();
void _count_decoded_frames(std::int64_t frames);

}  // namespace raze::pipeline
