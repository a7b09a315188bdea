#include "pipeline/cut_detect.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "errors/errors.h"
#include "scene_detect/frame_source.h"
#include "scene_detect/scene_detector.h"

namespace raze::pipeline {
namespace {

using scene_detect::FrameNumber;
using scene_detect::FrameTime;
using scene_detect::Position;

// Reads seconds from numeric text with optional surrounding white space; NaN
// when the text is not a number.
double seconds_from_text(const std::string& text)
{
    constexpr auto space = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(space);
    if (first == std::string::npos) return std::nan("");
    const auto last = text.find_last_not_of(space);
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    if (*begin == '+') ++begin;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc{} || stop != end) return std::nan("");
    return value;
}

std::int64_t frames_from_seconds(double seconds, double fps)
{
    const double product = seconds * fps;
    if (std::isnan(product)) return 0;
    // 2^63 is exact in a double; anything at or past it cannot be a frame.
    constexpr double limit = 9223372036854775808.0;
    if (std::isinf(product) || std::abs(product) >= limit) {
        throw InvalidValueError("A position of " + std::to_string(seconds) +
                                " seconds is out of range.");
    }
    // Default rounding mode: nearest, exact halves to the even neighbour.
    return static_cast<std::int64_t>(std::nearbyint(product));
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

std::vector<Edit> edits_from_scenes(const scene_detect::SceneList& scenes, double fps)
{
    std::vector<Edit> edits;
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        const std::int64_t previous_end = _as_frames(scenes[i - 1].second, fps);
        const std::int64_t start = _as_frames(scenes[i].first, fps);
        if (start > previous_end) {
            edits.push_back({previous_end, start, "dissolve", std::nullopt});
        } else {
            edits.push_back({start, start, "hard", std::nullopt});
        }
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.start_frame < b.start_frame;
    });
    return edits;
}

std::vector<Edit> detect_cuts(const std::string& video_path, double threshold,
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
