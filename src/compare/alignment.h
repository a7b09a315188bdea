#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "compare/fingerprint.h"

// Where each part of a new version of a cut came from in the old one, found
// from the fingerprints of both pictures alone.
namespace raze::compare {

// Frames [new_start, new_end) of NEW, counted from its first frame, that are
// frames [old_start, old_start + length) of OLD; no old_start for material
// that OLD does not hold.
struct Segment {
    std::int64_t new_start = 0;
    std::int64_t new_end = 0;
    std::optional<std::int64_t> old_start;
    std::int64_t length() const { return new_end - new_start; }
    friend bool operator==(const Segment&, const Segment&) = default;
};

// Frames [old_start, old_end) of OLD that NEW does not use.
struct OldRange {
    std::int64_t old_start = 0;
    std::int64_t old_end = 0;
    friend bool operator==(const OldRange&, const OldRange&) = default;
};

struct Alignment {
    std::vector<Segment> segments;  // in NEW's order, covering it without a gap
    std::vector<OldRange> dropped;  // in OLD's order
};

// How close two frames must be to count as one picture, and how much worse
// than a frame's best match the next frame of a run may look (coding noise
// differs from frame to frame) before the run ends there.
struct AlignOptions {
    int same_picture = 320;  // distance; unrelated frames lie near 1000
    int run_tolerance = 48;  // distance above the frame's best match
    int anchor_frames = 3;   // frames in a row that agree on one offset
    // Shorter runs are taken for new material: a frame or two of a slowly
    // moving shot that NEW extends look like the nearest frame OLD has.
    int shortest_run = 5;
    // Overlays: cells whose median difference between matched frames exceeds
    // overlay_level (a burnt-in window, a watermark in one picture only) are
    // left out, at most overlay_cells of them, judged on overlay_samples NEW
    // frames spread over the picture.
    int overlay_level = 12;
    int overlay_cells = 16;
    int overlay_samples = 256;
    int threads = 2;  // for the search of every frame's best match
    // A hard cut: two frames in a row further apart than twice run_tolerance
    // and than this percentage of the median of the steps around them.
    int cut_step_percent = 200;
};

// Aligns NEW to OLD: runs of consecutive NEW frames showing consecutive OLD
// frames, longest first, each run grown along its own offset while the frames
// still match, so a still or held picture inside a run goes with its
// neighbours; what matches nothing is new.
Alignment align(const PictureCells& old_picture, const PictureCells& new_picture,
                const AlignOptions& options = {});

// The cells that neither picture covers with an overlay of its own.
CellMask overlay_free_cells(const PictureCells& old_picture, const PictureCells& new_picture,
                            const AlignOptions& options = {});

// The first frame of every shot after the first: where a frame looks nothing
// like the one before it, nor like the steps around it.
std::vector<std::int64_t> hard_cuts(const PictureCells& picture, const AlignOptions& options = {});

}  // namespace raze::compare
