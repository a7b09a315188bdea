/*
 * Turns a video path and a set of overlap sizes into an AAF, plus an EDL and MIDI markers when
 * asked for. A run probes the video, applies the corrections, refuses what it can, then decodes to
 * find the cuts, settles the picture's length and writes the outputs as one set. One metadata
 * value travels through these steps and is changed in place, so their order matters. A later
 * rewrite reuses the settled metadata and the same writing step with other edits. Progress and
 * cancellation go through optional callbacks, and a cancel travels as an exception.
 */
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
#include "platform_utils/temp_file.h"

namespace raze::pipeline {

namespace {

const char* const CANCELLED_MESSAGE = "Cancelled by user.";

// Frames per second of the fastest label of the rate tables.
constexpr std::int64_t HIGHEST_LABEL_RATE = 60;

// The set both sorts and drops repeats, so {3, 1, 3} gives {1, 3}. Track names, the AAF's overlaps
// and the default file name all use this form, so the order in which sizes were selected never
// shows.
std::vector<int> distinct_ascending(const std::vector<int>& sizes)
{
    std::set<int> distinct(sizes.begin(), sizes.end());
    return {distinct.begin(), distinct.end()};
}

}  // namespace

void _report(const ProgressFn& on_progress, const std::string& label, long long percent)
{
    if (on_progress) {
        // Clamped while still a long long, so the narrowing to int cannot overflow.
        on_progress(label, static_cast<int>(std::clamp(percent, 0LL, 100LL)));
    }
}

void _check_cancel(const CancelCheck& cancel_check)
{
    if (cancel_check && cancel_check()) {
        throw CancelledError(CANCELLED_MESSAGE);
    }
}

// Works in two ways, because an output usually does not exist yet: the file system compares two
// existing files, while otherwise the resolved spellings are compared.
bool _same_file(const std::string& first, const std::string& second)
{
    namespace fs = std::filesystem;
    // An empty path names no file, so two empty paths do not count as the same one.
    if (first.empty() || second.empty()) {
        return false;
    }
    const fs::path a = platform_utils::path_from_utf8(first);
    const fs::path b = platform_utils::path_from_utf8(second);
    std::error_code error;
    // The overloads that take an error code do not throw. A path that cannot be examined counts as
    // missing and falls through to the comparison by spelling; an error in the comparison itself
    // gives false.
    if (fs::exists(a, error) && fs::exists(b, error)) {
        return fs::equivalent(a, b, error);
    }
    // Resolves links in the part of the path that exists and tidies the rest. If that fails, the
    // absolute path is tidied by its text alone, so there is still something to compare.
    const auto resolved = [](const fs::path& path) {
        std::error_code ignored;
        const fs::path full = fs::weakly_canonical(path, ignored);
        return ignored ? fs::absolute(path, ignored).lexically_normal()
                       : fs::absolute(full, ignored);
    };
    return resolved(a) == resolved(b);
}

namespace {

// "/" separates path components everywhere, the backslash on Windows as well.
std::string_view separators(bool windows)
{
    return windows ? "/\\" : "/";
}

// The output path without its extension, then `ending`: the exports are named
// after the AAF they accompany.
std::string beside_output(const std::string& output_path, std::string_view ending)
{
    // With "out/reel.aaf" the stem is "out/reel", which gives "out/reel.edl" and
    // "out/reel_markers.mid".
    const std::size_t dot =
        base::extension_start(output_path, separators(platform_utils::is_windows()));
    return output_path.substr(0, dot) + std::string(ending);
}

// What a run writes for `edits`, and the files written, the AAF first; a
// rewrite from corrected edits writes the same. The files come as a set: when
// one cannot be written, none of the new ones appears and earlier files of
// the same names stay as they were.
std::vector<platform_utils::WrittenFile> write_outputs(const SpotConfig& config,
                                                       const base::VideoMeta& meta,
                                                       const std::vector<base::Edit>& edits)
{
    // The paths come from output_files, so the names announced for a run and the names written
    // cannot drift apart.
    const std::vector<std::string> files = output_files(config);
    platform_utils::OutputSet outputs;
    outputs.write(files.front(), [&](const std::filesystem::path& temporary) {
        // Each writer gets a temporary path, not the final one. An exception from any of them
        // leaves this function before the commit below.
        aaf::write_aaf(platform_utils::path_to_utf8(temporary), meta, edits,
                       distinct_ascending(config.overlap_selections), std::nullopt,
                       writes_timecode_track(config, base::FrameRate::from_label(meta.fps_string)));
    });
    // Walks the paths after the AAF. The two conditions below must test the same flags in the same
    // order as output_files, or a writer would get another export's path or run past the end.
    auto next = files.begin() + 1;
    if (config.write_edl) {
        outputs.write(*next++, [&](const std::filesystem::path& temporary) {
            exports::write_edl(platform_utils::path_to_utf8(temporary), meta, edits);
        });
    }
    if (config.write_markers) {
        outputs.write(*next++, [&](const std::filesystem::path& temporary) {
            exports::write_midi_markers(platform_utils::path_to_utf8(temporary), meta, edits);
        });
    }
    return outputs.commit();
}

void record_written(SpotResults& results, const std::vector<platform_utils::WrittenFile>& files)
{
    // Cleared first because a rewrite passes in results that still list the files of the earlier
    // write.
    results.files_written.clear();
    results.files_replaced.clear();
    for (const auto& file : files) {
        results.files_written.push_back(file.path);
        if (file.replaced) results.files_replaced.push_back(file.path);
    }
}

// The decoded picture, not its container's claim, gives the length. The
// samples count at the probed label, as the probe counts them; at the run's
// label only when the probe found none. Returns the note for the user when
// the length is not what the file gives.
std::string count_frames(base::VideoMeta& meta, const CutDetection& found,
                         const std::string& probed_label)
{
    // An equal count is enough only when the probe had a label. Without one the samples are still
    // recomputed below, at the run's label.
    if (found.frame_count == meta.duration_frames && !probed_label.empty()) return {};
    std::string note;
    // One extra frame is taken over silently: 101 decoded against 100 given makes no note, 102
    // does. A shorter picture makes none here either, since ends_early handles that case.
    if (found.frame_count - meta.duration_frames > 1) {
        note = fmt::format("The picture has {} frames, not the {} that its file gives; the tracks "
                           "follow the frames decoded.",
                           _group_digits(found.frame_count), _group_digits(meta.duration_frames));
    }
    meta.duration_frames = found.frame_count;
    meta.total_samples =
        base::FrameRate::from_label(probed_label.empty() ? meta.fps_string : probed_label)
            .to_samples(found.frame_count);
    return note;
}

// A picture that ends before its file says (the file cut short while it was
// written or copied, or damaged) is spotted as far as it decodes, with this
// warning. Empty when it does not.
std::string ends_early(const base::VideoMeta& probed, const CutDetection& found)
{
    const std::int64_t decoded = found.frames_decoded;
    const std::int64_t given = probed.duration_frames;
    // Placed by time, frames do not come at the rate that the file's count
    // assumes: only a read that broke off tells.
    if (!found.ended_early && (found.placed_by_time || decoded >= given - 1)) return {};
    // A broken-off read can still reach the given count, and then "only X of Y" would make no
    // sense, so the count stands alone.
    const std::string read =
        decoded < given ? fmt::format("only {} of the {} frames that its file gives could be read",
                                      _group_digits(decoded), _group_digits(given))
                        : _group_digits(decoded) + " frames could be read";
    return "The picture ends early: " + read +
           "; the file may be incomplete or damaged. The tracks follow the frames decoded.";
}

// Frames placed by their time lie on the run's grid: the length is counted
// there too. Returns the note that says so.
std::string place_by_time(base::VideoMeta& meta, const CutDetection& found,
                          const base::FrameRate& rate)
{
    meta.duration_frames = found.frame_count;
    meta.total_samples = rate.to_samples(found.frame_count);
    const std::string placed =
        fmt::format("its {} frames are placed by their time on the frames of {} fps.",
                    _group_digits(found.frames_decoded), _fps_text(rate.rate()));
    // The most specific explanation wins: a variable rate, then a steady rate other than the
    // run's, then merely uneven frames.
    if (const auto& variable = meta.variable_rate) {
        return fmt::format("The picture has a variable frame rate ({} fps on average, from {} to "
                           "{} fps): {}",
                           _fps_text(variable->average), _fps_text(variable->slowest),
                           _fps_text(variable->fastest), placed);
    }
    const base::Rational probed = meta.fps_rational;
    const base::Rational grid = rate.rate();
    // Cross-multiplying compares the fractions exactly, without rounding: 24000/1001 against 24/1
    // compares 24000 with 24024, so they differ. A zero denominator skips the comparison.
    if (probed.den > 0 && probed.num * grid.den != grid.num * probed.den) {
        return fmt::format("The picture runs at {} fps: {}", _fps_text(probed), placed);
    }
    return "The picture's frames do not come at one steady rate: " + placed;
}

}  // namespace

// Maps the decoding pass onto 10 to 70 percent, between the fixed reports before and after it:
// frame 50 of 100 gives 10 + 30 = 40. A total of zero or less counts as 1, which avoids dividing
// by zero.
long long _detection_percent(std::int64_t current, std::int64_t total)
{
    double share =
        60.0 * static_cast<double>(current) / static_cast<double>(std::max<std::int64_t>(total, 1));
    // nearbyint rounds exact halves to the even neighbour; anything beyond
    // the 0..100 limit is clamped by the caller, so keep the cast in range.
    return 10 + static_cast<long long>(std::nearbyint(std::clamp(share, -1e6, 1e6)));
}

std::string _fps_text(base::Rational rate)
{
    std::string fps =
        fmt::format("{:.3f}", static_cast<double>(rate.num) / static_cast<double>(rate.den));
    // Three decimals are always printed, so the stripping stops at the point at the latest:
    // "29.970" becomes "29.97", and "120.000" becomes "120." without losing the zero of 120. The
    // bare point goes next.
    fps.erase(fps.find_last_not_of('0') + 1);
    if (fps.back() == '.') fps.pop_back();
    return fps;
}

std::string _unsupported_rate_message(const base::VideoMeta& meta)
{
    const base::Rational rate = meta.fps_rational;
    const std::string choose = "Choose the frame rate of your session (in the list, or with "
                               "--fps): the frames are placed by their time on it.";
    if (const auto& variable = meta.variable_rate) {
        return fmt::format("The picture has a variable frame rate: {} fps on average, from {} to "
                           "{} fps. {}",
                           _fps_text(variable->average), _fps_text(variable->slowest),
                           _fps_text(variable->fastest), choose);
    }
    // Compared without division: 120/1 is above the limit, while 60000/1001 is not, since 60000 is
    // less than 60060.
    if (rate.num > HIGHEST_LABEL_RATE * rate.den) {
        return fmt::format("The picture runs at {} fps ({}/{}), faster than any session rate. {}",
                           _fps_text(rate), rate.num, rate.den, choose);
    }
    return fmt::format("Unsupported frame rate {}/{} ({} fps). Choose the picture's frame rate in "
                       "the list.",
                       rate.num, rate.den, _fps_text(rate));
}

std::string _group_digits(std::int64_t value)
{
    const std::string digits = std::to_string(value);
    const std::size_t sign = value < 0 ? 1 : 0;
    const std::size_t count = digits.size() - sign;
    std::string grouped = digits.substr(0, sign);
    for (std::size_t i = 0; i < count; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. For -1234567
        // the sign is copied first, then commas fall before the second and fifth digits:
        // "-1,234,567".
        if (i > 0 && (count - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[sign + i];
    }
    return grouped;
}

// Nothing is written until the pass has ended and the last cancel check has gone by; from there on
// a cancel is no longer looked at. Refusals and cancels reach the caller as exceptions, not as
// partial results.
SpotResults run_pipeline(const SpotConfig& config, const ProgressFn& on_progress,
                         const CancelCheck& cancel_check, PassCapture* capture)
{
    if (_same_file(config.output_path, config.video_path)) {
        throw InvalidValueError("The output file would replace the video: " + config.output_path);
    }
    const std::vector<int> sizes = distinct_ascending(config.overlap_selections);
    if (sizes.empty()) {
        throw InvalidValueError("Select at least one overlap size.");
    }

    _report(on_progress, "Reading video metadata\u2026", 2);
    base::VideoMeta meta = probe_video(config.video_path);
    // Copied before the corrections, which may change the label in meta; count_frames needs the
    // label the probe gave.
    const std::string probed_label = meta.fps_string;
    apply_corrections(config, meta);
    // Everything that can be refused without the picture is refused before
    // the long decoding pass.
    if (meta.fps_string.empty()) {
        throw InvalidValueError(_unsupported_rate_message(meta));
    }
    const auto rate = base::FrameRate::from_label(meta.fps_string);
    check_corrections(config, meta);
    _check_cancel(cancel_check);

    _report(on_progress, "Detecting cuts\u2026", 10);
    // Runs inside detect_cuts, so a cancel throws out of the middle of the decoding pass rather
    // than waiting for its end.
    const CutProgressFn cut_progress = [&](std::int64_t current, std::int64_t total) {
        _report(on_progress,
                fmt::format("Detecting cuts\u2026 {} / {} frames", _group_digits(current),
                            _group_digits(total)),
                _detection_percent(current, total));
        _check_cancel(cancel_check);
    };
    CutDetection found = detect_cuts(config.video_path, base::CONTENT_DETECTOR_THRESHOLD,
                                     cut_progress, rate.rate(), capture);
    // Catches a cancel that came after the last progress report.
    _check_cancel(cancel_check);

    if (found.frame_count <= 0) {
        throw InvalidValueError("The video has no picture frames: " + config.video_path);
    }
    std::vector<std::string> warnings;
    // Must come before the length is settled: place_by_time and count_frames overwrite the
    // duration that this compares with the decoded count.
    if (std::string warning = ends_early(meta, found); !warning.empty()) {
        _report(on_progress, warning, 70);
        warnings.push_back(std::move(warning));
    }
    std::string note = found.placed_by_time ? place_by_time(meta, found, rate)
                                            : count_frames(meta, found, probed_label);
    // Reported before the timecode remark is joined on, so that remark reaches the caller only
    // through the results.
    if (!note.empty()) _report(on_progress, note, 70);
    if (const std::string timecode = timecode_track_note(config, rate); !timecode.empty()) {
        note = note.empty() ? timecode : note + " " + timecode;
    }

    _report(on_progress, "Writing AAF\u2026", 78);
    // Written while meta and the edits are still intact; they are moved into the results only
    // further down.
    const auto files = write_outputs(config, meta, found.edits);
    std::vector<std::string> track_names = tracks_for_selections(sizes);
    _report(on_progress,
            fmt::format("Done \u2014 {} edits, {} tracks", found.edits.size(), track_names.size()),
            100);

    SpotResults results;
    results.meta = std::move(meta);
    results.edits = std::move(found.edits);
    results.output_path = config.output_path;
    results.track_names = std::move(track_names);
    results.note = std::move(note);
    results.warnings = std::move(warnings);
    results.candidates = std::move(found.candidates);
    record_written(results, files);
    return results;
}

SpotResults write_again(const SpotConfig& config, SpotResults results,
                        std::vector<base::Edit> edits)
{
    // The metadata already holds the length settled by the finished run, so no decoding is needed.
    // The edits are written first and moved into the results afterwards.
    record_written(results, write_outputs(config, results.meta, edits));
    results.edits = std::move(edits);
    results.track_names = tracks_for_selections(config.overlap_selections);
    return results;
}

std::vector<std::string> output_files(const SpotConfig& config)
{
    // The order here is a contract: write_outputs takes the first path for the AAF and hands out
    // the rest in sequence.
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
    // Two tracks for each distinct size, A before B, sizes ascending: {2, 1, 2} gives four names,
    // the pair for 1 first.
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
    // A name is still needed before any size is selected, so 2 stands in; run_pipeline itself
    // refuses an empty selection.
    if (sizes.empty()) {
        sizes = {2};
    }
    // For "clip.mov" with sizes {3, 1} this gives "clip_Spots_1-3Frame.aaf", in the video's own
    // folder.
    return fmt::format("{}_Spots_{}Frame.aaf", stem, fmt::join(sizes, "-"));
}

std::string default_output_path(const std::string& video_path,
                                const std::vector<int>& overlap_selections)
{
    return _default_output_path(video_path, overlap_selections, platform_utils::is_windows());
}

}  // namespace raze::pipeline
