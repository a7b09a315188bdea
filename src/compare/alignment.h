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

// The alignment weighs, frame by frame, how well each candidate run of
// consecutive OLD frames explains NEW against calling the frame new, and
// charges for every change of run: the cheapest path through NEW wins.
struct AlignOptions {
    // What calling a NEW frame new costs: a frame of a run whose distance lies
    // above it is better called new, unless its neighbours in the run hold it.
    int new_frame_cost = 120;  // same pictures mostly lie below 60, unrelated ones near 900
    // What every change of run costs (into or out of new material too): a
    // run must explain its frames better by twice this to be taken, so a few
    // noisy frames never split a run, and re-used material shorter than about
    // 2 * switch_cost / new_frame_cost frames is called new.
    int switch_cost = 300;
    // What a run's frame costs beyond its distance, per unit that it lies
    // further than the nearest run at that frame: a run shifted by a frame or
    // two in a slow shot pays on every frame it shares with the right one,
    // so it cannot stretch over a few new frames at its end to save a change.
    int regret_weight = 3;
    // What staying on a run costs per 8-bit level (averaged over the cells)
    // that the step into a NEW frame differs from the step into its OLD
    // frame, up to twice switch_cost: a cut in one picture only ends the run.
    int step_weight = 15;
    // How far a candidate run grows along its offset: while its frames lie
    // no further than this from NEW's.
    int run_reach = 400;
    // Re-used material shorter than this is called new: new frames that
    // extend a slow shot look like the nearest frame OLD has of it.
    int shortest_run = 5;
    // Runs start from the nearest OLD frames (this many) of one NEW frame
    // in every seed_every and of the frames that open NEW's shots.
    int seed_every = 8;
    int candidates = 8;       // nearest OLD frames per NEW frame that start a run
    int runs_per_frame = 16;  // no more runs start at a frame that this many cover
    // Overlays: cells whose median difference between matched frames exceeds
    // overlay_level (a burnt-in window, a watermark in one picture only) are
    // left out, at most overlay_cells of them, judged on overlay_samples NEW
    // frames spread over the picture.
    int overlay_level = 6;
    int overlay_cells = 16;
    int overlay_samples = 256;
    int threads = 2;  // for the search of every frame's nearest matches
    // A hard cut: a step between two frames of at least cut_least_level
    // 8-bit levels, averaged over the cells, and more than cut_step_percent
    // of the median of the steps around it, which fast motion keeps high.
    int cut_least_level = 3;
    int cut_step_percent = 300;
};

// Aligns NEW to OLD: runs of consecutive NEW frames showing consecutive OLD
// frames, started from each frame's nearest matches and grown along their
// offset, then the cheapest path through them (see AlignOptions), so a still
// or held picture inside a run goes with its neighbours; what matches
// nothing is new.
Alignment align(const PictureCells& old_picture, const PictureCells& new_picture,
                const AlignOptions& options = {});

// The cells that neither picture covers with an overlay of its own.
CellMask overlay_free_cells(const PictureCells& old_picture, const PictureCells& new_picture,
                            const AlignOptions& options = {});

// The first frame of every shot after the first: where a frame's cell means
// step far from the one before it, and far more than the steps around it.
std::vector<std::int64_t> hard_cuts(const PictureCells& picture, const AlignOptions& options = {});

}  // namespace raze::compare
