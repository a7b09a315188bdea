/*
 * Defines the detector's settings as a plain record of doubles and ints, and a constant table that
 * describes each of them. A table row reaches its field through a pointer to member, so the same
 * table works on whichever record is passed in. check_options walks the rows and reads the fields
 * through them, while the picture tests take the record directly and combine its values with the
 * picture's width, detail or change. Shares, ratios, levels and frame counts are mixed here, so a
 * value makes sense only in the unit its row gives.
 */
#pragma once

#include <variant>

#include "base/config.h"
#include "scene_detect/cut_scorer_weights.h"

// Every tunable of the detector, with its default, its valid range and what it
// means. The record holds the defaults; the table below holds the ranges.
namespace raze::scene_detect {

// A default-constructed record is the standard tuning. A new field needs a row in DETECTOR_OPTIONS
// as well, since check_options sees only the fields listed there.
struct DetectorOptions {
    // Cut rule.
    double content_threshold = base::CONTENT_DETECTOR_THRESHOLD;
    // at_sensitivity moves this towards or away from 1: at sensitivity 2 it becomes 1.25, at 0.5
    // it becomes 2.0.
    double content_min_ratio = 1.5;
    // A frame that changes by 6 levels beside neighbours that change by 2 has a ratio of 3 and
    // passes; one that changes by 4 has a ratio of 2 and does not.
    double adaptive_threshold = 2.5;
    // Counted on each side, so 3 compares with up to six neighbours.
    int adaptive_window = 3;
    // An absolute bar beside the ratio: a rise from 0.5 to 1.5 levels triples the change but stays
    // under 2.0.
    double adaptive_min_score = 2.0;
    // Replaces a smaller neighbour change in the division, so beside still frames a change of 2.0
    // gives 2.0 / 0.5 = 4. The range starts at 0.01 to keep zero out of the divisor.
    double adaptive_floor = 0.5;
    double repeat_level = 0.5;
    // Repeated frames are not counted, so in a cadence the search spans more than 4 frames of the
    // video.
    int flash_reach = 4;
    // For a candidate that changes by 30 levels, a pair of frames either side that differ by under
    // 15 makes it a flash.
    double flash_similarity = 0.5;
    // exposed_otherwise multiplies this by the mean luma change, so with a change of 50 levels
    // exposure_left must come under 9. The NaN that exposure_left gives for a flat picture fails
    // that comparison, so such a pair is no change of exposure.
    double exposure_share = 0.18;
    // Looser than exposure_share, which is why the two ratios below must hold as well: for a step
    // of 40 levels the change left may come up to 18 rather than 7.2.
    double exposure_moving_share = 0.45;
    double exposure_step_ratio = 2.0;
    // If the frames either side leave a change of 5 by themselves, the step may leave at most 7.
    double exposure_moving_ratio = 1.4;
    // The most changed quarter holds at least 0.25 of a change, even one spread evenly, so the
    // range starts there. At 1 no share can be above it and the test never applies.
    double max_concentration = 0.75;
    // Tested in both directions so that text that appears and text that vanishes both count:
    // detail going from 10 to 20 reaches the ratio, and so does 20 to 10.
    double caption_stroke_ratio = 2.0;
    // For a concentrated change of 20 levels, the moved blocks must leave under 5.
    double local_motion_share = 0.25;
    double replaced_min_change = 0.25;
    // Applied to the neighbours' change or to replaced_min_change, whichever is larger: neighbours
    // at 3 levels ask for 3, neighbours at 0.1 ask for 0.25.
    double replaced_threshold = 1.0;
    // At sensitivity 2 at_sensitivity lowers this from 7 to 4, and halves the two minimums below
    // to 8 and 5.
    double statistics_threshold = 7.0;
    double statistics_min_grid = 16.0;
    double statistics_min_tones = 10.0;
    double film_threshold = 2.0;
    // Counted on the scale where a picture's deviation is STANDARD_CONTRAST, 40, so 6 levels are
    // 15% of the deviation however faint the film is.
    double film_min_change = 6.0;
    // exposed_otherwise divides as integers: a picture 160 pixels wide gives a reach of 8, so 17
    // by 17 moves are tried. shifted_change also leaves out a border as wide as the reach on each
    // side, so a smaller divisor costs more time and measures less of the picture.
    int film_reach_divisor = 20;
    double compensated_threshold = 2.5;
    // Where the neighbours already change by 20 levels, the cut's own luma change must reach 25.
    double compensated_min_ratio = 1.25;
    double compensated_min_change = 10.0;
    // At 1.0 a cut is dropped when less is left of it than its neighbours change. At 0 the test is
    // off, since no change is under 0.
    double motion_veto_share = 1.0;
    int cut_motion_block = 8;
    // A picture 160 pixels wide gives 16 pixels each way, half the reach that motion_reach_divisor
    // gives the dissolve test.
    int cut_motion_reach_divisor = 10;
    // The default comes from the header of the scorer's weights, so a change there takes effect
    // here.
    double cut_scorer_threshold = cut_scorer_weights::THRESHOLD;

    // Black and fades.
    double black_level = 24.0;
    int quick_fade_frames = 3;
    // After a frame with a lit level of 100, the next one dims when its own is under 90.
    double dimming = 0.9;

    // Dissolve finder.
    int max_half_width = 32;
    double min_span_change = 12.0;
    // Across a change of 50, the middle may miss the blend by up to 14.
    double max_midpoint_miss = 0.28;
    double max_side_drift = 0.35;
    // Tighter than max_side_drift because one steady side has to do for two: 7.5 of a change of
    // 50, against 17.5.
    double max_one_side_drift = 0.15;
    double max_one_side_miss = 0.15;
    // Bounds a sum of two shares, so its range runs to 2: drifts of 0.5 and 0.3 pass, 0.5 and 0.5
    // do not.
    double max_sides_drift = 0.9;
    // An even ramp over ten steps puts 0.1 in each and passes; one over two steps puts 0.5 in each
    // and is taken for a cut.
    double max_step_share = 0.4;
    // The miss is squared, so 0.004 stands for a root mean square miss of about 0.063 of the
    // progress.
    double max_fit_error = 0.004;
    // Equals a root mean square miss of 0.01. A ramp this straight is the better guide to its own
    // bounds, so the dip of the fine detail does not replace them.
    double exact_fit_error = 0.0001;
    // Each widening doubles the window, so 3 of them reach 8 times the first width, and the 6 that
    // the range allows reach 64 times.
    int fit_widenings = 3;
    int fit_margin = 2;
    // Higher than min_span_change: a middle is looked for on a change of 12, but the two pictures
    // must then differ by 30.
    double min_dissolve_change = 30.0;
    int min_detail_half_width = 8;
    // Ends that hold 40 and 60 allow the middle 30. An even blend of two unrelated pictures would
    // hold about 25, a quarter of each end's squared detail added up.
    double max_detail_dip = 0.6;
    // A side that starts with a detail of 40 must still hold 28 at the far end.
    double min_detail_hold = 0.7;
    double max_detail_midpoint_miss = 0.5;
    double max_detail_correlation = 0.2;
    double max_detail_loss = 0.6;
    int detail_fit_margin = 6;
    // Where both ends hold a detail of 50, their square is 2500 and the mean squared miss may
    // reach 15, a typical miss of nearly 4.
    double max_detail_fit_error = 0.006;
    // Half of max_detail_fit_error, since here the fine detail decides without a fitting grid ramp
    // to confirm it.
    double max_detail_only_error = 0.003;
    int min_detail_fit_length = 16;
    // Where a blend would hold 20, more than 29 is too much. The dissolve is taken for motion when
    // max_short_detail_miss is exceeded too, not on this alone.
    double max_short_middle_detail = 1.45;
    double max_short_detail_miss = 0.01;
    // Counted in frames, so the time covered depends on the frame rate: 256 frames are 10.24
    // seconds at 25 a second. The pictures are kept, so memory grows with it.
    int dissolve_history = 256;

    // Motion test.
    int motion_block = 16;
    // made_of_moved_parts divides as integers: a width of 160 gives a reach of 32, which
    // motion_miss searches as 16 on the halved pictures before it refines by one pixel.
    int motion_reach_divisor = 5;
    // If the blend misses by 10 levels, the moved blocks must miss by less than 4. Where the blend
    // fits exactly its miss is 0, nothing is under that, and the dissolve stands.
    double max_motion_miss = 0.4;
    // sharper_than_a_blend adds 1 for rounding, so ends that hold 20 and 40 set the limit at 31
    // rather than 30.
    double max_detail_ratio = 1.0;
    // smeared compares the weaker direction with the stronger: a detail of 50 one way needs under
    // 5 the other way.
    double max_smear_ratio = 0.1;
    // In squared levels: 4.0 is a root mean square step of 2 levels, and the top of the range,
    // 65025, is 255 squared. Without this bar the faint noise of a nearly flat picture could meet
    // the ratio by chance.
    double min_smear_detail = 4.0;
};

// One row of the option table: the field, its valid range (inclusive) and a
// line on what it means.
struct OptionRange {
    // check_options puts this in its error message, so it keeps the field's own spelling.
    const char* name;
    // A pointer to member names the field without tying the row to one record. check_options uses
    // std::visit to read the double or int it points to.
    std::variant<double DetectorOptions::*, int DetectorOptions::*> field;
    // Both limits are doubles for int fields too, as check_options converts the value to double
    // before it compares.
    double min;
    double max;
    const char* meaning;
};

// Adaptive windows, flash reaches and quick fades are at most this many frames:
// they set how far the cut rule looks ahead.
inline constexpr int MAX_CUT_REACH = 8;

// Being inline and constexpr, the table is built at compile time and shared by the sources that
// include it. check_options goes through it from the top, so when several options are out of range
// the earliest row decides which one the error names.
inline constexpr OptionRange DETECTOR_OPTIONS[] = {
    {"content_threshold", &DetectorOptions::content_threshold, 0, 255,
     "mean hue, saturation and value change (0-255) from the frame before that makes a cut"},
    {"content_min_ratio", &DetectorOptions::content_min_ratio, 1, 100,
     "a content cut's luma change must also be this many times its neighbours'"},
    {"adaptive_threshold", &DetectorOptions::adaptive_threshold, 1, 100,
     "ratio of a frame's luma change to its neighbours' that makes a cut"},
    {"adaptive_window", &DetectorOptions::adaptive_window, 1, MAX_CUT_REACH,
     "neighbours on each side whose luma changes the ratio compares with"},
    {"adaptive_min_score", &DetectorOptions::adaptive_min_score, 0, 255,
     "luma change (levels) below which an adaptive cut is noise"},
    {"adaptive_floor", &DetectorOptions::adaptive_floor, 0.01, 255,
     "least neighbour luma change (levels) the ratio divides by: still frames give finite ratios"},
    {"repeat_level", &DetectorOptions::repeat_level, 0, 16,
     "luma change (levels) under which a frame repeats the one before (a cadence when it is "
     "brief)"},
    {"flash_reach", &DetectorOptions::flash_reach, 1, MAX_CUT_REACH,
     "frames that change (repeats do not count) either side of a cut searched for a pair "
     "that looks alike (a flash, not a cut)"},
    {"flash_similarity", &DetectorOptions::flash_similarity, 0, 1,
     "\"alike\": closer than this share of the candidate's own luma change"},
    {"exposure_share", &DetectorOptions::exposure_share, 0, 1,
     "a cut or a dissolve is a change of exposure (a light switched on or dimming, the "
     "camera's iris or gamma) when its change with the pictures' tones matched is under this "
     "share of its luma change"},
    {"exposure_moving_share", &DetectorOptions::exposure_moving_share, 0, 1,
     "a luma step standing out exposure_step_ratio times from its neighbours' is also a change "
     "of exposure when that change is under this share of its luma change and ..."},
    {"exposure_moving_ratio", &DetectorOptions::exposure_moving_ratio, 0, 16,
     "... at most this many times the same change between the frames either side: what a "
     "moving shot changes by itself"},
    {"exposure_step_ratio", &DetectorOptions::exposure_step_ratio, 1, 255,
     "how many times a luma step must stand out from its neighbours' luma change for the test "
     "of exposure in a moving shot, and from the nearest frames' on both sides for a change of "
     "exposure to bound a dissolve as a cut would"},
    {"max_concentration", &DetectorOptions::max_concentration, 0.25, 1,
     "share of a change in the most changed quarter of the picture above which it is a caption "
     "or a subject moving, unless it is neither (a jump cut)"},
    {"caption_stroke_ratio", &DetectorOptions::caption_stroke_ratio, 1, 100,
     "a concentrated change is a caption when the most changed quarter holds this many times "
     "more fine detail before than after, or after than before"},
    {"local_motion_share", &DetectorOptions::local_motion_share, 0, 1,
     "a concentrated change is a subject moving when moved blocks leave under this share of it; "
     "any change is, for the learned scorer"},
    {"replaced_min_change", &DetectorOptions::replaced_min_change, 0, 255,
     "least change (levels over the whole picture) of the patches whose content was replaced "
     "for a cut on them (a jump cut within one set-up)"},
    {"replaced_threshold", &DetectorOptions::replaced_threshold, 0.1, 100,
     "that change must also be this many times the neighbours' luma change of the whole "
     "picture, or of replaced_min_change when they change less"},
    {"statistics_threshold", &DetectorOptions::statistics_threshold, 1, 100,
     "ratio of a frame's colour layout or tone change to its neighbours' that makes a cut"},
    {"statistics_min_grid", &DetectorOptions::statistics_min_grid, 0, 255,
     "least colour layout change (grid, 0-255) for a cut on the layout"},
    {"statistics_min_tones", &DetectorOptions::statistics_min_tones, 0, 100,
     "least tone change (histogram, % of pixels) for a cut on the tones"},
    {"film_threshold", &DetectorOptions::film_threshold, 1, 100,
     "in a cadence, ratio of a frame's change with flicker and weave taken out (over the whole "
     "picture, or in its most changed cells) to its neighbours' that makes a cut"},
    {"film_min_change", &DetectorOptions::film_min_change, 0, 255,
     "least change (levels at a standard contrast) with flicker and weave taken out for a cut in "
     "a cadence"},
    {"film_reach_divisor", &DetectorOptions::film_reach_divisor, 4, 64,
     "weave is sought as a move of the whole picture by up to its width divided by this"},
    {"compensated_threshold", &DetectorOptions::compensated_threshold, 1, 100,
     "ratio of a frame's change left once motion is taken out to its neighbours' that makes a "
     "cut beside a shot in fast motion"},
    {"compensated_min_ratio", &DetectorOptions::compensated_min_ratio, 1, 100,
     "such a cut's luma change must also be this many times its neighbours'"},
    {"compensated_min_change", &DetectorOptions::compensated_min_change, 0, 255,
     "least luma change (levels) for a cut beside a shot in fast motion"},
    {"motion_veto_share", &DetectorOptions::motion_veto_share, 0, 100,
     "a luma cut, or one in a cadence, is motion when its motion-compensated change is under "
     "this share of the neighbours' changes"},
    {"cut_motion_block", &DetectorOptions::cut_motion_block, 4, 32,
     "side (pixels of the analysis picture) of the blocks moved to test a luma cut for motion"},
    {"cut_motion_reach_divisor", &DetectorOptions::cut_motion_reach_divisor, 2, 64,
     "for that test blocks move by up to the picture's width divided by this"},
    {"cut_scorer_threshold", &DetectorOptions::cut_scorer_threshold, 0.01, 1,
     "a frame the cut rule nearly took (not a flash, a caption or sure motion) is a cut when the "
     "learned scorer gives it at least this probability; 1 leaves the decision to the rule"},
    {"black_level", &DetectorOptions::black_level, 0, 255,
     "level under which no colour channel of a grid cell may be for a black frame"},
    {"quick_fade_frames", &DetectorOptions::quick_fade_frames, 0, MAX_CUT_REACH,
     "frames to black within which a cut or fade that only darkens still goes into black"},
    {"dimming", &DetectorOptions::dimming, 0, 1,
     "a frame dims when its lit level is under this share of the frame before's"},
    {"max_half_width", &DetectorOptions::max_half_width, 2, 32,
     "widest half-width (frames) at which the middle of a dissolve is looked for"},
    {"min_span_change", &DetectorOptions::min_span_change, 0, 255,
     "least grid change (0-255) across a dissolve's middle"},
    {"max_midpoint_miss", &DetectorOptions::max_midpoint_miss, 0, 1,
     "largest miss of the middle frame from the blend of its ends, as a share of their change"},
    {"max_side_drift", &DetectorOptions::max_side_drift, 0, 1,
     "largest drift of either side beyond the middle, as a share of the change"},
    {"max_one_side_drift", &DetectorOptions::max_one_side_drift, 0, 1,
     "largest drift of the steady side when only one side is steady"},
    {"max_one_side_miss", &DetectorOptions::max_one_side_miss, 0, 1,
     "largest midpoint miss when only one side is steady, or neither"},
    {"max_sides_drift", &DetectorOptions::max_sides_drift, 0, 2,
     "when neither side is steady, largest sum of their drifts, as a share of the change"},
    {"max_step_share", &DetectorOptions::max_step_share, 0, 1,
     "largest share of a dissolve's change one frame step may carry (more is a cut)"},
    {"max_fit_error", &DetectorOptions::max_fit_error, 0, 1,
     "largest mean squared miss of a dissolve's progress from a straight ramp"},
    {"exact_fit_error", &DetectorOptions::exact_fit_error, 0, 1,
     "largest mean squared miss of a ramp that keeps its own bounds rather than those of the "
     "fine detail's dip"},
    {"fit_widenings", &DetectorOptions::fit_widenings, 0, 6,
     "times the ramp fit's window may double when a bound lies at its edge"},
    {"fit_margin", &DetectorOptions::fit_margin, 0, 8,
     "frames from the window's edge within which a fitted bound widens the window"},
    {"min_dissolve_change", &DetectorOptions::min_dissolve_change, 0, 255,
     "least grid change (0-255) between a dissolve's outgoing and incoming pictures"},
    {"min_detail_half_width", &DetectorOptions::min_detail_half_width, 2, 32,
     "least half-width (frames) at which the middle of a dissolve is looked for in the fine "
     "detail"},
    {"max_detail_dip", &DetectorOptions::max_detail_dip, 0, 1,
     "there the middle frame holds at most this share of the mean fine detail of the frames "
     "the half-width before and after it (a blend halfway holds about half)"},
    {"min_detail_hold", &DetectorOptions::min_detail_hold, 0, 1,
     "and each side keeps at least this share of its fine detail over the half-width beyond"},
    {"max_detail_midpoint_miss", &DetectorOptions::max_detail_midpoint_miss, 0, 1,
     "and the middle frame's grid misses the blend of the two by at most this share of their "
     "change"},
    {"max_detail_correlation", &DetectorOptions::max_detail_correlation, 0, 1,
     "largest share of the fine detail that the two pictures of a dissolve are taken to have in "
     "common"},
    {"max_detail_loss", &DetectorOptions::max_detail_loss, 0, 1,
     "largest share of that measure that a dissolve's blended frames may lose beyond a blend's "
     "(encoders smooth their half-strength texture)"},
    {"detail_fit_margin", &DetectorOptions::detail_fit_margin, 1, 32,
     "frames beyond each bound that the fit of the fine detail's dip counts"},
    {"max_detail_fit_error", &DetectorOptions::max_detail_fit_error, 0, 1,
     "largest mean squared miss (a share of the ends' squared detail) at which the dip of the "
     "fine detail gives a dissolve's bounds"},
    {"max_detail_only_error", &DetectorOptions::max_detail_only_error, 0, 1,
     "the same, for a dissolve whose grid ramp does not fit or whose middle only the fine "
     "detail shows"},
    {"min_detail_fit_length", &DetectorOptions::min_detail_fit_length, 2, 4096,
     "least length (frames) of a dissolve bounded by the dip of the fine detail"},
    {"max_short_middle_detail", &DetectorOptions::max_short_middle_detail, 1, 4,
     "a dissolve shorter than min_detail_fit_length is motion when its middle frame holds over "
     "this many times the fine detail a blend of its ends holds there"},
    {"max_short_detail_miss", &DetectorOptions::max_short_detail_miss, 0, 1,
     "and its fine detail misses a blend's by more than this (as max_detail_fit_error)"},
    {"dissolve_history", &DetectorOptions::dissolve_history, 192, 4096,
     "frames of pictures kept for dissolves: bounds the longest one that is fitted"},
    {"motion_block", &DetectorOptions::motion_block, 4, 64,
     "side (pixels of the analysis picture) of the blocks the motion test moves"},
    {"motion_reach_divisor", &DetectorOptions::motion_reach_divisor, 2, 64,
     "blocks move by up to the picture's width divided by this"},
    {"max_motion_miss", &DetectorOptions::max_motion_miss, 0, 1,
     "a dissolve is motion when moved blocks miss its middle by under this share of the blend"},
    {"max_detail_ratio", &DetectorOptions::max_detail_ratio, 0.25, 4,
     "a dissolve's middle frame holds at most this share of its ends' mean fine detail (a blend "
     "holds no more than 1)"},
    {"max_smear_ratio", &DetectorOptions::max_smear_ratio, 0, 1,
     "a dissolve is a whip pan when its middle frame holds under this share of its fine detail "
     "one way (across or down) of the detail the other way: motion blur"},
    {"min_smear_detail", &DetectorOptions::min_smear_detail, 0, 65025,
     "least fine detail (mean squared step between neighbouring pixels) the other way for that"},
};

// Throws InvalidValueError naming the first option outside its range.
void check_options(const DetectorOptions& options);

}  // namespace raze::scene_detect
