/*
 * Checks FrameSource on short clips that FFmpeg generates for each test. Frames are counted and
 * indexed in the order they are shown, first by stepping through with next_frame, then by seek_to,
 * whose pictures must match those of the full pass. ffprobe serves as an independent count for a
 * trimmed file, and a file with sound alone must be refused on opening.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "errors/errors.h"
#include "platform_utils/process.h"
#include "scene_detect/frame_source.h"
#include "test_support.h"

namespace raze::scene_detect {
namespace {

TEST(FrameSource, DecodesEveryFrameOnceInPresentationOrder)
{
    // B-frames reorder the stream; the odd time scale makes no frame time exact.
    test::TempDir dir;
    const auto clip = dir / "reordered.mov";
    // At this time scale a frame lasts 90001 * 1001 / 24000, about 3753.79 ticks, so stored times
    // are rounded and an index cannot come from an exact division. Two seconds at 24000/1001 give
    // 48 frames.
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=24000/1001:d=2", "-c:v", "libx264",
                      "-bf", "3", "-video_track_timescale", "90001", clip.string()});
    FrameSource source(clip.string());
    EXPECT_EQ(source.frame_rate().num, 24000);
    EXPECT_EQ(source.frame_rate().den, 1001);
    ASSERT_TRUE(source.duration().has_value());
    EXPECT_EQ(std::get<FrameTime>(*source.duration()).frame_count(), 48);
    // 320 / 3 is 106.67, and the fraction is dropped.
    EXPECT_EQ(source.analysis_width(), 106);  // a third of 320 by 180
    EXPECT_EQ(source.analysis_height(), 60);
    Picture picture;
    std::int64_t frames = 0;
    while (source.next_frame()) {
        // Indices start at 0 with the first next_frame, and a repeated or skipped frame would
        // break the match with the counter.
        EXPECT_EQ(source.frame_index(), frames++);
        source.scale_into(picture);
    }
    EXPECT_EQ(frames, 48);
    EXPECT_EQ(picture.width, 106);
    EXPECT_EQ(picture.height, 60);
}

TEST(FrameSource, AnEditListLeavesOutWhatFfprobeLeavesOut)
{
    // Copying from 1.3 s cuts into a group of pictures: the MP4 edit list hides
    // the frames before that point, though they are still stored.
    test::TempDir dir;
    const auto whole = dir / "whole.mp4";
    const auto trimmed = dir / "trimmed.mp4";
    // Up to 50 frames, two seconds, may lie between key frames, so 1.3 s falls inside a group and
    // the copy has to start at an earlier key frame.
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=4", "-c:v", "libx264", "-g",
                      "50", whole.string()});
    test::run_ffmpeg({"-ss", "1.3", "-i", whole.string(), "-c", "copy", trimmed.string()});
    const auto probe = platform_utils::run_captured(
        "ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                    "stream=nb_read_frames", "-of", "csv=p=0", trimmed.string()});
    ASSERT_TRUE(probe.succeeded());
    FrameSource source(trimmed.string());
    std::int64_t frames = 0;
    while (source.next_frame()) ++frames;
    // The output is the bare number and a newline, at which stoll stops reading.
    EXPECT_EQ(frames, std::stoll(probe.standard_output));
    // Shows that the trim did hide frames: if all 100 were still shown, the two counts could agree
    // without testing the edit list.
    EXPECT_LT(frames, 100);
}

TEST(FrameSource, SeekingGivesTheFrameThatTheFrameByFramePassGives)
{
    // B-frames with inexact frame times, and an edit list that starts inside a
    // group of pictures: in both, a frame found by seeking must be the very
    // frame that decoding from the start counts as that index.
    test::TempDir dir;
    const auto reordered = dir / "reordered.mov";
    const auto whole = dir / "whole.mp4";
    const auto trimmed = dir / "trimmed.mp4";
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=24000/1001:d=3", "-c:v", "libx264",
                      "-bf", "3", "-g", "24", "-video_track_timescale", "90001",
                      reordered.string()});
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=4", "-c:v", "libx264", "-g",
                      "50", whole.string()});
    test::run_ffmpeg({"-ss", "1.3", "-i", whole.string(), "-c", "copy", trimmed.string()});
    for (const auto& clip : {reordered, trimmed}) {
        std::vector<std::vector<std::uint8_t>> pass;
        {
            FrameSource source(clip.string());
            Picture picture;
            while (source.next_frame()) {
                source.scale_into(picture);
                // Copies the pixels, since scale_into refills the same picture for the next frame.
                // The position in `pass` is the frame's index.
                pass.push_back(picture.rgb);
            }
        }
        const auto count = static_cast<std::int64_t>(pass.size());
        FrameSource source(clip.string());
        Picture picture;
        // One source serves all the seeks, which jump both ways: with 72 frames the order is 71,
        // 0, 36, 1, 30, 37. Each seek thus starts from a decoder left somewhere else.
        for (std::int64_t frame : {count - 1, std::int64_t{0}, count / 2, std::int64_t{1},
                                   std::int64_t{30}, count / 2 + 1}) {
            // A successful seek already holds the frame: it can be scaled without a call to
            // next_frame, which would move on to the one after.
            ASSERT_TRUE(source.seek_to(frame)) << clip << " frame " << frame;
            EXPECT_EQ(source.frame_index(), frame);
            source.scale_into(picture);
            // Compared inside EXPECT_TRUE so that a mismatch does not print both pixel arrays.
            EXPECT_TRUE(picture.rgb == pass[static_cast<std::size_t>(frame)])
                << clip << " frame " << frame;
        }
        // Decoding goes on from the frame sought.
        ASSERT_TRUE(source.seek_to(10));
        ASSERT_TRUE(source.next_frame());
        EXPECT_EQ(source.frame_index(), 11);
        source.scale_into(picture);
        EXPECT_TRUE(picture.rgb == pass[11]) << clip;
        // Indices run from 0 to count - 1, so both neighbours of that range are refused with
        // false, not an exception.
        EXPECT_FALSE(source.seek_to(count)) << clip;
        EXPECT_FALSE(source.seek_to(-1)) << clip;
    }
}

TEST(FrameSource, AFileWithoutPictureIsAnError)
{
    test::TempDir dir;
    const auto sound = dir / "tone.mov";
    test::run_ffmpeg({"-f", "lavfi", "-i", "sine=d=0.5", sound.string()});
    try {
        FrameSource source(sound.string());
        FAIL() << "opened";
    } catch (const IoError& e) {
        // The whole text is compared, so any change to the message's wording or to the quotes
        // around the path must be made here too.
        EXPECT_EQ(std::string(e.what()), "\"" + sound.string() + "\" holds no video stream.");
    }
}

}  // namespace
}  // namespace raze::scene_detect
