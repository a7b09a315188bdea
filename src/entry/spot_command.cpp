/*
 * Runs a batch of spotting jobs in three steps: it checks the corrections of the videos, makes the
 * output folder, then runs the jobs in turn. A refused correction or a folder that cannot be made
 * ends the batch before the first run, while a failed run is counted and the next one starts. Each
 * run gets its own ProgressMeter on the error stream; results go to the output stream as text or
 * JSON, and the count of failures decides the status.
 */
#include "entry/spot_command.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <ostream>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "entry/progress_meter.h"
#include "errors/errors.h"
#include "pipeline/corrections.h"
#include "pipeline/probe.h"
#include "platform_utils/platform_utils.h"

namespace raze::entry {

namespace {

using Json = nlohmann::ordered_json;

// Builds the object for one successful video. The keys split_field, note and warnings are left out
// when there is nothing to report, so a reader must treat them as optional.
Json results_json(const std::string& video, const pipeline::SpotResults& results)
{
    Json edits = Json::array();
    for (const base::Edit& edit : results.edits) {
        Json item{{"frame", edit.start_frame},
                  {"kind", edit.kind},
                  {"length", edit.end_frame - edit.start_frame}};
        if (edit.split_field) item["split_field"] = true;
        edits.push_back(std::move(item));
    }
    Json candidates = Json::array();
    for (const pipeline::Candidate& candidate : results.candidates) {
        // Strength is rounded to two decimals: 0.876 is scaled to 87.6, rounded to 88 and stored
        // as 0.88.
        candidates.push_back({{"frame", candidate.edit.start_frame},
                              {"strength", std::round(candidate.strength * 100) / 100},
                              {"why", candidate.why}});
    }
    Json object{{"path", video},
                {"rate", results.meta.fps_string},
                {"drop_frame", results.meta.drop_frame},
                {"frames", results.meta.duration_frames},
                {"start_tc", results.meta.start_tc},
                {"edits", std::move(edits)},
                {"candidates", std::move(candidates)},
                {"tracks", results.track_names},
                {"files", results.files_written}};
    if (!results.note.empty()) {
        object["note"] = results.note;
    }
    if (!results.warnings.empty()) {
        object["warnings"] = results.warnings;
    }
    return object;
}

// One line; a file name that is not valid UTF-8 is printed with U+FFFD rather
// than refused.
void print_json(std::ostream& out, const Json& object)
{
    out << object.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n" << std::flush;
}

std::string file_name(const std::string& path)
{
    return platform_utils::path_to_utf8(platform_utils::path_from_utf8(path).filename());
}

// Why the job's corrections cannot apply to its video; empty when they can,
// or when the video cannot be probed (its run reports that).
std::string refused_correction(const pipeline::SpotConfig& job)
{
    // A job with none of these four corrections is accepted without probing its video. Drop-frame
    // given as false counts as not asked for.
    if (!job.fps_string && !job.drop_frame.value_or(false) && !job.start_tc &&
        job.timecode_track != pipeline::TimecodeTrack::on) {
        return {};
    }
    base::VideoMeta meta;
    try {
        meta = pipeline::probe_video(job.video_path);
    } catch (const std::exception&) {
        return {};
    }
    // The corrections go into meta before the tests below, so those see the corrected values and
    // not just the probed ones.
    pipeline::apply_corrections(job, meta);
    if (meta.fps_string.empty()) {
        return {};  // the run asks for the rate
    }
    try {
        pipeline::check_corrections(job, meta);
    } catch (const InvalidValueError& error) {
        return error.what();
    }
    return {};
}

}  // namespace

int run_spot(const SpotRequest& request, bool terminal, std::ostream& out, std::ostream& err)
{
    // Corrections that need a video's own rate are checked before anything
    // runs: a batch with one refused video writes nothing, as with any other
    // mistake in its command line.
    for (const pipeline::SpotConfig& job : request.jobs) {
        if (const std::string problem = refused_correction(job); !problem.empty()) {
            err << PROGRAM_NAME << ": " << job.video_path << ": " << problem << "\n";
            return USAGE_ERROR;
        }
    }
    if (request.output_dir) {
        // With an error_code the call reports failure without throwing; a folder that is already
        // there is no error.
        std::error_code error;
        std::filesystem::create_directories(platform_utils::path_from_utf8(*request.output_dir),
                                            error);
        if (error) {
            err << PROGRAM_NAME << ": Could not make the folder " << *request.output_dir << ": "
                << error.message() << ".\n";
            return 1;
        }
    }

    std::size_t failures = 0;
    for (const pipeline::SpotConfig& job : request.jobs) {
        // Each job needs a new meter, because a meter starts its clock when constructed and
        // remembers the last percentage drawn.
        ProgressMeter meter(err, terminal, file_name(job.video_path));
        pipeline::ProgressFn on_progress;
        if (!request.quiet) {
            on_progress = [&meter](const std::string& label, int percent) {
                meter.update(label, percent);
            };
        }
        try {
            const pipeline::SpotResults results = pipeline::run_pipeline(job, on_progress);
            // Closes the bar's line before warnings and results are written. If one of those steps
            // throws, the second call in the handler prints nothing.
            meter.finish();
            // Warnings are shown even when quiet: the AAF may lack the end.
            for (const std::string& warning : results.warnings) {
                err << PROGRAM_NAME << ": " << job.video_path << ": warning: " << warning << "\n"
                    << std::flush;
            }
            if (!results.note.empty() && !request.quiet) {
                err << PROGRAM_NAME << ": " << job.video_path << ": " << results.note << "\n"
                    << std::flush;
            }
            if (request.json) {
                print_json(out, results_json(job.video_path, results));
            } else if (!request.quiet) {
                out << job.video_path << ": " << results.edits.size() << " edits, "
                    << results.track_names.size() << " tracks\n";
                // The "(replaced)" mark depends on a path being spelled the same in both lists.
                const std::set<std::string> replaced(results.files_replaced.begin(),
                                                     results.files_replaced.end());
                for (const std::string& file : results.files_written) {
                    out << "  " << file << (replaced.contains(file) ? " (replaced)" : "") << "\n";
                }
                out << std::flush;
            }
        } catch (const std::exception& error) {
            // Stages raise raze::Error; the standard library's own errors
            // (file system, allocation) end one video the same way.
            meter.finish();
            // Counted and not rethrown, so the remaining videos still run. With json the failed
            // video also gets an object of its own, which keeps one line per video.
            ++failures;
            err << PROGRAM_NAME << ": " << job.video_path << ": " << error.what() << "\n"
                << std::flush;
            if (request.json) {
                print_json(out, {{"path", job.video_path}, {"error", error.what()}});
            }
        }
    }
    // A single video's failure was already reported by name, so the total is for larger batches: 2
    // failures in 5 jobs print "2 of 5 videos failed."
    if (failures > 0 && request.jobs.size() > 1) {
        err << PROGRAM_NAME << ": " << failures << " of " << request.jobs.size()
            << " videos failed.\n";
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace raze::entry
