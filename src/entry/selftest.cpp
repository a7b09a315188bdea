/*
 * Makes one spotting run without a window, taking the video and output paths from the environment,
 * and reports the outcome as one line on standard output and as the return value.
 */
#include "entry/selftest.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "errors/errors.h"
#include "pipeline/runner.h"

namespace raze::entry {

namespace {

// Copies the variable's value into a string. A variable that is set but empty passes; a missing
// one throws.
std::string required_environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr) {
        throw LookupError(std::string("The environment variable ") + name + " is not set.");
    }
    return value;
}

}  // namespace

int _selftest()
{
    // Both are read before the try block, so a missing variable reaches the caller as an exception
    // and prints no FAIL line.
    const std::string video_path = required_environment(SELFTEST_VARIABLE);
    const std::string output_path = required_environment(SELFTEST_OUT_VARIABLE);

    pipeline::SpotConfig config;
    config.video_path = video_path;
    config.output_path = output_path;
    config.overlap_selections = {2, 4};

    try {
        pipeline::SpotResults results = pipeline::run_pipeline(config);
        std::cout << "SELFTEST OK edits=" << results.edits.size()
                  << " tracks=" << results.track_names.size() << "\n"
                  << std::flush;
        return 0;
    } catch (const std::exception& error) {
        // Stages raise raze::Error; the standard library's own errors (file
        // system, allocation) end the run the same way.
        std::cout << "SELFTEST FAIL " << error.what() << "\n" << std::flush;
        return 1;
    }
}

}  // namespace raze::entry
