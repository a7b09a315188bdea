#include "pipeline/cut_detect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "base/text.h"
#include "base/wide_math.h"
#include "errors/errors.h"
#include "pipeline/cut_detect_internal.h"
#include "scene_detect/frame_source.h"
#include "scene_detect/scene_detector.h"

namespace raze::pipeline {
namespace {

using scene_detect::FrameNumber;
using scene_detect::FrameTime;
using scene_detect::Position;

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

std::vector<base::Edit> detect_cuts(const std::string& video_path, double threshold,
                                    const CutProgressFn& on_progress)
{
    scene_detect::FrameSource video(video_path);
    scene_detect::SceneDetector run;
    run.add_content_detector(threshold);
    run.add_adaptive_detector();
    const auto rate = video.frame_rate();
    const double fps =
        rate.num > 0 ? static_cast<double>(rate.num) / static_cast<double>(rate.den) : 0.0;
    if (on_progress) {
        const auto duration = video.duration();
        const std::int64_t total = duration ? _as_frames(*duration, fps) : 0;
        run.detect(video, [&](const scene_detect::Picture&, const Position& position) {
            on_progress(_as_frames(position, fps), total);
        });
    } else {
        run.detect(video);
    }
    return edits_from_scenes(run.scene_list(), fps);
}

}  // namespace raze::pipeline
