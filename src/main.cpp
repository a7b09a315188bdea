// The process entry: --help and --version answered before anything else, then
// the headless self-test when RUVEVOVIVIR_SELFTEST holds a value, the desktop
// program otherwise.

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>

#include "entry/selftest.h"
#include "gui/desktop_main.h"

namespace {

constexpr std::string_view USAGE =
    "Usage: raze-dudodov             open the window\n"
    "       raze-dudodov --help | --version\n"
    "\n"
    "Finds the hard cuts and dissolves of a video (.mov, .mp4, .mxf) and writes an AAF\n"
    "of checkerboarded guide tracks for Pro Tools.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "Without a window: RUVEVOVIVIR_SELFTEST=VIDEO RUVEVOVIVIR_SELFTEST_OUT=AAF raze-dudodov\n";

// Answers --help, -h and --version without a display and before any Qt
// object exists; the exit status when one of them was given.
std::optional<int> answer_information_request(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << USAGE;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "raze-dudodov " RAZE_VERSION "\n";
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto status = answer_information_request(argc, argv)) {
        return *status;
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
    return raze::gui::run_desktop(argc, argv);
}
