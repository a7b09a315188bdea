#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/thumbnails.h"

// What one decoding pass keeps for reviewing its edits afterwards.
namespace raze::pipeline {

struct PassCapture {
    // Keyed by decoded frame.
    ThumbnailStore thumbnails;
    // Where the decoded frames were placed when they did not come at a
    // constant rate (see detect_cuts): the position of each, then the end.
    // Empty when positions count the decoded frames.
    std::vector<std::int64_t> grid;
};

}  // namespace raze::pipeline
