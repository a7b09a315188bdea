#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// FFmpeg's own log, routed through the program instead of FFmpeg printing it
// to standard error line by line.
namespace raze::scene_detect {

// Installs the program's handler for FFmpeg's log: lines at FFmpeg's usual
// level (information and above) go to `shown` when one is given, and nowhere
// otherwise; error lines are also handed to the FfmpegErrors in scope.
//
// FFmpeg keeps one log handler for the whole process (av_log_set_callback has
// no per-context form), so this is called once, by the program's entry, before
// anything decodes, and `shown` must outlive every decoder. It is the only
// process-wide state here, and it is FFmpeg's.
void route_ffmpeg_log(std::ostream* shown);

// Keeps the error lines that FFmpeg logs on this thread while it lives, so
// that the message of a failure can say what FFmpeg said. Made on the stack
// around the calls it watches; an inner one hides an outer one until it goes.
// Lines that a decoder's own threads log are not seen.
class FfmpegErrors {
public:
    FfmpegErrors();
    ~FfmpegErrors();
    FfmpegErrors(const FfmpegErrors&) = delete;
    FfmpegErrors& operator=(const FfmpegErrors&) = delete;

    // " (FFmpeg: LINE; LINE)" for the last few lines that the innermost
    // FfmpegErrors of this thread kept; empty without one or without lines.
    static std::string said();

private:
    friend void keep_ffmpeg_error(std::string line);
    std::vector<std::string> lines_;
    FfmpegErrors* outer_;
};

}  // namespace raze::scene_detect
