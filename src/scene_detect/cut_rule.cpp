#include "scene_detect/cut_rule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "scene_detect/motion.h"

namespace raze::scene_detect {
namespace {

// A frame is judged once this many frames after it are in: the farthest the
// adaptive window, the flash test and a quick fade look ahead.
constexpr std::int64_t LOOKAHEAD = MAX_CUT_REACH;
// Features are kept for the frames the flash test compares around the frame
// being judged, back to LOOKAHEAD frames before it.
constexpr std::size_t RING = 2 * LOOKAHEAD + 2;

}  // namespace

namespace {

// Whether frame `i` repeats the frame before as part of a cadence: it does
// not change, and neither does at most one frame next to it, between frames
// that do (2:2, 3:2 and 4:1 patterns). Longer runs are a still picture, whose
// calm is real. Only frames before `end` are looked at.
bool cadence_repeat(std::span<const FrameScores> scores, std::int64_t i, std::int64_t end,
                    const DetectorOptions& options)
{
    const auto still = [&](std::int64_t j) {
        return scores[static_cast<std::size_t>(j)].luma < options.repeat_level;
    };
    if (!still(i)) return false;
    std::int64_t first = i;
    std::int64_t last = i;
    while (first > 1 && still(first - 1) && last - first < 2) --first;
    while (last + 1 < end && still(last + 1) && last - first < 2) ++last;
    return last - first < 2 && first > 1 && last + 1 < end;
}

}  // namespace

double neighbour_level(std::span<const FrameScores> scores, std::int64_t frame,
                       const DetectorOptions& options, double FrameScores::*score)
{
    // Repeated frames (pulldown, a cadence of duplicated frames) change by
    // nothing and would pull the level down until the frames that do change
    // looked like cuts: the neighbours are the nearest frames on each side
    // that are not cadence repeats, within MAX_CUT_REACH.
    const std::int64_t end =
        std::min(static_cast<std::int64_t>(scores.size()), frame + MAX_CUT_REACH + 1);
    std::array<double, 2 * MAX_CUT_REACH> around{};
    std::size_t count = 0;
    for (const int direction : {-1, 1}) {
        int taken = 0;
        for (int step = 1; step <= MAX_CUT_REACH && taken < options.adaptive_window; ++step) {
            const std::int64_t i = frame + direction * step;
            if (i < 1 || i >= end) break;
            if (cadence_repeat(scores, i, end, options)) continue;
            around[count++] = scores[static_cast<std::size_t>(i)].*score;
            ++taken;
        }
    }
    // The mean of the larger half: one side may be a calmer shot.
    const std::size_t half = (count + 1) / 2;
    std::partial_sort(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(half),
                      around.begin() + static_cast<std::ptrdiff_t>(count), std::greater<>());
    double sum = 0.0;
    for (std::size_t i = 0; i < half; ++i) sum += around[i];
    const double mean = half ? sum / static_cast<double>(half) : 0.0;
    return std::max(mean, options.adaptive_floor);
}

double adaptive_ratio(std::span<const FrameScores> scores, std::int64_t frame,
                      const DetectorOptions& options, double FrameScores::*score)
{
    return scores[static_cast<std::size_t>(frame)].*score /
           neighbour_level(scores, frame, options, score);
}

namespace {

// Which rules frame `frame` passes before the vetoes: on luma (the content
// and the adaptive rule), on the picture's statistics (colour layout or tones).
struct Passes {
    bool luma = false;
    bool layout = false;
};

Passes passes(std::span<const FrameScores> scores, std::int64_t frame,
              const DetectorOptions& options, CutRules rules)
{
    if (frame == 0) return {};
    const FrameScores& s = scores[static_cast<std::size_t>(frame)];
    const double ratio = adaptive_ratio(scores, frame, options);
    const bool by_content = rules.content && s.content >= options.content_threshold &&
                            ratio >= options.content_min_ratio;
    const bool by_adaptive = rules.adaptive && ratio >= options.adaptive_threshold &&
                             s.luma >= options.adaptive_min_score;
    const auto stands_out = [&](double FrameScores::*score, double least) {
        return s.*score >= least &&
               adaptive_ratio(scores, frame, options, score) >= options.statistics_threshold;
    };
    const bool by_layout =
        rules.adaptive && (stands_out(&FrameScores::grid, options.statistics_min_grid) ||
                           stands_out(&FrameScores::histogram, options.statistics_min_tones));
    return {by_content || by_adaptive, by_layout};
}

}  // namespace

bool passes_thresholds(std::span<const FrameScores> scores, std::int64_t frame,
                       const DetectorOptions& options, CutRules rules)
{
    const Passes p = passes(scores, frame, options, rules);
    return p.luma || p.layout;
}

std::optional<Transition> cut_at(std::span<const FrameScores> scores, std::int64_t frame,
                                 const DetectorOptions& options, CutRules rules)
{
    Passes p = passes(scores, frame, options, rules);
    const FrameScores& s = scores[static_cast<std::size_t>(frame)];
    if (s.compensated < options.motion_veto_share * neighbour_level(scores, frame, options)) {
        p.luma = false;
    }
    if (!p.luma && !p.layout) return std::nullopt;
    if (s.nearest_across < options.flash_similarity * s.luma) return std::nullopt;
    if (s.concentration > options.max_concentration) return std::nullopt;
    const auto brightness = [&](std::int64_t i) { return scores[static_cast<std::size_t>(i)].lit; };
    const auto last = static_cast<std::int64_t>(scores.size()) - 1;
    const int quick = options.quick_fade_frames;
    return Transition{frame, frame,
                      reaches_black(frame - 1, -1, quick, 0, last, options, brightness),
                      reaches_black(frame, 1, quick, 0, last, options, brightness)};
}

double cut_strength(std::span<const FrameScores> scores, std::int64_t frame,
                    const DetectorOptions& options, CutRules rules)
{
    const auto passes_at = [&](double sensitivity) {
        return passes_thresholds(scores, frame, at_sensitivity(options, sensitivity), rules);
    };
    if (!passes_at(MAX_SENSITIVITY)) return 0.0;
    if (passes_at(MIN_SENSITIVITY)) return MAX_SENSITIVITY;
    // Passing is monotonic in the sensitivity: halve the interval, in ratio,
    // to a few parts in a thousand.
    double low = MIN_SENSITIVITY;   // fails here
    double high = MAX_SENSITIVITY;  // passes here
    for (int i = 0; i < 12; ++i) {
        const double middle = std::sqrt(low * high);
        (passes_at(middle) ? high : low) = middle;
    }
    return 1.0 / high;
}

std::vector<Transition> cuts_at_sensitivity(std::span<const FrameScores> scores,
                                            const DetectorOptions& options, CutRules rules,
                                            double sensitivity)
{
    const DetectorOptions eased = at_sensitivity(options, sensitivity);
    const auto frames = static_cast<std::int64_t>(scores.size());
    std::vector<Transition> cuts;
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        // The scores the pass had when it judged the frame.
        const auto known =
            scores.first(static_cast<std::size_t>(std::min(frames, frame + LOOKAHEAD + 1)));
        if (!passes_thresholds(known, frame, eased, rules)) continue;
        if (const auto cut = cut_at(known, frame, eased, rules)) cuts.push_back(*cut);
    }
    return cuts;
}

CutFinder::CutFinder(const DetectorOptions& options, CutRules rules)
    : options_(options), loosest_(at_sensitivity(options, options.review_sensitivity)),
      rules_(rules), ring_(RING)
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
        s.content = content_score(previous, current);
        s.luma = luma_score(previous, current);
        s.grid = grid_distance(previous.grid, current.grid);
        s.histogram = histogram_distance(previous, current);
    }
    return current;
}

std::pair<std::int64_t, std::int64_t> CutFinder::measure_vetoes(std::int64_t frame)
{
    const auto frames = static_cast<std::int64_t>(scores_.size());
    FrameScores& s = scores_[static_cast<std::size_t>(frame)];
    std::pair<std::int64_t, std::int64_t> nearest{frame - 1, frame};
    for (std::int64_t i = std::max<std::int64_t>(0, frame - options_.flash_reach); i < frame; ++i) {
        for (std::int64_t j = frame; j < std::min(frames, frame + options_.flash_reach); ++j) {
            if (i == frame - 1 && j == frame) continue;
            const double score = luma_score(features(i), features(j));
            if (score < s.nearest_across) {
                s.nearest_across = score;
                nearest = {i, j};
            }
        }
    }
    s.concentration = change_concentration(features(frame - 1), features(frame));
    const FrameFeatures& current = features(frame);
    const Plane picture{current.width, current.height, current.luma.data()};
    const Plane before{current.width, current.height, features(frame - 1).luma.data()};
    s.compensated =
        compensated_change(picture, before, current.width / options_.cut_motion_reach_divisor,
                           options_.cut_motion_block);
    return nearest;
}

void CutFinder::judge(bool to_end, const CutEvents& events)
{
    const auto frames = static_cast<std::int64_t>(scores_.size());
    for (; judged_ < frames && (to_end || judged_ + LOOKAHEAD < frames); ++judged_) {
        if (!passes_thresholds(scores_, judged_, loosest_, rules_)) continue;
        const auto [before, after] = measure_vetoes(judged_);
        // Measured only for finding the cuts again at a looser sensitivity.
        if (!passes_thresholds(scores_, judged_, options_, rules_)) continue;
        const FrameScores& s = scores_[static_cast<std::size_t>(judged_)];
        if (const auto cut = cut_at(scores_, judged_, options_, rules_)) {
            cuts_.push_back(*cut);
            events.cut(judged_);
        } else if (s.nearest_across < options_.flash_similarity * s.luma) {
            events.interruption(before + 1, after);
        }
    }
}

}  // namespace raze::scene_detect
