/*
 * Turns the program's arguments into a Command: either a set of spotting jobs for the spot
 * sub-command or a request to open the window, perhaps with a video. CLI11 fills a SpotOptions
 * through references while it parses, with validators rejecting malformed values, and only then
 * does make_request turn those options into one job per video. Usage errors found while the jobs
 * are made are thrown as CLI11's own errors, so they leave by the same catch as parsing errors.
 * That catch also handles help and version requests, and it reduces the outcome to a status.
 */
#include "entry/command_line.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <utility>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/config.h"
#include "base/frame_rate.h"
#include "base/text.h"
#include "errors/errors.h"
#include "platform_utils/platform_utils.h"

namespace raze::entry {

namespace {

// Everything `spot` reads before the jobs are made.
struct SpotOptions {
    std::vector<std::string> videos;
    // Holds the defaults until --overlaps is given, whose list replaces them rather than adding to
    // them.
    std::vector<int> overlaps = base::DEFAULT_OVERLAPS;
    std::optional<std::string> fps;
    // Three states: empty when neither drop-frame flag was given, which is passed on to the job as
    // it is and so stays distinct from an explicit no.
    std::optional<bool> drop_frame;
    std::optional<std::string> start_tc;
    std::optional<std::string> output;
    std::optional<std::string> output_dir;
    // Neither timecode flag leaves this value, so asking for the track outright (on) can be told
    // from merely not refusing it.
    pipeline::TimecodeTrack timecode_track = pipeline::TimecodeTrack::where_possible;
    bool edl = false;
    bool markers = false;
    bool json = false;
    bool quiet = false;
    bool verbose = false;
};

// Lists the labels in the order of the rate table, so the help text follows the table when a rate
// is added.
std::string rate_labels()
{
    std::vector<std::string_view> labels;
    for (const auto& [label, rate] : base::FPS_RATES) {
        labels.push_back(label);
    }
    return fmt::format("{}", fmt::join(labels, ", "));
}

// One overlap size of --overlaps, checked before CLI11 converts it.
const CLI::Validator OVERLAP_SIZE(
    [](std::string& text) -> std::string {
        // The range is taken from the ends of OVERLAP_CHOICES, which therefore has to be in
        // ascending order. A size between the ends is accepted without being looked up in the
        // list.
        constexpr int smallest = base::OVERLAP_CHOICES.front();
        constexpr int largest = base::OVERLAP_CHOICES.back();
        std::int64_t size = 0;
        if (base::parse_integer(text, size) != base::NumberStatus::ok || size < smallest ||
            size > largest) {
            return fmt::format("{} is not an overlap size: give whole frames from {} to {}, "
                               "separated by commas.",
                               base::quoted(text), smallest, largest);
        }
        // An empty string is how a CLI11 validator accepts a value; any other text is the error
        // shown to the user.
        return {};
    },
    "");

// Runs the real label lookup and drops the rate it finds, so the option keeps the text and accepts
// exactly the labels that from_label does.
const CLI::Validator RATE_LABEL(
    [](std::string& text) -> std::string {
        try {
            base::FrameRate::from_label(text);
            return {};
        } catch (const LookupError& error) {
            return error.what();
        }
    },
    "");

// The form of a start timecode; whether the rate has its labels is checked
// once the rate is known (see run_spot).
const CLI::Validator TIMECODE(
    [](std::string& text) -> std::string {
        try {
            base::parse_timecode(text);
            return {};
        } catch (const InvalidValueError& error) {
            return error.what();
        }
    },
    "");

// Keeps only the file name of file_path. Joining the whole path would keep its folders, and an
// absolute one would replace the folder altogether. Both go through the UTF-8 conversions, so
// names outside ASCII survive on every platform.
std::string join_path(const std::string& folder, const std::string& file_path)
{
    return platform_utils::path_to_utf8(platform_utils::path_from_utf8(folder) /
                                        platform_utils::path_from_utf8(file_path).filename());
}

// One job per video; usage errors for outputs that cannot all be written.
SpotRequest make_request(const SpotOptions& options)
{
    // One -o path cannot serve several videos. The option name becomes the start of the message,
    // as in "-o: names the AAF of a single video; for 2 videos give --output-dir."
    if (options.output && options.videos.size() > 1) {
        throw CLI::ValidationError(
            "-o", fmt::format("names the AAF of a single video; for {} videos give --output-dir.",
                              options.videos.size()));
    }

    SpotRequest request;
    request.output_dir = options.output_dir;
    request.json = options.json;
    request.quiet = options.quiet;
    request.verbose = options.verbose;
    std::map<std::filesystem::path, std::string> writers;  // output -> the video writing it
    for (const std::string& video : options.videos) {
        pipeline::SpotConfig config;
        config.video_path = video;
        config.overlap_selections = options.overlaps;
        config.fps_string = options.fps;
        config.drop_frame = options.drop_frame;
        config.start_tc = options.start_tc;
        config.timecode_track = options.timecode_track;
        config.write_edl = options.edl;
        config.write_markers = options.markers;
        // The suggestion is made even when -o replaces it, because --output-dir needs its file
        // name. The parser refuses -o together with --output-dir, so the order of the two tests
        // below never has to settle a conflict.
        const std::string suggested = pipeline::default_output_path(video, options.overlaps);
        config.output_path = options.output       ? *options.output
                             : options.output_dir ? join_path(*options.output_dir, suggested)
                                                  : suggested;

        // Normalising makes spellings such as out/./a.aaf and out/a.aaf one key. It works on the
        // text alone, so the output need not exist yet.
        const auto key = platform_utils::path_from_utf8(config.output_path).lexically_normal();
        const auto [it, added] = writers.emplace(key, video);
        // A failed insertion leaves the earlier entry in place, so it->second names the first
        // video claiming this output. Videos from different folders can meet here, since
        // --output-dir drops the folder of each suggestion. The error ends the whole request
        // before any job is returned.
        if (!added) {
            throw CLI::ValidationError(fmt::format(
                "{} and {} would both be written to {}; give each video its own folder or name.",
                base::quoted(it->second), base::quoted(video), base::quoted(config.output_path)));
        }
        request.jobs.push_back(std::move(config));
    }
    return request;
}

// CLI11's help, with the usage line first, where a reader of --help (and a
// script checking it) looks for it, and what the command does after it.
class UsageFirst : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override
    {
        return make_usage(app, std::move(name)) + "\n" + app->get_description() + "\n" +
               make_positionals(app) + make_groups(app, mode) + make_subcommands(app, mode) + "\n" +
               make_footer(app);
    }
};

void add_spot_options(CLI::App& spot, SpotOptions& options)
{
    spot.add_option("VIDEO", options.videos, "The videos to spot, one AAF each")
        ->required()
        ->type_name("");
    // The delimiter splits the list before the check, so OVERLAP_SIZE sees one size at a time.
    // Without allow_extra_args(false) the option would go on taking arguments, and in "--overlaps
    // 0 clip.mov" the video would be read as a second size.
    spot.add_option("--overlaps", options.overlaps,
                    fmt::format("Overlap sizes in frames, {} to {}, separated by commas;\n"
                                "0 gives edit points only (default {})",
                                base::OVERLAP_CHOICES.front(), base::OVERLAP_CHOICES.back(),
                                fmt::join(base::DEFAULT_OVERLAPS, ",")))
        ->type_name("LIST")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->check(OVERLAP_SIZE);
    spot.add_option("--fps", options.fps,
                    "The frame rate instead of the video's, one of\n" + rate_labels())
        ->type_name("LABEL")
        ->check(RATE_LABEL);
    // A callback runs only when its flag is present, which is what leaves drop_frame empty
    // otherwise. It holds a reference to options, which must still exist when the arguments are
    // parsed.
    auto* drop = spot.add_flag_callback(
        "--drop-frame", [&options] { options.drop_frame = true; }, "Count timecode in drop-frame");
    spot.add_flag_callback(
            "--no-drop-frame", [&options] { options.drop_frame = false; },
            "Count timecode in non-drop-frame")
        ->excludes(drop);
    spot.add_option("--start-tc", options.start_tc,
                    "The picture's start timecode instead of the video's,\n"
                    "HH:MM:SS:FF (HH:MM:SS;FF in drop-frame)")
        ->type_name("TC")
        ->check(TIMECODE);
    auto* output =
        spot.add_option("-o", options.output, "Write the AAF to PATH; only with a single video")
            ->type_name("PATH");
    spot.add_option("--output-dir", options.output_dir,
                    "Write every file into DIR, made when missing\n"
                    "(default: beside each video)")
        ->type_name("DIR")
        ->excludes(output);
    auto* track = spot.add_flag_callback(
        "--timecode-track", [&options] { options.timecode_track = pipeline::TimecodeTrack::on; },
        "Start the tracks at the picture's start timecode (the default;\n"
        "without this flag a 15 fps picture, which Pro Tools has no\n"
        "timecode for, gets no timecode track and a note)");
    spot.add_flag_callback(
            "--no-timecode-track",
            [&options] { options.timecode_track = pipeline::TimecodeTrack::off; },
            "Leave the timecode track out: the tracks start at the session's start")
        ->excludes(track);
    spot.add_flag("--edl", options.edl, "Also write NAME.edl, a CMX 3600 edit decision list");
    spot.add_flag("--markers", options.markers,
                  "Also write NAME_markers.mid, a MIDI file with a marker\n"
                  "at every edit");
    spot.add_flag("--json", options.json, "Print one JSON object per video on standard output");
    auto* quiet = spot.add_flag("-q,--quiet", options.quiet,
                                "Print neither progress nor the files written;\n"
                                "failures are still reported");
    spot.add_flag("--verbose", options.verbose,
                  "Also print the decoder's own messages (FFmpeg's log)")
        ->excludes(quiet);
}

}  // namespace

Command parse_command_line(int argc, const char* const* argv, std::string_view version,
                           std::ostream& out, std::ostream& err)
{
    CLI::App app("Finds the hard cuts and dissolves of a video (.mov, .mp4, .mxf) and writes an\n"
                 "AAF of checkerboarded guide tracks for Pro Tools. Without a command it opens\n"
                 "the window, with VIDEO chosen when given.",
                 PROGRAM_NAME);
    // Set before the sub-command is added, because CLI11 copies the formatter to a sub-command at
    // its creation; spot --help then has the same layout.
    app.formatter(std::make_shared<UsageFirst>());
    app.set_version_flag("--version", fmt::format("{} {}", PROGRAM_NAME, version),
                         "Print the version and exit");
    app.set_help_flag("-h,--help", "Print this help and exit");
    Command command;
    auto* video =
        app.add_option("VIDEO", command.video, "A video to open in the window")->type_name("");
    // Must outlive app.parse(), which writes through the references that add_spot_options hands to
    // CLI11.
    SpotOptions options;
    CLI::App* spot = app.add_subcommand(
        "spot", "Spot one or more videos without a window, writing one AAF per video");
    add_spot_options(*spot, options);
    // A video before the sub-command would be meant for the window, so giving both is a usage
    // error.
    spot->excludes(video);
    // None is allowed, since that means the window.
    app.require_subcommand(0, 1);
    // After the sub-command exists, which would inherit it otherwise.
    app.footer(fmt::format("Run '{0} spot --help' for the options of spot.\n"
                           "Without a window: RUVEVOVIVIR_SELFTEST=VIDEO "
                           "RUVEVOVIVIR_SELFTEST_OUT=AAF {0}",
                           PROGRAM_NAME));
    // Points to the help of the command in use: once spot has been recognised, the hint reads
    // "spot --help".
    app.failure_message([spot](const CLI::App*, const CLI::Error& error) {
        return fmt::format("{}: {}\nRun '{}{} --help' for more information.\n", PROGRAM_NAME,
                           error.what(), PROGRAM_NAME, spot->parsed() ? " spot" : "");
    });

    try {
        app.parse(argc, argv);
        if (spot->parsed()) {
            // Stays inside the try block, because the ValidationError it may throw is a ParseError
            // and has to be reported like one.
            command.spot = make_request(options);
            command.action = Command::Action::spot;
        } else {
            command.action = Command::Action::desktop;
            // The window keeps the path for its output name and for revealing
            // the file, so it must not depend on the folder the program ran in.
            if (command.video && command.video->empty()) {
                // An empty argument counts as no video, so the window opens without one instead of
                // with a path made from nothing.
                command.video.reset();
            } else if (command.video) {
                command.video = platform_utils::path_to_utf8(
                    std::filesystem::absolute(platform_utils::path_from_utf8(*command.video)));
            }
        }
    } catch (const CLI::ParseError& error) {
        // The application prints the help of the sub-command when it was given.
        const int status = app.exit(error, out, err);
        // Discards whatever was filled in before the error, so a caller never sees a half-built
        // request beside a status.
        command = Command{};
        // Help and version requests also arrive as exceptions, with exit code 0; CLI11's various
        // error codes all become USAGE_ERROR.
        command.status = status == 0 ? 0 : USAGE_ERROR;
    }
    return command;
}

}  // namespace raze::entry
