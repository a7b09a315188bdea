#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "scene_detect/options.h"
#include "scene_detect/picture.h"
#include "scene_detect/scores.h"
#include "scene_detect/transition.h"

// The hard-cut rule: what is measured of each frame, and how a cut is decided
// from those measurements.
namespace raze::scene_detect {

// What the cut rule knows of one frame, measured against the frame before.
struct FrameScores {
    double content = 0.0;    // content_score
    double luma = 0.0;       // luma_score
    double grid = 0.0;       // grid_distance: how the picture's layout of colour changed
    double histogram = 0.0;  // histogram_distance: how its tones changed
    float lit = 0.0f;        // FrameFeatures::lit
    // Measured only for frames that pass the thresholds: the smallest
    // luma_score between a frame within flash_reach before this one and one
    // within it from this one on, the pair (frame - 1, frame) aside; ...
    double nearest_across = std::numeric_limits<double>::infinity();
    // ... change_concentration against the frame before; ...
    double concentration = 0.0;
    // ... and the luma change left once blocks of the frame before are moved
    // to fit (motion_miss).
    double compensated = std::numeric_limits<double>::infinity();
};

// Which rules take part. Content: the colour change (content) is at least
// content_threshold, and the luma change stands out from its neighbours' by
// content_min_ratio. Adaptive: the luma change is at least adaptive_min_score
// and stands out from its neighbours' by adaptive_threshold; or the change of
// the colour layout (grid) or of the tones (histogram) is at least
// statistics_min_grid or statistics_min_tones and stands out from its
// neighbours' by statistics_threshold. The last finds cuts into and out of
// shots whose whole frame moves (water, snow, crowds, generated patterns):
// every frame of those changes as much as a cut in luma, but their statistics
// stay.
struct CutRules {
    bool content = false;
    bool adaptive = false;
};

// The level of a score (luma by default) around frame `frame`: the mean of
// the larger half of the scores of the nearest adaptive_window frames on each
// side that are not cadence repeats, at least adaptive_floor.
double neighbour_level(std::span<const FrameScores> scores, std::int64_t frame,
                       const DetectorOptions& options,
                       double FrameScores::*score = &FrameScores::luma);

// How far frame `frame`'s score stands above its neighbour level.
double adaptive_ratio(std::span<const FrameScores> scores, std::int64_t frame,
                      const DetectorOptions& options,
                      double FrameScores::*score = &FrameScores::luma);

// Whether frame `frame` passes the thresholds of the rules that take part.
bool passes_thresholds(std::span<const FrameScores> scores, std::int64_t frame,
                       const DetectorOptions& options, CutRules rules);

// The cut at `frame`, judged from the scores of the frames so far: it passes
// the thresholds; no frame shortly before it looks like one shortly after it
// (the picture was only interrupted: a flash, lightning); the change is not
// concentrated in a quarter of the picture (a caption, a logo appearing); and
// a cut found on luma alone is not motion: moving blocks of the frame before
// leaves more change than the neighbours show by motion_veto_share (a head
// turning fast is a large luma step, but a step that motion explains).
// The cut is marked as going from or into black when black is within a quick
// fade of it. Frames up to MAX_CUT_REACH after `frame` must be in `scores`
// where the video has them.
std::optional<Transition> cut_at(std::span<const FrameScores> scores, std::int64_t frame,
                                 const DetectorOptions& options, CutRules rules);

// How strongly frame `frame` reads as a cut before the vetoes: the inverse
// of the least sensitivity (at_sensitivity) at which it passes the
// thresholds, so 1 just passes the rule as set and 2 passes it already at
// sensitivity 0.5. MAX_SENSITIVITY for a frame that passes even the strictest
// sensitivity, 0 for one that passes not even the loosest.
double cut_strength(std::span<const FrameScores> scores, std::int64_t frame,
                    const DetectorOptions& options, CutRules rules);

// The cuts that the rule finds in a pass's scores at `sensitivity`, judged
// frame by frame as the pass judged them: at 1, the pass's own cuts. The
// vetoes are those the pass measured, so that a frame that passes the
// thresholds only beyond the pass's review_sensitivity goes unvetoed.
std::vector<Transition> cuts_at_sensitivity(std::span<const FrameScores> scores,
                                            const DetectorOptions& options, CutRules rules,
                                            double sensitivity);

// What the cut rule tells the dissolve finder as it goes: a cut at a frame,
// and frames [first, last) that only interrupted the picture (a flash), which
// a dissolve's fit leaves out.
struct CutEvents {
    std::function<void(std::int64_t frame)> cut;
    std::function<void(std::int64_t first, std::int64_t last)> interruption;
};

// Measures frames for the cut rule and judges each once the frames after it
// that the rule looks at are in.
class CutFinder {
public:
    CutFinder(const DetectorOptions& options, CutRules rules);

    // Adds the next frame; the features returned stay valid until the next call.
    const FrameFeatures& add(const Picture& picture);
    // Judges the frames whose lookahead is in, or every frame when `to_end`,
    // and reports what it finds to `events`.
    void judge(bool to_end, const CutEvents& events);

    const std::vector<FrameScores>& scores() const { return scores_; }
    const std::vector<Transition>& cuts() const { return cuts_; }

private:
    const FrameFeatures& features(std::int64_t frame) const;
    // Measures what the vetoes need; returns the pair of frames across
    // `frame` that look most alike.
    std::pair<std::int64_t, std::int64_t> measure_vetoes(std::int64_t frame);

    DetectorOptions options_;
    DetectorOptions loosest_;  // at review_sensitivity: which frames get their vetoes measured
    CutRules rules_;
    std::vector<FrameFeatures> ring_;  // features of the latest frames
    std::vector<FrameScores> scores_;  // one per frame added
    std::int64_t judged_ = 0;          // frames before this one have been judged
    std::vector<Transition> cuts_;
};

}  // namespace raze::scene_detect
