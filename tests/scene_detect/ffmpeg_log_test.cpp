// FFmpeg's log through the program, in a process of its own (FFmpeg has one
// log handler per process).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "errors/errors.h"
#include "scene_detect/ffmpeg_log.h"
#include "scene_detect/frame_source.h"
#include "test_support.h"

namespace raze::scene_detect {
namespace {

// A .mov cut off before its index: FFmpeg's reason ends up in the failure's
// message, and on the log only when the program shows one.
TEST(FfmpegLog, ErrorsReachTheFailureAndTheLogOnlyWhereShown)
{
    test::TempDir dir;
    const auto clip = dir / "cut_off.mov";
    test::run_ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=2", "-c:v", "libx264", clip.string()});
    std::filesystem::resize_file(clip, std::filesystem::file_size(clip) / 2);

    const auto failure = [&] {
        try {
            FrameSource source(clip.string());
        } catch (const IoError& error) {
            return std::string(error.what());
        }
        return std::string("no failure");
    };
    std::ostringstream shown;
    route_ffmpeg_log(nullptr);
    EXPECT_NE(failure().find("(FFmpeg: moov atom not found)"), std::string::npos) << failure();

    route_ffmpeg_log(&shown);
    EXPECT_NE(failure().find("(FFmpeg: moov atom not found)"), std::string::npos);
    EXPECT_NE(shown.str().find("] moov atom not found\n"), std::string::npos) << shown.str();
    route_ffmpeg_log(nullptr);
}

}  // namespace
}  // namespace raze::scene_detect
