#include "scene_detect/cut_rule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include <fmt/core.h>

#include "errors/errors.h"
#include "scene_detect/motion.h"

namespace raze::scene_detect {
namespace {

// A frame is judged once this many frames after it are in: the farthest the
// adaptive window, the flash test and a quick fade look ahead.
constexpr std::int64_t LOOKAHEAD = MAX_CUT_REACH;
// Features are kept for the frames the flash test compares around the frame
// being judged, back to LOOKAHEAD frames before it.
constexpr std::size_t RING = 2 * LOOKAHEAD + 2;

// Repeats come in short runs: a cadence repeats a frame up to three times
// more (a film's own 2:1 pattern carried again at 2:2), a still picture for
// longer.
constexpr std::int64_t MAX_REPEAT_RUN = 4;

// Side (pixels of the analysis picture, about 120 wide) of the cells whose
// change of level tells a film's change of shape from its grain.
constexpr int FILM_CELL = 4;

// A change of tones whose coarse layout moves by less than this share of it
// softens or sharpens the picture in place (motion blur setting in as a pan
// starts, a focus pull): cell means stay while the tones narrow or spread.
// Another picture moves its layout by a good part of its change of tones.
constexpr double SOFTENING_LAYOUT_SHARE = 0.1;

// A patch's content was replaced at a frame when it changes at least
// REPLACED_STEP times as much as in any neighbour (or as PATCH_STILL_CHANGE,
// coding noise, if more) and by at least PATCH_MIN_CHANGE levels; its mean
// level moves by at most REPLACED_MAX_ONE_WAY of that change (a caption's
// strokes only brighten or only darken the patch, by 0.99 of their change
// and more, while a face in another pose went both ways, by 0.9 and less);
// and its fine detail before and after are within REPLACED_DETAIL_RATIO of
// each other and at least PATCH_MIN_DETAIL: textured on both sides, not
// strokes drawn on a plain ground.
constexpr float REPLACED_STEP = 3.0f;
constexpr float REPLACED_MAX_ONE_WAY = 0.95f;
constexpr float PATCH_STILL_CHANGE = 1.0f;
constexpr float PATCH_MIN_CHANGE = 5.0f;
constexpr float REPLACED_DETAIL_RATIO = 2.0f;
constexpr float PATCH_MIN_DETAIL = 50.0f;

// Whether a frame with scores `s` changes from the one before: a cadence's
// repeats do not (luma under repeat_level).
bool changes(const FrameScores& s, const DetectorOptions& options)
{
    return s.luma >= options.repeat_level;
}

// The run of frames that do not change around frame `i`, when it is at most
// MAX_REPEAT_RUN long and frames that change bound it on both sides before
// `end`; otherwise nothing.
std::optional<std::pair<std::int64_t, std::int64_t>>
short_still_run(std::span<const FrameScores> scores, std::int64_t i, std::int64_t end,
                const DetectorOptions& options)
{
    const auto still = [&](std::int64_t j) {
        return !changes(scores[static_cast<std::size_t>(j)], options);
    };
    if (!still(i)) return std::nullopt;
    std::int64_t first = i;
    std::int64_t last = i;
    while (first > 1 && still(first - 1) && last - first < MAX_REPEAT_RUN) --first;
    while (last + 1 < end && still(last + 1) && last - first < MAX_REPEAT_RUN) ++last;
    if (last - first >= MAX_REPEAT_RUN || first <= 1 || last + 1 >= end) return std::nullopt;
    return std::pair{first, last};
}

// Whether frame `i` repeats the frame before as part of a cadence: it is in a
// short still run, and another one lies within MAX_CUT_REACH of it. A cadence
// is periodic (2:2, 3:2, 4:1 and their compounds); a short shot of a still
// picture between two cuts is one run alone, whose calm is real. Only frames
// before `end` are looked at.
bool cadence_repeat(std::span<const FrameScores> scores, std::int64_t i, std::int64_t end,
                    const DetectorOptions& options)
{
    const auto run = short_still_run(scores, i, end, options);
    if (!run) return false;
    const std::int64_t from = std::max<std::int64_t>(1, run->first - MAX_CUT_REACH);
    const std::int64_t to = std::min(end, run->second + MAX_CUT_REACH + 1);
    for (std::int64_t j = from; j < to; ++j) {
        if (j >= run->first && j <= run->second) continue;
        if (short_still_run(scores, j, end, options)) return true;
    }
    return false;
}

// Whether frame `frame` lies in a cadence: a cadence repeat lies within
// MAX_CUT_REACH before it and another after it.
bool in_cadence(std::span<const FrameScores> scores, std::int64_t frame,
                const DetectorOptions& options)
{
    const std::int64_t end =
        std::min(static_cast<std::int64_t>(scores.size()), frame + MAX_CUT_REACH + 1);
    const auto repeat_within = [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t i = std::max<std::int64_t>(1, first); i < last; ++i) {
            if (cadence_repeat(scores, i, end, options)) return true;
        }
        return false;
    };
    return repeat_within(frame - MAX_CUT_REACH, frame) && repeat_within(frame + 1, end);
}

// The frames a frame's scores are compared with: the nearest adaptive_window
// frames on each side that are not cadence repeats, within MAX_CUT_REACH.
// Repeated frames (pulldown, a cadence of duplicated frames) change by nothing
// and would pull the level down until the frames that do change looked like
// cuts.
struct Neighbours {
    std::array<std::int64_t, 2 * MAX_CUT_REACH> frames{};
    std::size_t count = 0;
};

Neighbours neighbours(std::span<const FrameScores> scores, std::int64_t frame,
                      const DetectorOptions& options)
{
    const std::int64_t end =
        std::min(static_cast<std::int64_t>(scores.size()), frame + MAX_CUT_REACH + 1);
    Neighbours found;
    for (const int direction : {-1, 1}) {
        int taken = 0;
        for (int step = 1; step <= MAX_CUT_REACH && taken < options.adaptive_window; ++step) {
            const std::int64_t i = frame + direction * step;
            if (i < 1 || i >= end) break;
            if (cadence_repeat(scores, i, end, options)) continue;
            found.frames[found.count++] = i;
            ++taken;
        }
    }
    return found;
}

// The mean of `score` over the larger half of the neighbours (one side may be
// a calmer shot).
double neighbour_mean(std::span<const FrameScores> scores, const Neighbours& neighbours,
                      float FrameScores::*score)
{
    std::array<double, 2 * MAX_CUT_REACH> around{};
    const std::size_t count = neighbours.count;
    for (std::size_t i = 0; i < count; ++i) {
        around[i] = scores[static_cast<std::size_t>(neighbours.frames[i])].*score;
    }
    const std::size_t half = (count + 1) / 2;
    std::partial_sort(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(half),
                      around.begin() + static_cast<std::ptrdiff_t>(count), std::greater<>());
    double sum = 0.0;
    for (std::size_t i = 0; i < half; ++i) sum += around[i];
    return half ? sum / static_cast<double>(half) : 0.0;
}

// The level of `score` among the neighbours: their mean, at least
// adaptive_floor.
double neighbour_level(std::span<const FrameScores> scores, const Neighbours& neighbours,
                       const DetectorOptions& options, float FrameScores::*score)
{
    return std::max(neighbour_mean(scores, neighbours, score), options.adaptive_floor);
}

// The nearest frames before and after `frame` that change, past at most
// MAX_REPEAT_RUN repeats of a cadence; -1 for a side without one.
std::pair<std::int64_t, std::int64_t> nearest_changes(std::span<const FrameScores> scores,
                                                      std::int64_t frame,
                                                      const DetectorOptions& options)
{
    const auto frames = static_cast<std::int64_t>(scores.size());
    const auto changes_at = [&](std::int64_t i) {
        return i >= 1 && i < frames && changes(scores[static_cast<std::size_t>(i)], options);
    };
    std::pair<std::int64_t, std::int64_t> found{-1, -1};
    for (std::int64_t step = 1; step <= MAX_REPEAT_RUN + 1; ++step) {
        if (found.first < 0 && changes_at(frame - step)) found.first = frame - step;
        if (found.second < 0 && changes_at(frame + step)) found.second = frame + step;
    }
    return found;
}

// How many times `value` holds `need`; a need of 0 is always met.
double share(double value, double need)
{
    return need > 0.0 ? value / need : std::numeric_limits<double>::infinity();
}

// Whether the adaptive rule looks at the compensated change of `frame`: its
// luma change is at least compensated_min_ratio times its neighbours' and
// large enough to pass compensated_min_change at MAX_SENSITIVITY.
bool beside_fast_motion(std::span<const FrameScores> scores, std::int64_t frame,
                        const Neighbours& around, const DetectorOptions& options)
{
    const float luma = scores[static_cast<std::size_t>(frame)].luma;
    return frame > 0 && luma >= options.compensated_min_change / MAX_SENSITIVITY &&
           luma >= options.compensated_min_ratio *
                       neighbour_level(scores, around, options, &FrameScores::luma);
}

// How strongly frame `frame` passes the rules before the vetoes (1 is just
// enough), on luma (the content and the adaptive rule), on the picture's
// statistics (colour layout, tones), in a cadence on the standardised
// pictures, and beside fast motion on the change that motion leaves. Each
// rule asks for two things, so its strength is the weaker of the two shares.
// Apart from those on the whole picture, on the replaced patches. With them,
// the neighbours' luma and shifted levels, which the motion vetoes compare
// with.
struct Strengths {
    double luma = 0.0;
    double layout = 0.0;
    double tones = 0.0;
    double film = 0.0;
    double compensated = 0.0;
    double replaced = 0.0;
    double luma_level = 0.0;
    double film_level = 0.0;

    // The strongest rule on measures of the whole picture.
    double strongest_whole() const { return std::max({luma, layout, tones, film, compensated}); }
    double strongest() const { return std::max(strongest_whole(), replaced); }
};

// `film`: the frame is in a cadence, and the shifted changes of it and of its
// neighbours are measured. `moving`: beside_fast_motion, and the compensated
// changes of it and of its neighbours are measured.
Strengths rule_strengths(std::span<const FrameScores> scores, std::int64_t frame,
                         const Neighbours& around, bool film, bool moving,
                         const DetectorOptions& options, CutRules rules)
{
    if (frame == 0) return {};
    const FrameScores& s = scores[static_cast<std::size_t>(frame)];
    // How far the frame's score stands above its neighbours' level.
    const auto ratio_of = [&](float FrameScores::*score) {
        return s.*score / neighbour_level(scores, around, options, score);
    };
    const double luma_level = neighbour_level(scores, around, options, &FrameScores::luma);
    const double ratio = s.luma / luma_level;
    const double by_content = rules.content ? std::min(share(s.content, options.content_threshold),
                                                       share(ratio, options.content_min_ratio))
                                            : 0.0;
    const double by_adaptive = rules.adaptive ? std::min(share(ratio, options.adaptive_threshold),
                                                         share(s.luma, options.adaptive_min_score))
                                              : 0.0;
    const auto stands_out = [&](float FrameScores::*score, double least, double threshold) {
        return std::min(share(s.*score, least), share(ratio_of(score), threshold));
    };
    if (!rules.adaptive)
        return {.luma = std::max(by_content, by_adaptive), .luma_level = luma_level};
    const double by_film =
        film ? std::max(
                   stands_out(&FrameScores::shifted, options.film_min_change,
                              options.film_threshold),
                   std::min(share(s.shifted, options.film_min_change),
                            share(ratio_of(&FrameScores::shifted_cells), options.film_threshold)))
             : 0.0;
    // The luma change's share of compensated_min_change is the second demand;
    // the gate (beside_fast_motion) asks the ratio, whatever the sensitivity.
    const double by_compensated =
        moving ? std::min(share(ratio_of(&FrameScores::compensated), options.compensated_threshold),
                          share(s.luma, options.compensated_min_change))
               : 0.0;
    // Replaced patches already stand out from their own neighbours, so the
    // whole picture's calm is floored at replaced_min_change, not at
    // adaptive_floor: a talking head in a corner box of a still screen
    // replaces less than adaptive_floor's worth of the picture.
    const double replaced_level =
        std::max(neighbour_mean(scores, around, &FrameScores::luma), options.replaced_min_change);
    const double by_replaced =
        std::min(share(s.replaced, options.replaced_min_change),
                 share(s.replaced / replaced_level, options.replaced_threshold));
    return {.luma = std::max(by_content, by_adaptive),
            .layout = stands_out(&FrameScores::grid, options.statistics_min_grid,
                                 options.statistics_threshold),
            .tones = stands_out(&FrameScores::histogram, options.statistics_min_tones,
                                options.statistics_threshold),
            .film = by_film,
            .compensated = by_compensated,
            .replaced = by_replaced,
            .luma_level = luma_level,
            .film_level =
                film ? neighbour_level(scores, around, options, &FrameScores::shifted) : 0.0};
}

// Whether the frames either side of frame scores `s` look alike: a flash
// between them, not a cut.
bool across_a_flash(const FrameScores& s, const DetectorOptions& options)
{
    return s.nearest_across < options.flash_similarity * s.luma;
}

// Whether the change of frame scores `s`, with rule strengths `p`, all but
// goes once the pictures' tones are matched: the same picture in another
// exposure. A cut, even between two shots of one set-up, changes the
// picture's shape: cuts kept 0.22 of their luma change and more (film jump
// cuts through flicker, a whip pan's blur and a letterbox's bars, which
// stay, the lowest), steps of gain, gamma and light 0.17 and less. In a
// moving shot the motion stays too (0.32 to 0.41 of a gamma step over a slow
// pan of fine detail or over footage); there a luma step that stands out
// exposure_step_ratio times from the neighbours' change (steps 2.1 to 5.6
// times) is a change of exposure when it leaves at most exposure_moving_ratio
// times what the shot changes by itself (steps 1.2 times). Cuts leave 1.7
// times and more, but for a film jump cut through flicker (1.1 times) that
// stands out only 1.5 times; and a cut between two textures that change whole
// every frame leaves as much as they do, but hardly stands out in luma.
bool exposure_only(const FrameScores& s, const Strengths& p, const DetectorOptions& options)
{
    return s.exposure_left < options.exposure_share * s.luma ||
           (s.luma >= options.exposure_step_ratio * p.luma_level &&
            s.exposure_left < options.exposure_moving_share * s.luma &&
            s.exposure_left < options.exposure_moving_ratio * s.exposure_left_around);
}

// Whether the change of exposure at `frame` is a step: its luma change stands
// out exposure_step_ratio times from the nearest frames that change on both
// sides. A fade to or from black also passes for a change of exposure, frame
// by frame, but changes as much in the frames beside.
bool exposure_step(std::span<const FrameScores> scores, std::int64_t frame,
                   const DetectorOptions& options)
{
    const auto [before, after] = nearest_changes(scores, frame, options);
    const auto luma = [&](std::int64_t i) {
        return i < 0 ? 0.0f : scores[static_cast<std::size_t>(i)].luma;
    };
    return scores[static_cast<std::size_t>(frame)].luma >=
           options.exposure_step_ratio * std::max(luma(before), luma(after));
}

// Whether blocks of the frame before, moved, leave under local_motion_share
// of the change of frame scores `s`: the picture moved, whatever else changed.
bool moved_blocks_explain(const FrameScores& s, const DetectorOptions& options)
{
    return s.compensated < options.local_motion_share * s.luma;
}

// What a change in a quarter of the picture is when it is no cut: a caption
// when it adds or takes away strokes there, a subject moving when moved
// blocks explain it; nothing for a change elsewhere or for what is left (the
// subject elsewhere and in another pose), a jump cut.
std::optional<NearMissKind> local_change(const FrameScores& s, const DetectorOptions& options)
{
    if (s.concentration <= options.max_concentration) return std::nullopt;
    if (s.strokes > options.caption_stroke_ratio) return NearMissKind::caption;
    if (moved_blocks_explain(s, options)) return NearMissKind::motion;
    return std::nullopt;
}

// The strength `p` of a frame whose scores are `s` once the vetoes have had
// their say (see CutFinder::strengths).
double after_vetoes(Strengths p, const FrameScores& s, const DetectorOptions& options)
{
    if (s.compensated < options.motion_veto_share * p.luma_level) p.luma = 0.0;
    if (s.film_compensated < options.motion_veto_share * p.film_level) p.film = 0.0;
    if (s.tones_across < options.flash_similarity * s.histogram) p.tones = p.compensated = 0.0;
    if (s.grid < SOFTENING_LAYOUT_SHARE * s.histogram) p.tones = 0.0;
    if (across_a_flash(s, options) || exposure_only(s, p, options)) return 0.0;
    if (moved_blocks_explain(s, options)) p.replaced = 0.0;
    // Replaced patches are no strokes: a caption beside them leaves them be.
    if (local_change(s, options)) return p.replaced;
    return p.strongest();
}

// Why frame scores `s` with rule strengths `p` came close to a cut, and how
// strongly, when the cut rule did not call one at sensitivity 1 (`strength`,
// after the vetoes): the first veto that took strength away, with the
// strength before it (a rule met at a higher sensitivity and vetoed there
// counts as strongly as the rule was met), otherwise a rule met only at a
// higher sensitivity.
std::optional<NearMiss> near_miss(std::int64_t frame, const Strengths& p, double strength,
                                  const FrameScores& s, const DetectorOptions& options)
{
    if (strength >= 1.0) return std::nullopt;
    const double before = p.strongest();
    if (strength >= before) {
        if (strength <= 0.0) return std::nullopt;
        return NearMiss{frame, frame, strength, NearMissKind::weaker};
    }
    NearMissKind why = NearMissKind::tones;
    if (across_a_flash(s, options)) {
        why = NearMissKind::flash;
    } else if (exposure_only(s, p, options)) {
        why = NearMissKind::exposure;
    } else if (const auto local = local_change(s, options)) {
        why = *local;
    } else if (s.compensated < options.motion_veto_share * p.luma_level ||
               s.film_compensated < options.motion_veto_share * p.film_level) {
        why = NearMissKind::motion;
    }
    return NearMiss{frame, frame, before, why};
}

// Whether vetoes that the scorer may not overrule hold for frame scores `s`
// with rule strengths `p`: a flash, a change of exposure, moved blocks that
// explain the change (motion, a camera jolt, whatever else changed), or a
// caption.
bool surely_no_cut(const FrameScores& s, const Strengths& p, const DetectorOptions& options)
{
    return across_a_flash(s, options) || exposure_only(s, p, options) ||
           moved_blocks_explain(s, options) || local_change(s, options) == NearMissKind::caption;
}

// log(x) within log(1e-3) to log(1e3): ratios of measures that can be 0 or
// unmeasured (infinite) stay finite for the scorer.
float log_of(double x)
{
    return static_cast<float>(std::log(std::isnan(x) ? 1.0 : std::clamp(x, 1e-3, 1e3)));
}

// What the scorer is told of frame `frame` (see CutFeature), with `p` its
// rule strengths and `film` whether it lies in a cadence.
CutFeatures cut_features(std::span<const FrameScores> scores, std::int64_t frame,
                         const Neighbours& around, const Strengths& p, bool film,
                         const DetectorOptions& options)
{
    const FrameScores& s = scores[static_cast<std::size_t>(frame)];
    const auto level = [&](float FrameScores::*score) {
        return neighbour_level(scores, around, options, score);
    };
    CutFeatures f{};
    const auto set = [&](CutFeature which, float value) {
        f[static_cast<std::size_t>(which)] = value;
    };
    set(CutFeature::strength, log_of(p.strongest_whole()));
    set(CutFeature::luma_ratio, log_of(s.luma / p.luma_level));
    set(CutFeature::luma, log_of(s.luma));
    set(CutFeature::content, log_of(s.content));
    set(CutFeature::layout_ratio, log_of(s.grid / level(&FrameScores::grid)));
    set(CutFeature::tones_ratio, log_of(s.histogram / level(&FrameScores::histogram)));
    set(CutFeature::concentration, s.concentration);
    set(CutFeature::strokes, log_of(s.strokes));
    set(CutFeature::moved_share, log_of(s.compensated / s.luma));
    set(CutFeature::motion_ratio, log_of(s.compensated / p.luma_level));
    if (film) {
        set(CutFeature::cadence, 1.0f);
        set(CutFeature::film_ratio, log_of(s.shifted / p.film_level));
        set(CutFeature::cells_ratio, log_of(s.shifted_cells / level(&FrameScores::shifted_cells)));
        set(CutFeature::film_motion, log_of(s.film_compensated / p.film_level));
    }
    set(CutFeature::flash, log_of(s.nearest_across / s.luma));
    set(CutFeature::tones_back, log_of(s.tones_across / s.histogram));
    return f;
}

}  // namespace

Transition cut_at(std::span<const FrameScores> scores, std::int64_t frame,
                  const DetectorOptions& options)
{
    const auto brightness = [&](std::int64_t i) { return scores[static_cast<std::size_t>(i)].lit; };
    const auto last = static_cast<std::int64_t>(scores.size()) - 1;
    const int quick = options.quick_fade_frames;
    return Transition{frame, frame,
                      reaches_black(frame - 1, -1, quick, 0, last, options, brightness),
                      reaches_black(frame, 1, quick, 0, last, options, brightness)};
}

std::vector<Transition> cuts_at_sensitivity(std::span<const FrameScores> scores,
                                            std::span<const double> strengths,
                                            const DetectorOptions& options, double sensitivity)
{
    if (!(sensitivity >= MIN_SENSITIVITY && sensitivity <= MAX_SENSITIVITY)) {
        throw InvalidValueError(fmt::format("A sensitivity of {} is outside {} to {}.", sensitivity,
                                            MIN_SENSITIVITY, MAX_SENSITIVITY));
    }
    std::vector<Transition> cuts;
    for (std::size_t frame = 0; frame < strengths.size(); ++frame) {
        if (strengths[frame] >= 1.0 / sensitivity) {
            cuts.push_back(cut_at(scores, static_cast<std::int64_t>(frame), options));
        }
    }
    return cuts;
}

CutFinder::CutFinder(const DetectorOptions& options, CutRules rules)
    : options_(options), rules_(rules), ring_(RING), patch_ring_(RING)
{
}

const FrameFeatures& CutFinder::features(std::int64_t frame) const
{
    return ring_[static_cast<std::size_t>(frame) % RING];
}

const FrameFeatures& CutFinder::add(const Picture& picture)
{
    const auto frame = static_cast<std::int64_t>(scores_.size());
    FrameFeatures& current = ring_[static_cast<std::size_t>(frame) % RING];
    extract_features(picture, current);
    FrameScores& s = scores_.emplace_back();
    s.lit = current.lit;
    if (frame > 0) {
        const FrameFeatures& previous = features(frame - 1);
        s.content = static_cast<float>(content_score(previous, current));
        s.luma = static_cast<float>(luma_score(previous, current));
        s.grid = static_cast<float>(grid_distance(previous.grid, current.grid));
        s.histogram = static_cast<float>(histogram_distance(previous, current));
    }
    patch_ring_[static_cast<std::size_t>(frame) % RING] =
        frame > 0 ? patch_changes(features(frame - 1), current) : PatchChanges{};
    return current;
}

std::pair<std::int64_t, std::int64_t> CutFinder::measure_vetoes(std::int64_t frame, bool film)
{
    const auto frames = static_cast<std::int64_t>(scores_.size());
    FrameScores& s = scores_[static_cast<std::size_t>(frame)];
    std::pair<std::int64_t, std::int64_t> nearest{frame - 1, frame};
    // How many frames that change lie in [first, last): the luma test's reach
    // counts those, so that a flash in film carried in a cadence, its frames
    // repeated, reaches as far in the film's own frames as elsewhere.
    const auto changing = [&](std::int64_t first, std::int64_t last) {
        std::int64_t count = 0;
        for (std::int64_t k = first; k < last; ++k) {
            count += changes(scores_[static_cast<std::size_t>(k)], options_);
        }
        return count;
    };
    // Pairs across the frame: tones within MAX_CUT_REACH, luma within
    // flash_reach frames that change (never farther than MAX_CUT_REACH).
    for (std::int64_t i = std::max<std::int64_t>(0, frame - MAX_CUT_REACH); i < frame; ++i) {
        const bool before_in_reach = changing(i + 1, frame + 1) <= options_.flash_reach;
        for (std::int64_t j = frame; j < std::min(frames, frame + MAX_CUT_REACH); ++j) {
            if (i == frame - 1 && j == frame) continue;
            s.tones_across = std::min(
                s.tones_across, static_cast<float>(histogram_distance(features(i), features(j))));
            if (!before_in_reach || changing(frame + 1, j + 1) >= options_.flash_reach) continue;
            const auto score = static_cast<float>(luma_score(features(i), features(j)));
            if (score < s.nearest_across) {
                s.nearest_across = score;
                nearest = {i, j};
            }
        }
    }
    s.concentration =
        static_cast<float>(change_concentration(features(frame - 1), features(frame)));
    s.strokes = static_cast<float>(stroke_ratio(features(frame - 1), features(frame)));
    measure_compensated(frame);
    const FrameFeatures& current = features(frame);
    const auto left_between = [&](std::int64_t a, std::int64_t b) {
        return static_cast<float>(
            exposure_left({current.width, current.height, features(b).luma.data()},
                          {current.width, current.height, features(a).luma.data()},
                          current.width / options_.film_reach_divisor));
    };
    s.exposure_left = left_between(frame - 1, frame);
    // What the shot changes by itself matters only between the two shares. It
    // is measured at the nearest frames that change: a cadence's repeats
    // change nothing.
    const auto [last_before, first_after] = nearest_changes(scores_, frame, options_);
    if (s.exposure_left >= options_.exposure_share * s.luma &&
        s.exposure_left < options_.exposure_moving_share * s.luma && last_before >= 0 &&
        first_after >= 0) {
        s.exposure_left_around = std::min(left_between(last_before - 1, last_before),
                                          left_between(first_after - 1, first_after));
    }
    if (film) {
        const auto picture = standardised({current.width, current.height, current.luma.data()});
        const auto before =
            standardised({current.width, current.height, features(frame - 1).luma.data()});
        s.film_compensated = static_cast<float>(compensated_change(
            {current.width, current.height, picture.data()},
            {current.width, current.height, before.data()},
            current.width / options_.cut_motion_reach_divisor, options_.cut_motion_block));
    }
    return nearest;
}

void CutFinder::measure_replaced(std::int64_t frame, std::span<const std::int64_t> around)
{
    const auto at = [&](std::int64_t i) -> const PatchValues& {
        return patch_ring_[static_cast<std::size_t>(i) % RING].absolute;
    };
    const PatchValues& change = at(frame);
    const PatchValues& level = patch_ring_[static_cast<std::size_t>(frame) % RING].level;
    PatchValues stepped{};
    bool any = false;
    for (std::size_t p = 0; p < change.size(); ++p) {
        float usual = PATCH_STILL_CHANGE;
        for (const std::int64_t i : around) usual = std::max(usual, at(i)[p]);
        if (change[p] >= PATCH_MIN_CHANGE && change[p] >= REPLACED_STEP * usual &&
            std::abs(level[p]) <= REPLACED_MAX_ONE_WAY * change[p]) {
            stepped[p] = change[p];
            any = true;
        }
    }
    if (!any) return;
    const PatchValues before = patch_detail(features(frame - 1));
    const PatchValues after = patch_detail(features(frame));
    double sum = 0.0;
    for (std::size_t p = 0; p < change.size(); ++p) {
        const float least = std::min(before[p], after[p]);
        if (stepped[p] > 0.0f && least >= PATCH_MIN_DETAIL &&
            std::max(before[p], after[p]) <= REPLACED_DETAIL_RATIO * least) {
            sum += stepped[p];
        }
    }
    scores_[static_cast<std::size_t>(frame)].replaced =
        static_cast<float>(sum / static_cast<double>(change.size()));
}

void CutFinder::measure_shifted(std::int64_t frame)
{
    FrameScores& s = scores_[static_cast<std::size_t>(frame)];
    if (frame == 0 || !std::isnan(s.shifted)) return;
    const FrameFeatures& current = features(frame);
    const auto picture = standardised({current.width, current.height, current.luma.data()});
    const auto before =
        standardised({current.width, current.height, features(frame - 1).luma.data()});
    const Plane now{current.width, current.height, picture.data()};
    const Plane then{current.width, current.height, before.data()};
    const int reach = current.width / options_.film_reach_divisor;
    const ShiftedChange change = shifted_change(now, then, reach, FILM_CELL);
    s.shifted = static_cast<float>(change.whole);
    s.shifted_cells = static_cast<float>(change.cells);
}

void CutFinder::measure_compensated(std::int64_t frame)
{
    FrameScores& s = scores_[static_cast<std::size_t>(frame)];
    if (frame == 0 || !std::isinf(s.compensated)) return;
    const FrameFeatures& current = features(frame);
    s.compensated = static_cast<float>(compensated_change(
        {current.width, current.height, current.luma.data()},
        {current.width, current.height, features(frame - 1).luma.data()},
        current.width / options_.cut_motion_reach_divisor, options_.cut_motion_block));
}

void CutFinder::judge(bool to_end, const CutEvents& events)
{
    const auto frames = static_cast<std::int64_t>(scores_.size());
    for (; judged_ < frames && (to_end || judged_ + LOOKAHEAD < frames); ++judged_) {
        const Neighbours around = neighbours(scores_, judged_, options_);
        // What a rule compares with its neighbours is measured for them too.
        const auto measure_with_neighbours = [&](void (CutFinder::*measure)(std::int64_t)) {
            (this->*measure)(judged_);
            for (std::size_t i = 0; i < around.count; ++i) (this->*measure)(around.frames[i]);
        };
        if (rules_.adaptive && judged_ > 0) {
            measure_replaced(judged_, {around.frames.data(), around.count});
        }
        const bool film = rules_.adaptive && in_cadence(scores_, judged_, options_);
        if (film) measure_with_neighbours(&CutFinder::measure_shifted);
        const bool moving =
            rules_.adaptive && beside_fast_motion(scores_, judged_, around, options_);
        if (moving) measure_with_neighbours(&CutFinder::measure_compensated);
        const Strengths p =
            rule_strengths(scores_, judged_, around, film, moving, options_, rules_);
        // Vetoes are measured wherever a higher sensitivity might call a cut.
        const bool candidate = p.strongest() >= 1.0 / MAX_SENSITIVITY;
        const auto [before, after] =
            candidate ? measure_vetoes(judged_, film) : std::pair<std::int64_t, std::int64_t>{};
        const FrameScores& s = scores_[static_cast<std::size_t>(judged_)];
        const double by_rules = after_vetoes(p, s, options_);
        double strength = by_rules;
        // The scorer knows the frames that the rules on the whole picture nearly take.
        if (p.strongest_whole() >= 1.0 / MAX_SENSITIVITY && by_rules < 1.0 &&
            !surely_no_cut(s, p, options_)) {
            const CutFeatures features = cut_features(scores_, judged_, around, p, film, options_);
            const double probability = scorer_.probability(features);
            scored_.push_back({judged_, features, probability});
            if (options_.cut_scorer_threshold < 1.0) {
                strength = std::max(strength, probability / options_.cut_scorer_threshold);
            }
        }
        strengths_.push_back(strength);
        if (!candidate) continue;
        if (strength < 1.0) {
            if (const auto missed = near_miss(judged_, p, by_rules, s, options_)) {
                near_misses_.push_back(*missed);
            }
        }
        if (strength >= 1.0) {
            cuts_.push_back(cut_at(scores_, judged_, options_));
            events.cut(judged_);
        } else if (across_a_flash(s, options_)) {
            events.interruption(before + 1, after);
        } else if (p.strongest() >= 1.0 && exposure_only(s, p, options_) &&
                   exposure_step(scores_, judged_, options_)) {
            // The quick way into or out of a dip to black reads as one too.
            const Transition step = cut_at(scores_, judged_, options_);
            if (!step.from_black && !step.to_black) events.exposure_step(judged_);
        }
    }
}

}  // namespace raze::scene_detect
