/*
 * Checks how a video's frame rate, start timecode, frame count and sample count are read, both
 * through ffprobe and through the OpenCV fallback. Short clips made by ffmpeg on demand go through
 * the two probes, while a shell script placed first on PATH plays ffprobe and prints chosen JSON,
 * so odd or broken answers can be tried without a matching video. Expected values sit in tables,
 * and one helper compares them field by field with the result. Several tests change PATH or the
 * working directory, which belong to the whole process, so the object making the change has to
 * live until the probe has returned.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "errors/errors.h"
#include "pipeline/probe.h"
#include "pipeline/probe_internal.h"
#include "test_support.h"

namespace raze::pipeline {

using base::VideoMeta;
namespace {

namespace fs = std::filesystem;

using test::ScopedEnv;
using test::ScopedWorkingDir;

// Turns an unset PATH into an empty string, because building a std::string from the null pointer
// of getenv is undefined.
std::string current_path_variable()
{
    const char* path = std::getenv("PATH");
    return path ? path : "";
}

// A stand-in ffprobe placed first on PATH: it records its arguments, prints
// `output` and exits with `status`.
class StandInFfprobe {
public:
    // The output goes through a file that the script prints with cat, so JSON full of quotes needs
    // no shell escaping. The script records its arguments first, then prints, then exits, which
    // means the arguments are there to read even when the status is non-zero.
    StandInFfprobe(const std::string& output, int status)
    {
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before anything can run the script.
        std::ofstream(dir_ / "output.json", std::ios::binary) << output;
        auto script = dir_ / "ffprobe";
        // The quoted "$@" with printf puts each argument on a line of its own and keeps one with
        // spaces whole. The redirection truncates the file, so it holds the arguments of the
        // latest run only.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "printf '%s\\n' \"$@\" > '" << (dir_ / "args").string() << "'\n"
                              << "cat '" << (dir_ / "output.json").string() << "'\n"
                              << "exit " << status << "\n";
        // A new file has no execute permission, and without it the script could not be started as
        // a program.
        fs::permissions(script, fs::perms::owner_all);
        // Set last, once the script is complete. The old PATH stays behind the new directory
        // because the script itself needs cat from it.
        path_.emplace("PATH", dir_.path().string() + ":" + current_path_variable());
    }

    // Gives the arguments of the latest run, one per line of the file. The list is empty if the
    // script has not run yet, and an argument with a line break in it would come back as several.
    std::vector<std::string> arguments() const
    {
        std::ifstream in(dir_ / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

private:
    test::TempDir dir_;
    // Optional so that the constructor can fill it after writing the script. Declared after dir_,
    // it is destroyed before it, so the PATH setting ends while the directory object it names
    // still exists.
    std::optional<ScopedEnv> path_;
};

// The message of the raze::Error that `call` throws.
std::string failure_of(const std::function<void()>& call)
{
    // Only raze::Error is caught. Any other exception passes through and fails the test that
    // called this, instead of being taken for an expected message.
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    // A text that matches no expected message, so a call that wrongly succeeds shows up plainly in
    // the failed comparison.
    return "(no failure)";
}

// What a probe should report, apart from the path, which expect_meta takes separately since it
// differs per call. The tables fill this by position, so changing the order of the fields changes
// the meaning of every row.
struct Expected {
    std::string fps_string;
    base::Rational fps_rational;
    bool drop_frame;
    std::string start_tc;
    std::int64_t duration_frames;
    // Samples at 48000 per second, counted over whole frames at the rate the label stands for. 30
    // frames at 30000/1001 last 1.001 s, which gives 48048; without a label the tables expect 0.
    std::int64_t total_samples;
};

// Uses EXPECT rather than ASSERT so that one run shows every field that differs. Failures are
// reported from inside this function, so callers looping over a table add a SCOPED_TRACE to tell
// which row was meant.
void expect_meta(const VideoMeta& meta, const std::string& path, const Expected& expected)
{
    EXPECT_EQ(meta.path, path);
    EXPECT_EQ(meta.fps_string, expected.fps_string);
    EXPECT_EQ(meta.fps_rational, expected.fps_rational);
    EXPECT_EQ(meta.drop_frame, expected.drop_frame);
    EXPECT_EQ(meta.start_tc, expected.start_tc);
    EXPECT_EQ(meta.duration_frames, expected.duration_frames);
    EXPECT_EQ(meta.total_samples, expected.total_samples);
}

// What OpenCV gives for `frames` frames at the table rate of `label`.
Expected opencv_meta(const std::string& label, base::Rational rate, std::int64_t frames,
                     std::int64_t samples)
{
    // The fallback is expected to report no timecode tag, so drop-frame is false and the start is
    // 01:00:00:00 whatever the file says. Frames and samples are passed separately because the
    // samples follow the rate of the label, which can differ from that of the file.
    return {label, rate, false, "01:00:00:00", frames, samples};
}

// The fallback's answer for each one-second 29.97 clip, tagged or not: 30 frames of 1601.6 samples
// make 48048.
const Expected NTSC_29_97_FALLBACK = opencv_meta("29.97 NDF", {30000, 1001}, 30, 48048);

// Short real videos made with the real ffmpeg, each when a test first asks
// for it (every test runs in a process of its own), kept for the suite.
class VideoMetaFiles : public ::testing::Test {
protected:
    // Makes only the directory; the clips come later, from path(). It is static because GoogleTest
    // builds a new fixture object for each test while the directory is kept for all of them.
    static void SetUpTestSuite() { dir_ = std::make_unique<test::TempDir>(); }
    static void TearDownTestSuite() { dir_.reset(); }

    // Returns the full path of a clip, making it first if it is not there. A name outside the
    // recipes makes at() throw, unless a file of that name already exists in the directory: the
    // test of awkward paths relies on this for its copies.
    static std::string path(const std::string& name)
    {
        // testsrc produces RGB, which libx264 would otherwise keep as 4:4:4; asking for yuv420p
        // gives the common form of H.264.
        const std::vector<std::string> h264{"-c:v", "libx264", "-pix_fmt", "yuv420p"};
        // File name to frame rate and output options. Rates are written as fractions where a
        // decimal would not be exact, since ffmpeg takes the text as it stands.
        const std::map<std::string, std::pair<std::string, std::vector<std::string>>> recipes{
            {"h264_25.mp4", {"25", h264}},
            {"h264_2997.mp4", {"30000/1001", h264}},
            {"prores_2997.mov", {"30000/1001", {"-c:v", "prores_ks", "-timecode", "01:00:00:00"}}},
            {"prores_2997_df.mov",
             {"30000/1001", {"-c:v", "prores_ks", "-timecode", "00:59:59;28"}}},
            {"mpeg2_25.mxf", {"25", {"-c:v", "mpeg2video", "-timecode", "10:00:00:00"}}},
            {"h264_24_5.mp4", {"49/2", h264}},
            {"h264_50.mp4", {"50", h264}},
            {"h264_60.mp4", {"60", h264}},
            {"h264_5994.mp4", {"60000/1001", h264}},
            {"h264_12.mp4", {"12", h264}},
            {"raw_25.h264", {"25", {"-c:v", "libx264", "-f", "h264"}}},
        };
        auto file = *dir_ / name;
        if (!fs::exists(file)) {
            const auto& [rate, codec] = recipes.at(name);
            // One second of picture, so the frame count is the rate taken up to a whole frame: 25
            // frames at 25, 30 at 30000/1001 and 25 at 49/2.
            std::vector<std::string> args{"-f", "lavfi", "-i",
                                          "testsrc=size=64x36:duration=1:rate=" + rate};
            // The codec options have to stand between the input and the output name, as ffmpeg
            // applies options to the file that follows them.
            args.insert(args.end(), codec.begin(), codec.end());
            args.push_back(file.string());
            test::run_ffmpeg(args);
        }
        return file.string();
    }
    static const fs::path& dir() { return dir_->path(); }

private:
    // Null outside the suite's set-up and tear-down, so path() and dir() may be called only from
    // within its tests.
    static inline std::unique_ptr<test::TempDir> dir_;
};

// Runs each clip through probe_video, which should give ffprobe's answer, and then through the
// OpenCV probe alone. The two columns differ where OpenCV sees no tag or has to choose a label.
TEST_F(VideoMetaFiles, BothProbesReadRealFiles)
{
    struct Case {
        std::string file;
        Expected through_ffprobe;
        Expected through_opencv;
    };
    // Samples follow the label, not the real rate. The 24.5 clip lies as near to 24 as to 25, gets
    // 24, and its 25 frames of 2000 samples make 50000. The 12 clip gets 15, so its 12 frames of
    // 3200 samples make 38400.
    const std::vector<Case> cases{
        {"h264_25.mp4",
         {"25", {25, 1}, false, "01:00:00:00", 25, 48000},
         opencv_meta("25", {25, 1}, 25, 48000)},
        // 29.97 without a tag counts drop-frame.
        {"h264_2997.mp4",
         {"29.97 NDF", {30000, 1001}, true, "01:00:00;00", 30, 48048},
         NTSC_29_97_FALLBACK},
        // A tag decides the flag by its separator, whatever the rate.
        {"prores_2997.mov",
         {"29.97 NDF", {30000, 1001}, false, "01:00:00:00", 30, 48048},
         NTSC_29_97_FALLBACK},
        {"prores_2997_df.mov",
         {"29.97 NDF", {30000, 1001}, true, "00:59:59;28", 30, 48048},
         NTSC_29_97_FALLBACK},
        // MXF keeps the timecode and the duration in the container.
        {"mpeg2_25.mxf",
         {"25", {25, 1}, false, "10:00:00:00", 25, 48000},
         opencv_meta("25", {25, 1}, 25, 48000)},
        // The high rates have labels of their own; 59.94 without a tag is
        // not drop-frame (only the text 30000/1001 is).
        {"h264_50.mp4",
         {"50", {50, 1}, false, "01:00:00:00", 50, 48000},
         opencv_meta("50", {50, 1}, 50, 48000)},
        {"h264_60.mp4",
         {"60", {60, 1}, false, "01:00:00:00", 60, 48000},
         opencv_meta("60", {60, 1}, 60, 48000)},
        {"h264_5994.mp4",
         {"59.94 NDF", {60000, 1001}, false, "01:00:00:00", 60, 48048},
         opencv_meta("59.94 NDF", {60000, 1001}, 60, 48048)},
        // Rates outside the table: ffprobe gives no label (so no samples) but
        // counts real frames; OpenCV takes the nearest label, the earlier one
        // on a tie.
        {"h264_24_5.mp4",
         {"", {49, 2}, false, "01:00:00:00", 25, 0},
         opencv_meta("24", {24, 1}, 25, 50000)},
        {"h264_12.mp4",
         {"", {12, 1}, false, "01:00:00:00", 12, 0},
         opencv_meta("15", {15, 1}, 12, 38400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        expect_meta(probe_video(path(c.file)), path(c.file), c.through_ffprobe);
        expect_meta(_probe_opencv(path(c.file)), path(c.file), c.through_opencv);
    }
}

TEST_F(VideoMetaFiles, AwkwardPathsProbeThroughFfprobe)
{
    // Relative names that ffprobe would take for an option or a protocol.
    const std::vector<std::string> names{"with space.mp4", "it's \"quoted\".mp4",
                                         "\u00dcn\u00efc\u00f8d\u00e9 \u6620\u50cf.mp4",
                                         "-leading dash.mp4", "concat:clip.mp4"};
    auto source = path("h264_2997.mp4");
    // The bare names below are relative, so they are found only while the clip directory is the
    // working directory.
    ScopedWorkingDir working_dir(dir());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // The copy lands in the clip directory, so path(name) below finds it there and does not
        // look for a recipe.
        fs::copy_file(source, name);
        // Each name is tried bare and with its directory. The reported path must be the one given,
        // without any prefix added for ffprobe's sake.
        for (const auto& given : {name, path(name)}) {
            // drop_frame true shows that ffprobe, not the fallback, answered.
            expect_meta(_probe_ffprobe(given), given,
                        {"29.97 NDF", {30000, 1001}, true, "01:00:00;00", 30, 48048});
            expect_meta(_probe_opencv(given), given, NTSC_29_97_FALLBACK);
        }
    }
}

// Covers an ffprobe that cannot be started and one that starts but gives no usable answer. In both
// cases probe_video must go on to OpenCV instead of passing the error on.
TEST_F(VideoMetaFiles, WithoutUsableFfprobeTheFallbackAnswers)
{
    test::TempDir no_ffprobe;
    test::TempDir broken_ffprobe;
    std::ofstream(broken_ffprobe / "ffprobe") << "#!/bin/sh\n";
    // Present but without execute permission, which differs from the empty directory: the name is
    // found and still cannot be run.
    fs::permissions(broken_ffprobe / "ffprobe", fs::perms::owner_read);
    // This clip is tagged 00:59:59;28, so the fallback's 01:00:00:00 without drop-frame cannot be
    // mistaken for an answer from ffprobe. It is fetched before PATH is narrowed, so making it
    // does not depend on the narrowed PATH.
    auto file = path("prores_2997_df.mov");
    for (const auto& dir : {no_ffprobe.path(), broken_ffprobe.path()}) {
        SCOPED_TRACE(dir);
        // Replaces PATH instead of extending it, so that an ffprobe installed on the machine is
        // out of reach.
        ScopedEnv only("PATH", dir.string());
        EXPECT_THROW(_probe_ffprobe(file), IoError);
        expect_meta(probe_video(file), file, NTSC_29_97_FALLBACK);
    }
    // Good JSON with exit status 1, a rate of 0/0 with status 0, and text that is not JSON. The
    // first would give 25 frames per second if the status were ignored, which the 29.97 fallback
    // would expose.
    for (const auto& [output, status] : std::vector<std::pair<std::string, int>>{
             {R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1"}]})", 1},
             {R"({"streams":[{"codec_type":"video","r_frame_rate":"0/0"}]})", 0},
             {"not json", 0}}) {
        SCOPED_TRACE(output);
        StandInFfprobe stand_in(output, status);
        expect_meta(probe_video(file), file, NTSC_29_97_FALLBACK);
    }
}

TEST_F(VideoMetaFiles, FallbackFailuresNameThePath)
{
    auto missing = (dir() / "no such file.mov").string();
    // With both probes failing, the caller sees the fallback's message, not the one from ffprobe.
    EXPECT_EQ(failure_of([&] { probe_video(missing); }), "Could not open video file: " + missing);
    // A raw H.264 stream has no frame count that OpenCV can read.
    auto raw = path("raw_25.h264");
    // Calls the OpenCV probe directly, as probe_video might get an answer from ffprobe first.
    EXPECT_EQ(failure_of([&] { _probe_opencv(raw); }),
              "Could not read video metadata from: " + raw);
}

TEST(VideoMetaFfprobe, RunsFfprobeWithTheFixedArguments)
{
    // A valid answer lets every probe below succeed. The named films need not exist, because the
    // script never opens its arguments.
    StandInFfprobe stand_in(
        R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1"}]})", 0);
    // The path given and the last argument ffprobe should receive. An absolute path passes
    // unchanged, while a relative one gets "./" in front, so that -reel.mov is not read as an
    // option.
    for (const auto& [given, passed] : std::vector<std::pair<std::string, std::string>>{
             {"/films/reel 1.mov", "/films/reel 1.mov"},
             {"reel.mov", "./reel.mov"},
             {"-reel.mov", "./-reel.mov"}}) {
        // Has to come before the arguments are read, since this call is what makes the script
        // record them. The "./" must not leak into the reported path.
        EXPECT_EQ(_probe_ffprobe(given).path, given);
        EXPECT_EQ(stand_in.arguments(),
                  (std::vector<std::string>{"-v", "quiet", "-print_format", "json", "-show_streams",
                                            "-show_format", passed}));
    }
}

// Pins down how ffprobe's JSON is read. An empty or null tag gives way to the next name, and the
// stream's tags come before the format's. A semicolon in the tag found means drop-frame; with no
// tag, only the rate text 30000/1001 does. Absent and null are not the same: an absent rate reads
// as 24/1 and a null one fails, while a null duration is passed over on the stream but fails on
// the format.
TEST(VideoMetaFfprobe, ReadsJsonMembersOrFails)
{
    struct Case {
        std::string name;
        std::string output;
        std::optional<Expected> expected;  // nothing: the probe fails
        // The script's exit status, left out of the rows except where a failing ffprobe is the
        // point.
        int status = 0;
    };
    // 10.01 s at 30000/1001 is exactly 300 frames, and 300 times 1601.6 samples is 480480. The row
    // with a non-zero exit status uses the same text, so that only the status can make it fail.
    const std::string ntsc =
        R"({"streams":[{"codec_type":"video","r_frame_rate":"30000/1001","duration":"10.01"}]})";
    // One second at 25: 25 frames of 1920 samples. Shared by rows whose unusual member should
    // leave the plain answer unchanged.
    const Expected pal_second{"25", {25, 1}, false, "01:00:00:00", 25, 48000};
    // Frame counts that fall on a half go to the even number: 0.1875 s at 24 is 4.5 and gives 4,
    // while 0.0625 s is 1.5 and gives 2. Samples are counted from the rounded frames, so 4 frames
    // of 2000 make 8000 although 0.1875 s would be 9000. A stream duration of "0" counts as
    // present and gives 0 frames, even with 5 s on the format.
    const std::vector<Case> cases{
        {"29.97 without a tag counts drop-frame", ntsc,
         Expected{"29.97 NDF", {30000, 1001}, true, "01:00:00;00", 300, 480480}},
        {"a tag without a semicolon is non-drop",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"30000/1001","duration":"10.01","tags":{"timecode":"00:59:59:00"}}]})",
         Expected{"29.97 NDF", {30000, 1001}, false, "00:59:59:00", 300, 480480}},
        {"a semicolon tag at 25 is drop-frame",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"2","tags":{"timecode":"10:00:00;00"}}]})",
         Expected{"25", {25, 1}, true, "10:00:00;00", 50, 96000}},
        {"empty stream tag gives way to the format's TIMECODE",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1","tags":{"timecode":""}}],"format":{"tags":{"TIMECODE":"02:00:00:00"}}})",
         Expected{"25", {25, 1}, false, "02:00:00:00", 25, 48000}},
        {"TIMECODE on the stream is not read",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1","tags":{"TIMECODE":"02:00:00;00"}}]})",
         pal_second},
        {"null timecode gives way to time_code, before the format's tags",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1","tags":{"timecode":null,"time_code":"03:00:00:00"}}],"format":{"tags":{"timecode":"04:00:00:00"}}})",
         Expected{"25", {25, 1}, false, "03:00:00:00", 25, 48000}},
        {"format time_code after an empty format timecode",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1"}],"format":{"tags":{"timecode":"","time_code":"05:00:00;00"}}})",
         Expected{"25", {25, 1}, true, "05:00:00;00", 25, 48000}},
        {"the first video stream is used and later ones are not examined",
         R"({"streams":[{"codec_type":"audio","r_frame_rate":"0/0"},{"codec_type":"video","r_frame_rate":"25/1","duration":"1"},7]})",
         pal_second},
        {"2997/100 is 29.97 but not drop-frame",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"2997/100","duration":"10"}]})",
         Expected{"29.97 NDF", {2997, 100}, false, "01:00:00:00", 300, 480480}},
        {"60000/2002 is not the text 30000/1001",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"60000/2002","duration":"10.01"}]})",
         Expected{"29.97 NDF", {60000, 2002}, false, "01:00:00:00", 300, 480480}},
        {"50/1 is labelled 50",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"50/1","duration":"2"}]})",
         Expected{"50", {50, 1}, false, "01:00:00:00", 100, 96000}},
        {"60000/1001 is labelled 59.94 NDF",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"60000/1001","duration":"2.002"}]})",
         Expected{"59.94 NDF", {60000, 1001}, false, "01:00:00:00", 120, 96096}},
        {"20/1 has no label, so no samples, but its frames are counted",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"20/1","duration":"2"}]})",
         Expected{"", {20, 1}, false, "01:00:00:00", 40, 0}},
        {"4.5 frames round to 4",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"24/1","duration":"0.1875"}]})",
         Expected{"24", {24, 1}, false, "01:00:00:00", 4, 8000}},
        {"1.5 frames round to 2",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"24/1","duration":"0.0625"}]})",
         Expected{"24", {24, 1}, false, "01:00:00:00", 2, 4000}},
        {"the format's duration when the stream has none",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1"}],"format":{"duration":"2.0"}})",
         Expected{"25", {25, 1}, false, "01:00:00:00", 50, 96000}},
        {"a null stream duration reads as absent",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":null}],"format":{"duration":"1"}})",
         pal_second},
        {"an empty stream duration reads as absent",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":""}],"format":{"duration":"1"}})",
         pal_second},
        {"a zero stream duration is used",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"0"}],"format":{"duration":"5"}})",
         Expected{"25", {25, 1}, false, "01:00:00:00", 0, 0}},
        {"no duration anywhere", R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1"}]})",
         Expected{"25", {25, 1}, false, "01:00:00:00", 0, 0}},
        {"an absent rate is 24/1", R"({"streams":[{"codec_type":"video","duration":"1"}]})",
         Expected{"24", {24, 1}, false, "01:00:00:00", 24, 48000}},
        {"0/1 has no label and no frames",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"0/1","duration":"1"}]})",
         Expected{"", {0, 1}, false, "01:00:00:00", 0, 0}},
        {"white space and signs around the numbers",
         "{\"streams\":[{\"codec_type\":\"video\",\"r_frame_rate\":\" +25 / 1\\t\",\"duration\":\" "
         "+0.1e1\\n\"}]}",
         pal_second},
        {"a signed rate",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"-25/-1","duration":"1"}]})",
         Expected{"25", {-25, -1}, false, "01:00:00:00", 25, 48000}},

        {"a non-zero exit status", ntsc, std::nullopt, 1},
        {"not JSON", "streams", std::nullopt},
        {"no output", "", std::nullopt},
        {"a top level that is not an object", "[]", std::nullopt},
        {"bytes that are not UTF-8",
         "{\"streams\":[{\"codec_type\":\"video\",\"tags\":{\"timecode\":\"\xff\"}}]}",
         std::nullopt},
        {"no streams", R"({"format":{"duration":"1"}})", std::nullopt},
        {"streams that are not an array", R"({"streams":{"codec_type":"video"}})", std::nullopt},
        {"null streams", R"({"streams":null})", std::nullopt},
        {"no video stream", R"({"streams":[{"codec_type":"audio"}]})", std::nullopt},
        {"a stream before the video stream that is not an object",
         R"({"streams":["audio",{"codec_type":"video"}]})", std::nullopt},
        {"rate 0/0", R"({"streams":[{"codec_type":"video","r_frame_rate":"0/0"}]})", std::nullopt},
        {"rate without a slash", R"({"streams":[{"codec_type":"video","r_frame_rate":"25"}]})",
         std::nullopt},
        {"rate with a decimal fraction",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"29.97/1"}]})", std::nullopt},
        {"rate with words", R"({"streams":[{"codec_type":"video","r_frame_rate":"a/b"}]})",
         std::nullopt},
        {"rate with two slashes",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"30000/1001/1"}]})", std::nullopt},
        {"rate with an empty part", R"({"streams":[{"codec_type":"video","r_frame_rate":"/1"}]})",
         std::nullopt},
        {"rate with a doubled sign",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"+-25/1"}]})", std::nullopt},
        {"rate beyond 64 bits",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"99999999999999999999/1"}]})",
         std::nullopt},
        {"null rate", R"({"streams":[{"codec_type":"video","r_frame_rate":null}]})", std::nullopt},
        {"numeric rate", R"({"streams":[{"codec_type":"video","r_frame_rate":25}]})", std::nullopt},
        {"duration that is not a number",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1 s"}]})",
         std::nullopt},
        {"hexadecimal duration",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"0x10"}]})",
         std::nullopt},
        {"infinite duration",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"inf"}]})",
         std::nullopt},
        {"duration nan",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"nan"}]})",
         std::nullopt},
        {"duration beyond double range",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1e400"}]})",
         std::nullopt},
        {"frame count beyond 64 bits",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1e300"}]})",
         std::nullopt},
        {"numeric stream duration",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":10}]})",
         std::nullopt},
        {"null format duration",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1"}],"format":{"duration":null}})",
         std::nullopt},
        {"format that is not an object",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1"}],"format":[]})", std::nullopt},
        {"stream tags that are not an object",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1","tags":"x"}]})",
         std::nullopt},
        {"format tags that are not an object",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1"}],"format":{"tags":null}})",
         std::nullopt},
        {"a stream timecode that is not text",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1","tags":{"timecode":1}}]})",
         std::nullopt},
        {"a format timecode that is not text",
         R"({"streams":[{"codec_type":"video","r_frame_rate":"25/1","duration":"1"}],"format":{"tags":{"TIMECODE":false}}})",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each row, gone at the end of the loop body, so no row can see the
        // output or status of another.
        StandInFfprobe stand_in(c.output, c.status);
        if (c.expected) {
            // Asks the ffprobe probe directly: probe_video would hide a failure behind the
            // fallback. clip.mov does not exist, and the script does not need it.
            expect_meta(_probe_ffprobe("clip.mov"), "clip.mov", *c.expected);
        } else {
            // Every failure is a raze::Error, never a JSON library exception.
            EXPECT_THROW(_probe_ffprobe("clip.mov"), Error);
        }
    }
}

}  // namespace
}  // namespace raze::pipeline
