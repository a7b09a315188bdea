#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "scene_detect/cut_scorer.h"
#include "scene_detect/options.h"
#include "scene_detect/picture.h"
#include "scene_detect/scores.h"
#include "scene_detect/transition.h"

// The hard-cut rule: what is measured of each frame, and how a cut is decided
// from those measurements.
namespace raze::scene_detect {

// What the cut rule knows of one frame, measured against the frame before:
// all that deciding a cut takes, kept for every frame of a pass so that the
// decision can be taken again at another sensitivity (64 bytes a frame).
struct FrameScores {
    float content = 0.0f;    // content_score
    float luma = 0.0f;       // luma_score
    float grid = 0.0f;       // grid_distance: how the picture's layout of colour changed
    float histogram = 0.0f;  // histogram_distance: how its tones changed
    float lit = 0.0f;        // FrameFeatures::lit
    // The change (levels over the whole picture) of the patches (scores.h)
    // whose content was replaced: each changed several times more than in any
    // neighbour (the adaptive window's frames), brightening some pixels and
    // darkening others, and holds about as much fine detail after as before.
    // Strokes drawn over a picture (a caption, typing, a cursor) move a
    // patch's level one way and add detail; a subject moving goes on changing
    // its patches in the neighbours too. Measured for every frame.
    float replaced = 0.0f;
    // shifted_change of the standardised pictures (ShiftedChange::whole),
    // measured only in and around a cadence (NaN elsewhere).
    float shifted = std::numeric_limits<float>::quiet_NaN();
    // With it, the change in the most changed cells (ShiftedChange::cells).
    float shifted_cells = 0.0f;
    // Measured only for frames that pass the thresholds at MAX_SENSITIVITY:
    // the smallest luma_score between a frame within flash_reach frames
    // that change (a cadence's repeats do not count) before this one and one
    // within it from this one on, the pair (frame - 1, frame) aside; ...
    float nearest_across = std::numeric_limits<float>::infinity();
    // ... the smallest histogram_distance between a frame within MAX_CUT_REACH
    // before this one and one within it from this one on, the same pair
    // aside; ...
    float tones_across = std::numeric_limits<float>::infinity();
    // ... change_concentration and stroke_ratio against the frame before; ...
    float concentration = 0.0f;
    float strokes = 0.0f;
    // ... exposure_left against the frame before (NaN when either picture is
    // flat), and, when that lies between exposure_share and
    // exposure_moving_share of the luma change, the smaller of the same at
    // the nearest frame before and after this one that change (against the
    // frame before each): what the shot changes by itself; ...
    float exposure_left = std::numeric_limits<float>::quiet_NaN();
    float exposure_left_around = std::numeric_limits<float>::quiet_NaN();
    // ... the luma change left once blocks of the frame before are moved to
    // fit (compensated_change), also measured for a frame whose luma change
    // is compensated_min_ratio times its neighbours' and for those
    // neighbours; ...
    float compensated = std::numeric_limits<float>::infinity();
    // ... and in a cadence the same of the standardised pictures.
    float film_compensated = std::numeric_limits<float>::infinity();
};

// A frame the cut rule nearly took, as the learned scorer saw it.
struct ScoredNearMiss {
    std::int64_t frame = 0;
    CutFeatures features{};
    double probability = 0.0;  // CutScorer::probability
};

// Sensitivity multiplies how readily the cut rule calls a cut: its thresholds
// are divided by it. 1 is the detector as configured; past MAX_SENSITIVITY
// the vetoes would lack their evidence.
inline constexpr double MIN_SENSITIVITY = 0.5;
inline constexpr double MAX_SENSITIVITY = 2.0;

// Which rules take part. Content: the colour change (content) is at least
// content_threshold, and the luma change stands out from its neighbours' by
// content_min_ratio. Adaptive: the luma change is at least adaptive_min_score
// and stands out from its neighbours' by adaptive_threshold; or the change of
// the colour layout (grid) or of the tones (histogram) is at least
// statistics_min_grid or statistics_min_tones and stands out from its
// neighbours' by statistics_threshold. The last finds cuts into and out of
// shots whose whole frame moves (water, snow, crowds, generated patterns):
// every frame of those changes as much as a cut in luma, but their statistics
// stay. In a cadence (film carried at a video rate, its frames repeated) the
// adaptive rule also takes a frame whose change with flicker and weave taken
// out (shifted_change) is at least film_min_change and stands out from its
// neighbours' by film_threshold, or whose change of the picture's shape
// (ShiftedChange::cells) stands out by film_threshold: there the film's own
// flicker steps the luma as much as a jump cut within one set-up does. And it
// takes a frame whose luma change is at least compensated_min_change and
// compensated_min_ratio times its neighbours', when the change left once
// motion is taken out (compensated_change) stands out from theirs by
// compensated_threshold: a
// shot in fast motion beside a cut changes every frame nearly as much as the
// cut, but moved blocks explain its changes and not the cut's. Lastly it
// takes a frame whose replaced patches change at least replaced_min_change
// and replaced_threshold times the neighbours' luma change (taken as at
// least replaced_min_change, not adaptive_floor): a jump cut within one
// set-up, where only the subject (a talking head in its corner box) changes,
// and changes far less than the whole picture does at a cut.
struct CutRules {
    bool content = false;
    bool adaptive = false;
};

// The cut at `frame`, marked as going from or into black when black is
// within a quick fade of it.
Transition cut_at(std::span<const FrameScores> scores, std::int64_t frame,
                  const DetectorOptions& options);

// Every cut of a whole pass at `sensitivity`: the frames whose strength
// (CutFinder::strengths) is at least 1 / sensitivity. At 1 these are the cuts
// the pass found. InvalidValueError outside MIN_SENSITIVITY to
// MAX_SENSITIVITY.
std::vector<Transition> cuts_at_sensitivity(std::span<const FrameScores> scores,
                                            std::span<const double> strengths,
                                            const DetectorOptions& options, double sensitivity);

// What the cut rule tells the dissolve finder as it goes: a cut at a frame;
// frames [first, last) that only interrupted the picture (a flash), which a
// dissolve's fit leaves out; and a frame where the picture's exposure stepped
// (a light switched on or off), which the cut rule would have called a cut
// but for that, and which a dissolve's ramp no more crosses than a cut.
struct CutEvents {
    std::function<void(std::int64_t frame)> cut;
    std::function<void(std::int64_t first, std::int64_t last)> interruption;
    std::function<void(std::int64_t frame)> exposure_step;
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
    // How strongly each frame judged so far stands as a cut: how many times
    // it holds what the rules ask of it (the weaker of each rule's two
    // demands, the stronger rule), so that at sensitivity s it is a cut when
    // its strength is at least 1 / s. 0 when a veto rules it out: a frame
    // shortly before it looks like one shortly after it (the picture was only
    // interrupted: a flash, lightning); the change all but goes once one
    // picture is given the other's tones through a curve of gain, offset and
    // gamma, or in a moving shot leaves little more than the shot changes by
    // itself (exposure_share, exposure_moving_share: the camera's exposure or
    // the light changed, not the picture); the change is concentrated in a
    // quarter of the picture and there adds or takes away strokes of fine
    // detail (a caption, a logo appearing), or moved blocks explain it (a
    // subject moving fast); a subject found elsewhere in
    // another pose within one set-up, a jump cut, is neither; nor are
    // replaced patches, which the caption veto leaves to their rule (unless
    // moved blocks explain the change). On the tones alone, or beside fast
    // motion, the tones must not come back within MAX_CUT_REACH (a whip pan's
    // blur, a flash longer than flash_reach). On luma alone it must also not
    // be motion: moving blocks of the frame before leaves more change than
    // the neighbours show by motion_veto_share (a head turning fast is a
    // large luma step, but a step that motion explains); so must a cut in a
    // cadence, on the standardised pictures. A cut beside fast motion is
    // judged on what motion leaves already. The vetoes are measured
    // for every frame that could be a cut at MAX_SENSITIVITY and do not depend
    // on the sensitivity, so a higher one finds every cut a lower one finds.
    // A frame that some rule takes at MAX_SENSITIVITY, short of a cut at 1,
    // is also given to the learned scorer (cut_scorer.h): its strength is at
    // least the scorer's probability over cut_scorer_threshold. The rule's
    // evidence for such frames rests on single measures that jump cuts within
    // one set-up and cuts into moving texture share with captions, moving
    // subjects and whip pans; the scorer weighs them together. A flash and a
    // change of exposure stay ruled out, and so do a caption and a change
    // that moved blocks explain all but local_motion_share of: those tests
    // are sure.
    const std::vector<double>& strengths() const { return strengths_; }
    const std::vector<Transition>& cuts() const { return cuts_; }
    // The frames judged so far that some rule took for a cut at
    // MAX_SENSITIVITY but that are no cut at 1: vetoed, or met only at a
    // higher sensitivity.
    const std::vector<NearMiss>& near_misses() const { return near_misses_; }
    // The frames judged so far that the scorer was asked about.
    const std::vector<ScoredNearMiss>& scored() const { return scored_; }

private:
    const FrameFeatures& features(std::int64_t frame) const;
    // Measures what the vetoes need; returns the pair of frames across
    // `frame` that look most alike.
    std::pair<std::int64_t, std::int64_t> measure_vetoes(std::int64_t frame, bool film);
    // Measures FrameScores::replaced of `frame` against the frames `around` it.
    void measure_replaced(std::int64_t frame, std::span<const std::int64_t> around);
    // Measure the shifted or compensated change of `frame` unless it is measured.
    void measure_shifted(std::int64_t frame);
    void measure_compensated(std::int64_t frame);

    DetectorOptions options_;
    CutRules rules_;
    std::vector<FrameFeatures> ring_;       // features of the latest frames
    std::vector<PatchChanges> patch_ring_;  // their patch_changes from the frame before
    std::vector<FrameScores> scores_;       // one per frame added
    std::vector<double> strengths_;         // one per frame judged
    std::int64_t judged_ = 0;               // frames before this one have been judged
    std::vector<Transition> cuts_;
    std::vector<NearMiss> near_misses_;
    CutScorer scorer_;
    std::vector<ScoredNearMiss> scored_;
};

}  // namespace raze::scene_detect
