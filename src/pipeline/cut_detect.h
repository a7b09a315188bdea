#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/edit.h"
#include "base/rational.h"
#include "pipeline/candidates.h"

// Finds the picture edits of a video, hard cuts and dissolves, with the scene
// detector.
namespace raze::pipeline {

struct PassCapture;

// Called once per decoded frame with (current frame, total frames). An
// exception thrown from it ends detection and leaves detect_cuts unchanged.
using CutProgressFn = std::function<void(std::int64_t current, std::int64_t total)>;

// What one pass over a picture found.
struct CutDetection {
    std::vector<base::Edit> edits;
    // The picture's length in frames, found by decoding it whatever its
    // container claims: the frames decoded, or for a picture whose frames do
    // not come at a constant rate, its duration on the frame grid.
    std::int64_t frame_count = 0;
    std::int64_t frames_decoded = 0;
    // True when positions are presentation times on the grid asked for
    // rather than counts of decoded frames.
    bool placed_by_time = false;
    // The file's data ran out, or could not be read, before the picture's
    // end: what was decoded is all there is (a file cut short).
    bool ended_early = false;
    // The places where it most likely missed an edit (likely_misses).
    std::vector<Candidate> candidates;
};

// Positions count the frames decoded. When the frames do not come at the
// stream's constant rate (variable-rate pictures, phone footage), or
// `grid_rate` is another grid than the stream's (120 fps spotted at 60, not
// a speed change within 5%), a frame's position is instead its presentation
// time on the grid of `grid_rate` (absent: the stream's own rate), so that an
// edit lands where it is seen.
// With `capture`, the pass also leaves in it what the review of the edits
// needs (pictures, per-frame records); the edits are the same either way.
CutDetection detect_cuts(const std::string& video_path,
                         double threshold = base::CONTENT_DETECTOR_THRESHOLD,
                         const CutProgressFn& on_progress = {},
                         std::optional<base::Rational> grid_rate = std::nullopt,
                         PassCapture* capture = nullptr);

}  // namespace raze::pipeline
