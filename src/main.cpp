// The process entry. The command line is read first, so --help, --version, a
// usage error and `spot` never need a display or any Qt object. Without a
// command, the headless self-test runs when RUVEVOVIVIR_SELFTEST holds a
// value, and the window opens otherwise.

#include <cstdlib>
#include <exception>
#include <iostream>

#include "entry/command_line.h"
#include "entry/progress_meter.h"
#include "entry/selftest.h"
#include "entry/spot_command.h"
#include "gui/desktop_main.h"
#include "scene_detect/ffmpeg_log.h"

int main(int argc, char** argv)
{
    using raze::entry::Command;
    const Command command =
        raze::entry::parse_command_line(argc, argv, RAZE_VERSION, std::cout, std::cerr);
    // Here, before anything decodes: FFmpeg has one log handler per process.
    // Only `spot --verbose` shows its lines; everywhere else its errors reach
    // the user inside the program's own messages.
    raze::scene_detect::route_ffmpeg_log(command.spot.verbose ? &std::cerr : nullptr);
    switch (command.action) {
    case Command::Action::exit:
        return command.status;
    case Command::Action::spot:
        return raze::entry::run_spot(command.spot, raze::entry::standard_error_is_terminal(),
                                     std::cout, std::cerr);
    case Command::Action::desktop:
        break;
    }

    const char* video = std::getenv(raze::entry::SELFTEST_VARIABLE);
    if (video != nullptr && *video != '\0') {
        try {
            return raze::entry::_selftest();
        } catch (const std::exception& error) {
            // Only a missing variable gets here: the self-test reports every
            // failure of the run itself.
            std::cerr << error.what() << "\n";
            return 1;
        }
    }
    return raze::gui::run_desktop(argc, argv, command.video);
}
