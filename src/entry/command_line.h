#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/runner.h"

// The program's command line: `raze-dudodov [VIDEO]` for the window,
// `raze-dudodov spot [OPTIONS] VIDEO...` for a batch without one, and
// --help / --version. Creates no Qt object.
namespace raze::entry {

inline constexpr const char* PROGRAM_NAME = "raze-dudodov";

// Exit status of a command line that could not be understood.
inline constexpr int USAGE_ERROR = 2;

// A batch of spotting runs, checked and ready to go.
struct SpotRequest {
    std::vector<pipeline::SpotConfig> jobs;  // one per video, in the order given
    std::optional<std::string> output_dir;   // made before the first run when given
    bool json = false;                       // one JSON object per video on standard output
    bool quiet = false;                      // no progress and no list of files written
    bool verbose = false;                    // FFmpeg's own log on standard error too
};

struct Command {
    enum class Action {
        exit,     // already answered (help, version, usage error): end with `status`
        desktop,  // open the window, with `video` chosen when given
        spot,     // run `spot`
    };
    Action action = Action::exit;
    int status = 0;
    std::optional<std::string> video;
    SpotRequest spot;
};

// Reads the arguments (argv[0] is the program). Help and the version are
// written to `out`; a usage error to `err`, with status USAGE_ERROR. The
// checks that need more than one option (-o with several videos, two videos
// writing one file) are usage errors too, so a batch never starts with a
// command line it cannot finish; corrections that need the video's rate are
// checked by run_spot before the first run.
Command parse_command_line(int argc, const char* const* argv, std::string_view version,
                           std::ostream& out, std::ostream& err);

}  // namespace raze::entry
