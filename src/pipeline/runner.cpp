#include "pipeline/runner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "aaf/builder.h"
#include "base/config.h"
#include "base/file_names.h"
#include "base/frame_rate.h"
#include "exports/edl.h"
#include "exports/midi_markers.h"
#include "pipeline/corrections.h"
#include "pipeline/cut_detect.h"
#include "pipeline/probe.h"
#include "pipeline/runner_internal.h"
#include "platform_utils/platform_utils.h"

namespace raze::pipeline {

namespace {

const char* const CANCELLED_MESSAGE = "Cancelled by user.";

std::vector<int> distinct_ascending(const std::vector<int>& sizes)
{
    std::set<int> distinct(sizes.begin(), sizes.end());
    return {distinct.begin(), distinct.end()};
}

void report(const ProgressFn& on_progress, const std::string& label, long long percent)
{
    if (on_progress) {
        on_progress(label, static_cast<int>(std::clamp(percent, 0LL, 100LL)));
    }
}

void check_cancel(const CancelCheck& cancel_check)
{
    if (cancel_check && cancel_check()) {
        throw CancelledError(CANCELLED_MESSAGE);
    }
}

// True when both paths name one file: the same file where both exist (links,
// "./" and other spellings included), otherwise the same path once the parts
// that exist are resolved.
bool same_file(const std::string& first, const std::string& second)
{
    namespace fs = std::filesystem;
    if (first.empty() || second.empty()) {
        return false;
    }
    const fs::path a = platform_utils::path_from_utf8(first);
    const fs::path b = platform_utils::path_from_utf8(second);
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) {
        return fs::equivalent(a, b, error);
    }
    const auto resolved = [](const fs::path& path) {
        std::error_code ignored;
        const fs::path full = fs::weakly_canonical(path, ignored);
        return ignored ? fs::absolute(path, ignored).lexically_normal()
                       : fs::absolute(full, ignored);
    };
    return resolved(a) == resolved(b);
}

// "/" separates path components everywhere, the backslash on Windows as well.
std::string_view separators(bool windows)
{
    return windows ? "/\\" : "/";
}

// The output path without its extension, then `ending`: the exports are named
// after the AAF they accompany.
std::string beside_output(const std::string& output_path, std::string_view ending)
{
    const std::size_t dot =
        base::extension_start(output_path, separators(platform_utils::is_windows()));
    return output_path.substr(0, dot) + std::string(ending);
}

// What a run writes for `edits`, and the files written, the AAF first; a
// rewrite from corrected edits writes the same.
std::vector<std::string> write_outputs(const SpotConfig& config, const base::VideoMeta& meta,
                                       const std::vector<base::Edit>& edits)
{
    std::vector<std::string> files = output_files(config);
    aaf::write_aaf(files.front(), meta, edits, distinct_ascending(config.overlap_selections),
                   std::nullopt,
                   writes_timecode_track(config, base::FrameRate::from_label(meta.fps_string)));
    auto next = files.begin() + 1;
    if (config.write_edl) {
        exports::write_edl(*next++, meta, edits);
    }
    if (config.write_markers) {
        exports::write_midi_markers(*next++, meta, edits);
    }
    return files;
}

}  // namespace

long long _detection_percent(std::int64_t current, std::int64_t total)
{
    double share =
        60.0 * static_cast<double>(current) / static_cast<double>(std::max<std::int64_t>(total, 1));
    // nearbyint rounds exact halves to the even neighbour; anything beyond
    // the 0..100 limit is clamped by the caller, so keep the cast in range.
    return 10 + static_cast<long long>(std::nearbyint(std::clamp(share, -1e6, 1e6)));
}

std::string _unsupported_rate_message(base::Rational rate)
{
    std::string fps =
        fmt::format("{:.3f}", static_cast<double>(rate.num) / static_cast<double>(rate.den));
    fps.erase(fps.find_last_not_of('0') + 1);
    if (fps.back() == '.') fps.pop_back();
    return fmt::format("Unsupported frame rate {}/{} ({} fps). Choose the picture's frame rate in "
                       "the list.",
                       rate.num, rate.den, fps);
}

std::string _group_digits(std::int64_t value)
{
    const std::string digits = std::to_string(value);
    const std::size_t sign = value < 0 ? 1 : 0;
    const std::size_t count = digits.size() - sign;
    std::string grouped = digits.substr(0, sign);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[sign + i];
    }
    return grouped;
}

SpotResults run_pipeline(const SpotConfig& config, const ProgressFn& on_progress,
                         const CancelCheck& cancel_check, PassCapture* capture)
{
    if (same_file(config.output_path, config.video_path)) {
        throw InvalidValueError("The output file would replace the video: " + config.output_path);
    }
    const std::vector<int> sizes = distinct_ascending(config.overlap_selections);
    if (sizes.empty()) {
        throw InvalidValueError("Select at least one overlap size.");
    }

    report(on_progress, "Reading video metadata\u2026", 2);
    base::VideoMeta meta = probe_video(config.video_path);
    const std::string probed_label = meta.fps_string;
    apply_corrections(config, meta);
    // Everything that can be refused without the picture is refused before
    // the long decoding pass.
    if (meta.fps_string.empty()) {
        throw InvalidValueError(_unsupported_rate_message(meta.fps_rational));
    }
    const auto rate = base::FrameRate::from_label(meta.fps_string);
    check_corrections(config, meta);
    check_cancel(cancel_check);

    report(on_progress, "Detecting cuts\u2026", 10);
    const CutProgressFn cut_progress = [&](std::int64_t current, std::int64_t total) {
        report(on_progress,
               fmt::format("Detecting cuts\u2026 {} / {} frames", _group_digits(current),
                           _group_digits(total)),
               _detection_percent(current, total));
        check_cancel(cancel_check);
    };
    CutDetection found = detect_cuts(config.video_path, base::CONTENT_DETECTOR_THRESHOLD,
                                     cut_progress, rate.rate(), capture);
    check_cancel(cancel_check);

    // The decoded picture, not its container's claim, gives the length. The
    // samples count at the probed label, as the probe counts them; at the
    // run's label only when the probe found none.
    if (found.frame_count <= 0) {
        throw InvalidValueError("The video has no picture frames: " + config.video_path);
    }
    std::string note = timecode_track_note(config, rate);
    if (found.frame_count != meta.duration_frames || probed_label.empty()) {
        if (std::abs(found.frame_count - meta.duration_frames) > 1) {
            const std::string length_note =
                fmt::format("The picture has {} frames, not the {} that its file gives; the "
                            "tracks follow the frames decoded.",
                            _group_digits(found.frame_count), _group_digits(meta.duration_frames));
            report(on_progress, length_note, 70);
            note = note.empty() ? length_note : length_note + " " + note;
        }
        meta.duration_frames = found.frame_count;
        meta.total_samples =
            base::FrameRate::from_label(probed_label.empty() ? meta.fps_string : probed_label)
                .to_samples(found.frame_count);
    }

    report(on_progress, "Writing AAF\u2026", 78);
    std::vector<std::string> files = write_outputs(config, meta, found.edits);
    std::vector<std::string> track_names = tracks_for_selections(sizes);
    report(on_progress,
           fmt::format("Done \u2014 {} edits, {} tracks", found.edits.size(), track_names.size()),
           100);

    return SpotResults{
        std::move(meta), std::move(found.edits), config.output_path,         std::move(track_names),
        std::move(note), std::move(files),       std::move(found.candidates)};
}

SpotResults write_again(const SpotConfig& config, SpotResults results,
                        std::vector<base::Edit> edits)
{
    results.files_written = write_outputs(config, results.meta, edits);
    results.edits = std::move(edits);
    results.track_names = tracks_for_selections(config.overlap_selections);
    return results;
}

std::vector<std::string> output_files(const SpotConfig& config)
{
    std::vector<std::string> files{config.output_path};
    if (config.write_edl) {
        files.push_back(beside_output(config.output_path, ".edl"));
    }
    if (config.write_markers) {
        files.push_back(beside_output(config.output_path, "_markers.mid"));
    }
    return files;
}

std::vector<std::string> tracks_for_selections(const std::vector<int>& overlap_selections)
{
    std::vector<std::string> names;
    for (int size : distinct_ascending(overlap_selections)) {
        names.push_back(aaf::track_name(size, "A"));
        names.push_back(aaf::track_name(size, "B"));
    }
    return names;
}

std::string _default_output_path(const std::string& video_path,
                                 const std::vector<int>& overlap_selections,
                                 bool windows_separators)
{
    const std::size_t dot = base::extension_start(video_path, separators(windows_separators));
    const std::string stem = video_path.substr(0, dot);

    std::vector<int> sizes = distinct_ascending(overlap_selections);
    if (sizes.empty()) {
        sizes = {2};
    }
    return fmt::format("{}_Spots_{}Frame.aaf", stem, fmt::join(sizes, "-"));
}

std::string default_output_path(const std::string& video_path,
                                const std::vector<int>& overlap_selections)
{
    return _default_output_path(video_path, overlap_selections, platform_utils::is_windows());
}

}  // namespace raze::pipeline
