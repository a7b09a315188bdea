#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/edit.h"
#include "pipeline/thumbnails.h"

// What one decoding pass keeps for reviewing its edits afterwards.
namespace raze::pipeline {

// An edit as the detector found it, and how sure the detector was of it:
// the strength of its evidence against what the detector asks for at
// sensitivity 1, so 1 is just enough and 2 twice as much.
struct ScoredEdit {
    base::Edit edit;
    double score = 0.0;
};

// What the detector kept of the pass so that its edits can be found again at
// another sensitivity without decoding.
struct DetectionTrace {
    // Per frame, the strength (as in ScoredEdit) of the change into it as a cut.
    std::vector<float> strength;
    // The edits at `sensitivity` (1 finds what the run found; higher finds
    // more), in picture order.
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
