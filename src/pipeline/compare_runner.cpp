/*
 * Compares two versions of a picture in stages: check the paths and the metadata, decode both
 * files into fingerprints, align them, then write the files asked for. The cheap checks come first
 * so that a bad request fails before the long decode. Each decoding thread fills its own Decoding,
 * and the calling thread reads the cells and the failure there after both threads have been
 * joined. The cancel check is last polled before the first file is written, so a run that has
 * begun writing is not cancelled halfway.
 */
#include "pipeline/compare_runner.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <tuple>

#include <fmt/format.h>

#include "aaf/builder.h"
#include "base/frame_rate.h"
#include "base/timing.h"
#include "compare/changes.h"
#include "compare/fingerprint.h"
#include "errors/errors.h"
#include "exports/edit_list.h"
#include "exports/picture_changes.h"
#include "pipeline/probe.h"
#include "pipeline/runner_internal.h"

namespace raze::pipeline {
namespace {

// How often the calling thread reports the decoders' progress and polls the
// cancel check while they run.
constexpr std::chrono::milliseconds POLL_PERIOD{100};

// Decoding both pictures is the whole run but for a few per cent.
constexpr long long DECODE_FROM = 5;
constexpr long long DECODE_TO = 90;

// An empty fps_string marks a rate that is not supported. Refusing it here means that the later
// calls of FrameRate::from_label have a label to work with; `which` tells the user which of the
// two videos is at fault.
base::VideoMeta probe_picture(const std::string& path, const char* which)
{
    base::VideoMeta meta = probe_video(path);
    if (meta.fps_string.empty()) {
        throw InvalidValueError(
            fmt::format("{} ({}): {}", which, path, _unsupported_rate_message(meta)));
    }
    return meta;
}

// One picture decoded on a thread of its own into fingerprints.
struct Decoding {
    // Atomic because the calling thread reads it for the progress report while the decoder is
    // still counting. The other two members are plain and must not be read before the thread has
    // ended.
    std::atomic<std::int64_t> frames{0};
    compare::PictureCells cells;
    std::exception_ptr failure;  // what ended it, unless it was asked to stop
};

// Decodes both pictures at once, one thread each, while the calling thread
// reports their frames against `expected` and polls the cancel check. A
// failure of either side stops the other; cancellation stops both and throws
// CancelledError once both have ended.
void decode_both(const std::array<std::string, 2>& paths, std::array<Decoding, 2>& sides,
                 std::int64_t expected, const ProgressFn& on_progress,
                 const CancelCheck& cancel_check)
{
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    // Guarded by `mutex`, as the waiting thread tests it in its predicate.
    int running = 2;
    const auto decode = [&](std::size_t side) {
        try {
            sides[side].cells = compare::read_picture_cells(paths[side], [&](std::int64_t done) {
                // Relaxed order is enough: the count is for display, and the cells are handed over
                // by joining the thread, not by this store.
                sides[side].frames.store(done, std::memory_order_relaxed);
                return !stop.load(std::memory_order_relaxed);
            });
        } catch (const CancelledError&) {
            // asked to stop: the cause is reported by whoever asked
        } catch (...) {
            // An exception that left the thread's function would end the process, so it is kept
            // for run_compare to rethrow on the calling thread.
            sides[side].failure = std::current_exception();
            stop = true;
        }
        const std::lock_guard lock(mutex);
        --running;
        ended.notify_all();
    };
    bool cancelled = false;
    {
        // Declared after everything the threads use, so that they are joined at the closing brace
        // while those objects still exist.
        std::jthread old_thread(decode, 0);
        std::jthread new_thread(decode, 1);
        // Guards the division below against a total of zero, which containers without a stated
        // length could give.
        expected = std::max<std::int64_t>(1, expected);
        // Declared after the threads and so released before they are joined; a decoder needs this
        // mutex to finish.
        std::unique_lock lock(mutex);
        // True once both decoders have ended, false after a period without that, so each turn of
        // the loop is one progress report and one poll.
        while (!ended.wait_for(lock, POLL_PERIOD, [&] { return running == 0; })) {
            // The callbacks run without the lock, so a slow one does not hold up a decoder that is
            // about to finish.
            lock.unlock();
            const std::int64_t done = sides[0].frames + sides[1].frames;
            // The product is formed before the division, which would otherwise round down to 0.
            // With 600 of 1200 frames done this gives 5 + 85 * 600 / 1200 = 47. Capping at
            // `expected` keeps the figure at 90 or below when more frames are decoded than the
            // containers claimed.
            _report(on_progress,
                    fmt::format("Comparing pictures\u2026 {} / {} frames", _group_digits(done),
                                _group_digits(expected)),
                    DECODE_FROM + (DECODE_TO - DECODE_FROM) * std::min(done, expected) / expected);
            // Once cancelled, the check is not called again, but the loop goes on until both
            // decoders have noticed the flag.
            if (!cancelled && cancel_check && cancel_check()) {
                cancelled = true;
                stop = true;
            }
            lock.lock();
        }
    }
    // Comes before run_compare looks at the stored failures, so a cancelled run is reported as
    // cancelled even if a decoder failed as well.
    _check_cancel([cancelled] { return cancelled; });
}

// The decoded length, where the container claimed another.
void take_decoded_length(base::VideoMeta& meta, std::int64_t frames)
{
    meta.duration_frames = frames;
    // The sample count follows from the frame count and has to change with it.
    meta.total_samples = base::FrameRate::from_label(meta.fps_string).to_samples(frames);
}

}  // namespace

std::string changes_clip_name(const base::VideoMeta& old_meta, const compare::Segment& segment)
{
    if (!segment.old_start) return "NEW";
    // The segment counts frames from OLD's first one, so OLD's start is added. At 25 fps with a
    // start index of 90000, an old_start of 110 gives frame 90110, which is 01:00:04:10.
    return "from " +
           base::frame_index_to_tc(exports::start_frame_index(old_meta) + *segment.old_start,
                                   old_meta.fps_string, old_meta.drop_frame);
}

void write_changes_aaf(const std::string& path, const CompareResults& results, bool timecode_track)
{
    std::vector<aaf::NamedClip> clips;
    for (const compare::Segment& segment : results.alignment.segments) {
        clips.push_back(
            {segment.new_start, segment.new_end, changes_clip_name(results.old_meta, segment)});
    }
    aaf::write_named_track_aaf(path, results.new_meta, CHANGES_TRACK_NAME, clips, timecode_track);
}

CompareResults run_compare(const CompareConfig& config, const ProgressFn& on_progress,
                           const CancelCheck& cancel_check)
{
    // Tested before any work, because writing the output would destroy one of the sources being
    // compared.
    for (const auto& output : {config.edl_path, config.aaf_path}) {
        if (output &&
            (_same_file(*output, config.old_path) || _same_file(*output, config.new_path))) {
            throw InvalidValueError("The output file would replace a video: " + *output);
        }
    }
    _report(on_progress, "Reading video metadata\u2026", 2);
    CompareResults results;
    results.old_meta = probe_picture(config.old_path, "OLD");
    results.new_meta = probe_picture(config.new_path, "NEW");
    // Compares the rates themselves and not their labels. Frames are matched by count, so the same
    // index has to mean the same time in both versions.
    if (base::FrameRate::from_label(results.old_meta.fps_string).rate() !=
        base::FrameRate::from_label(results.new_meta.fps_string).rate()) {
        throw InvalidValueError(fmt::format(
            "OLD runs at {} fps and NEW at {} fps: frames can only be compared at one rate.",
            results.old_meta.fps_string, results.new_meta.fps_string));
    }
    // The parsed value is not needed; the call is there to check NEW's start timecode before the
    // decode and not after it.
    if (config.timecode_track) base::parse_timecode(results.new_meta.start_tc);
    _check_cancel(cancel_check);

    _report(on_progress, "Comparing pictures\u2026", DECODE_FROM);
    std::array<Decoding, 2> sides;  // OLD, NEW
    decode_both({config.old_path, config.new_path}, sides,
                results.old_meta.duration_frames + results.new_meta.duration_frames, on_progress,
                cancel_check);
    // If both sides failed, OLD's error is the one reported.
    for (Decoding& side : sides) {
        if (side.failure) std::rethrow_exception(side.failure);
    }
    // The tuples hold pointers, so the new lengths land in `results` and not in copies.
    for (auto [side, meta, which] :
         {std::tuple{&sides[0], &results.old_meta, "OLD"}, {&sides[1], &results.new_meta, "NEW"}}) {
        if (side->cells.empty()) {
            throw InvalidValueError(fmt::format("{} has no picture frames: {}", which, meta->path));
        }
        // One fingerprint stands for one frame, so their number is the true length. It has to be
        // set before the writers below use the metadata.
        take_decoded_length(*meta, static_cast<std::int64_t>(side->cells.size()));
    }

    _report(on_progress, "Aligning the versions\u2026", DECODE_TO);
    results.alignment = compare::align(sides[0].cells, sides[1].cells);
    results.changes = compare::describe_changes(results.alignment, sides[0].cells, sides[1].cells);
    _check_cancel(cancel_check);

    if (config.edl_path) {
        _report(on_progress, "Writing EDL\u2026", 95);
        exports::write_change_edl(*config.edl_path, results.old_meta, results.new_meta,
                                  results.alignment.segments);
        results.files_written.push_back(*config.edl_path);
    }
    if (config.aaf_path) {
        _report(on_progress, "Writing AAF\u2026", 96);
        write_changes_aaf(*config.aaf_path, results, config.timecode_track);
        results.files_written.push_back(*config.aaf_path);
    }
    _report(on_progress,
            fmt::format("Done \u2014 {} segments, {} dropped", results.alignment.segments.size(),
                        results.alignment.dropped.size()),
            100);
    return results;
}

}  // namespace raze::pipeline
