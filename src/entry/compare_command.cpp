/*
 * Runs one comparison of two pictures and prints its outcome, either as one line of JSON or as a
 * readable change list. The runner's progress reports pass through a ProgressMeter to the error
 * stream while results go to the output stream, so the two can be redirected apart. A standard
 * exception from the run becomes a message and status 1.
 */
#include "entry/compare_command.h"

#include <exception>
#include <ostream>

#include <nlohmann/json.hpp>

#include "entry/progress_meter.h"
#include "exports/picture_changes.h"
#include "platform_utils/platform_utils.h"

namespace raze::entry {

std::string compare_json(const pipeline::CompareResults& results)
{
    using Json = nlohmann::ordered_json;
    // Starting from an explicit array makes an empty result print as [] and not as null.
    Json segments = Json::array();
    for (const compare::Segment& segment : results.alignment.segments) {
        segments.push_back({{"new_start", segment.new_start},
                            {"new_end", segment.new_end},
                            {"old_start", segment.old_start ? Json(*segment.old_start) : Json()}});
    }
    Json dropped = Json::array();
    for (const compare::OldRange& range : results.alignment.dropped) {
        dropped.push_back({{"old_start", range.old_start}, {"old_end", range.old_end}});
    }
    return Json{{"segments", std::move(segments)}, {"dropped", std::move(dropped)}}.dump();
}

int run_compare_command(const CompareRequest& request, bool terminal, std::ostream& out,
                        std::ostream& err)
{
    ProgressMeter meter(err, terminal,
                        platform_utils::path_to_utf8(
                            platform_utils::path_from_utf8(request.config.new_path).filename()));
    pipeline::ProgressFn on_progress;
    if (!request.quiet) {
        // Holds the meter by reference, so the meter must outlive the run. When quiet, the
        // callback stays empty and the meter draws nothing.
        on_progress = [&meter](const std::string& label, int percent) {
            meter.update(label, percent);
        };
    }
    try {
        const pipeline::CompareResults results = pipeline::run_compare(request.config, on_progress);
        // The bar's line must end before the results are printed, or they would continue on it
        // when both streams share a terminal.
        meter.finish();
        if (request.json) {
            out << compare_json(results) << "\n";
        } else {
            out << exports::change_list_text(results.old_meta, results.new_meta, results.changes,
                                             results.alignment.dropped);
            if (!request.quiet) {
                for (const std::string& file : results.files_written) {
                    out << "Written: " << file << "\n";
                }
            }
        }
        out << std::flush;
        return 0;
    } catch (const std::exception& error) {
        meter.finish();
        err << PROGRAM_NAME << ": " << error.what() << "\n" << std::flush;
        return 1;
    }
}

}  // namespace raze::entry
