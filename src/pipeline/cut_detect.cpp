#include "pipeline/cut_detect.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

#include "base/text.h"
#include "base/wide_math.h"
#include "errors/errors.h"
#include "pipeline/cut_detect_internal.h"
#include "pipeline/pass_capture.h"
#include "scene_detect/frame_source.h"
#include "scene_detect/scene_detector.h"

namespace raze::pipeline {
namespace {

using scene_detect::FrameNumber;
using scene_detect::FrameTime;
using scene_detect::Position;
namespace wide = base::wide;
using wide::Int128;

// Seconds from numeric text; NaN when the text is not a number.
double seconds_from_text(const std::string& text)
{
    double value = 0.0;
    return base::parse_decimal(text, value) == base::NumberStatus::ok ? value : std::nan("");
}

std::int64_t frames_from_seconds(double seconds, double fps)
{
    const double product = seconds * fps;
    if (std::isnan(product)) return 0;
    if (const auto frames = base::wide::nearest_int64(product)) {
        return *frames;
    }
    throw InvalidValueError("A position of " + std::to_string(seconds) +
                            " seconds is out of range.");
}

std::int64_t checked_frames(Int128 frames)
{
    if (const auto narrowed = wide::narrow(frames)) return *narrowed;
    throw InvalidValueError("A frame position of the video is out of range.");
}

// True when `grid_rate` is within 5% of `stream_rate`: the same frames run at
// another speed (pull-down, PAL speed-up), as a corrected label means them,
// rather than a grid of its own.
bool same_frames(base::Rational stream_rate, base::Rational grid_rate)
{
    // |grid / stream - 1| <= 1/20, exactly.
    const Int128 grid = Int128{grid_rate.num} * stream_rate.den;
    const Int128 stream = Int128{stream_rate.num} * grid_rate.den;
    const Int128 apart = grid > stream ? grid - stream : stream - grid;
    return 20 * apart <= stream;
}

}  // namespace

std::int64_t _as_frames(const Position& value, double fps)
{
    return std::visit(
        [fps](const auto& v) -> std::int64_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, FrameNumber>) {
                return v.frame ? *v.frame : 0;
            } else if constexpr (std::is_same_v<T, FrameTime>) {
                return v.frame_count();
            } else if constexpr (std::is_same_v<T, double>) {
                return frames_from_seconds(v, fps);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return frames_from_seconds(seconds_from_text(v), fps);
            } else {
                return 0;
            }
        },
        value);
}

std::vector<base::Edit> edits_from_scenes(const scene_detect::SceneList& scenes, double fps)
{
    std::vector<base::Edit> edits;
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        const std::int64_t previous_end = _as_frames(scenes[i - 1].second, fps);
        const std::int64_t start = _as_frames(scenes[i].first, fps);
        if (start > previous_end) {
            edits.push_back({previous_end, start, "dissolve", std::nullopt});
        } else {
            edits.push_back({start, start, "hard", std::nullopt});
        }
    }
    std::stable_sort(edits.begin(), edits.end(), [](const base::Edit& a, const base::Edit& b) {
        return a.start_frame < b.start_frame;
    });
    return edits;
}

std::vector<std::int64_t> _grid_positions(const std::vector<std::optional<std::int64_t>>& times,
                                          base::Rational time_base, base::Rational stream_rate,
                                          base::Rational grid_rate)
{
    const auto positive = [](base::Rational r) { return r.num > 0 && r.den > 0; };
    if (times.size() < 2 || !positive(time_base) || !positive(grid_rate) ||
        std::any_of(times.begin(), times.end(), [](const auto& t) { return !t; })) {
        return {};
    }
    const std::int64_t first = *times.front();
    // The frames of `rate` from the first frame to time t, exactly.
    const auto frames_to = [&](std::int64_t t, base::Rational rate) {
        return std::pair{Int128{t - first} * time_base.num * rate.num,
                         Int128{time_base.den} * rate.den};
    };
    bool counted = positive(stream_rate) && same_frames(stream_rate, grid_rate);
    for (std::size_t k = 0; counted && k < times.size(); ++k) {
        const auto [num, den] = frames_to(*times[k], stream_rate);
        counted = wide::div_round_half_even(num, den) == static_cast<Int128>(k);
    }
    if (counted) return {};

    // A grid frame shows the picture frame on screen as it starts. Time
    // stamps rounded to their time base (a millisecond in many files) may
    // put a frame a tick after the start of the grid frame that shows it: up
    // to one tick late (at most a quarter of a grid frame) counts as on time.
    const Int128 tick = Int128{time_base.num} * grid_rate.num;
    const auto first_showing = [&](std::int64_t t) {
        const auto [num, den] = frames_to(t, grid_rate);
        return checked_frames(-wide::floor_div(std::min(4 * tick, den) - 4 * num, 4 * den));
    };
    const std::int64_t last = *times.back();
    const std::int64_t before_last = *times[times.size() - 2];
    std::vector<std::int64_t> positions;
    for (const auto& t : times) positions.push_back(first_showing(*t));
    positions.push_back(first_showing(last + (last - before_last)));
    return positions;
}

namespace {

std::atomic<std::int64_t> decoded_frames{0};

// Moves edits from decoded frames to their positions on `grid` (see
// _grid_positions); none when the grid is empty.
void place_on_grid(std::vector<base::Edit>& edits, const std::vector<std::int64_t>& grid)
{
    if (grid.empty()) return;
    // Scene bounds count decoded frames, from 0 to the number decoded.
    const auto place = [&](std::int64_t frame) {
        return grid[static_cast<std::size_t>(
            std::clamp<std::int64_t>(frame, 0, static_cast<std::int64_t>(grid.size()) - 1))];
    };
    for (auto& edit : edits) {
        edit.start_frame = place(edit.start_frame);
        edit.end_frame = place(edit.end_frame);
    }
}

// Marks the hard cuts that fall between the fields of their frame; edits
// still counted in decoded frames.
void mark_split_fields(std::vector<base::Edit>& edits, const scene_detect::DetectionRecord& pass)
{
    for (auto& edit : edits) {
        edit.split_field =
            edit.kind == "hard" && scene_detect::cut_between_fields(pass, edit.start_frame);
    }
}

// What the review keeps of a pass: the cut strength of every frame, placed
// as the edits are, and the edits at any sensitivity decided again from the
// kept scores. A cut's score is its strength; a dissolve, found by fitting
// and kept as found, has none.
DetectionTrace trace_of(const scene_detect::DetectionRecord& pass, double fps,
                        const std::vector<std::int64_t>& grid)
{
    auto record = std::make_shared<const scene_detect::DetectionRecord>(pass);
    const std::vector<float> by_frame(record->strengths.begin(), record->strengths.end());
    DetectionTrace trace;
    if (grid.empty()) {
        trace.strength = by_frame;
    } else {
        trace.strength.assign(static_cast<std::size_t>(grid.back()), 0.0f);
        for (std::size_t i = 0; i < by_frame.size() && grid[i] < grid.back(); ++i) {
            float& at = trace.strength[static_cast<std::size_t>(grid[i])];
            at = std::max(at, by_frame[i]);
        }
    }
    trace.edits_at = [record, fps, grid](double sensitivity) {
        std::vector<base::Edit> edits =
            edits_from_scenes(scene_detect::scenes_at_sensitivity(*record, sensitivity), fps);
        mark_split_fields(edits, *record);
        std::vector<ScoredEdit> scored;
        for (const base::Edit& edit : edits) {
            const auto frame = static_cast<std::size_t>(edit.start_frame);
            std::optional<double> score;
            if (edit.kind == "hard" && frame < record->strengths.size()) {
                score = record->strengths[frame];
            }
            scored.push_back({edit, score});
        }
        place_on_grid(edits, grid);
        for (std::size_t i = 0; i < edits.size(); ++i) scored[i].edit = edits[i];
        return scored;
    };
    return trace;
}

}  // namespace

std::int64_t _decoded_frames()
{
    return decoded_frames.load();
}

void _count_decoded_frames(std::int64_t frames)
{
    decoded_frames += frames;
}

CutDetection detect_cuts(const std::string& video_path, double threshold,
                         const CutProgressFn& on_progress, std::optional<base::Rational> grid_rate,
                         PassCapture* capture)
{
    scene_detect::FrameSource video(video_path);
    scene_detect::SceneDetector run;
    run.add_content_detector(threshold);
    run.add_adaptive_detector();
    const auto rate = video.frame_rate();
    const double fps =
        rate.num > 0 ? static_cast<double>(rate.num) / static_cast<double>(rate.den) : 0.0;
    const auto duration = video.duration();
    const std::int64_t total = on_progress && duration ? _as_frames(*duration, fps) : 0;
    std::vector<std::optional<std::int64_t>> times;
    run.detect(video, [&](const scene_detect::Picture& picture, const Position& position) {
        times.push_back(video.presentation_time());
        const std::int64_t frame = _as_frames(position, fps);
        if (capture) capture->thumbnails.add(frame, picture);
        if (on_progress) on_progress(frame, total);
    });
    _count_decoded_frames(run.frames_seen());

    CutDetection found{edits_from_scenes(run.scene_list(), fps),
                       run.frames_seen(),
                       run.frames_seen(),
                       false,
                       video.ended_early(),
                       {}};
    mark_split_fields(found.edits, run.record());
    found.candidates = likely_misses(run.record().near_misses, found.edits, run.frames_seen(), fps);
    const auto grid = _grid_positions(times, video.time_base(), rate, grid_rate.value_or(rate));
    place_on_grid(found.edits, grid);
    for (Candidate& candidate : found.candidates) {
        std::vector<base::Edit> one{candidate.edit};
        place_on_grid(one, grid);
        candidate.edit = one.front();
    }
    if (!grid.empty()) {
        found.frame_count = grid.back();
        found.placed_by_time = true;
    }
    if (capture) {
        capture->grid = grid;
        capture->trace = trace_of(run.record(), fps, grid);
    }
    return found;
}

}  // namespace raze::pipeline
