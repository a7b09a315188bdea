#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/edit.h"
#include "pipeline/thumbnails.h"
#include "scene_detect/cut_rule.h"

// What one decoding pass keeps for reviewing its edits afterwards.
namespace raze::pipeline {

// The sensitivities a review offers: 1 finds what the run found, higher
// finds more (the detector's thresholds eased), lower fewer.
inline constexpr double REVIEW_MIN_SENSITIVITY = scene_detect::MIN_SENSITIVITY;
inline constexpr double REVIEW_MAX_SENSITIVITY = scene_detect::MAX_SENSITIVITY;

// An edit as the detector found it, and how sure the detector was of it:
// the strength of its evidence as the inverse of the least sensitivity that
// finds it, so 1 is just enough and 2 is found already at sensitivity 0.5.
// None for a dissolve, which is found by fitting, not by a threshold.
struct ScoredEdit {
    base::Edit edit;
    std::optional<double> score;
};

// What the detector kept of the pass so that its edits can be found again at
// another sensitivity without decoding.
struct DetectionTrace {
    // Per decoded frame, the strength (as in ScoredEdit) of the change into
    // it as a cut: a frame comes into the list at sensitivity s when its
    // strength reaches 1 / s; one that a veto (flash, caption, motion) rules
    // out has 0.
    std::vector<float> strength;
    // The edits at `sensitivity`, in picture order.
    std::function<std::vector<ScoredEdit>(double sensitivity)> edits_at;
};

struct PassCapture {
    // Keyed by decoded frame.
    ThumbnailStore thumbnails;
    // Where the decoded frames were placed when they did not come at a
    // constant rate (see detect_cuts): the position of each, then the end.
    // Empty when positions count the decoded frames.
    std::vector<std::int64_t> grid;
    DetectionTrace trace;
};

}  // namespace raze::pipeline
