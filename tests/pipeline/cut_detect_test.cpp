#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "errors/errors.h"
#include "pipeline/cut_detect.h"
#include "pipeline/cut_detect_internal.h"
#include "pipeline/pass_capture.h"
#include "test_support.h"

namespace raze::pipeline {

using base::Edit;

// Failed comparisons of edit lists print the edits, not their bytes.
void PrintTo(const Edit& e, std::ostream* out)
{
    *out << e.kind << " " << e.start_frame << "-" << e.end_frame
         << (e.split_field ? " split field" : "");
}

namespace {

using scene_detect::FrameNumber;
using scene_detect::FrameTime;
using scene_detect::Position;
using scene_detect::SceneList;

TEST(AsFrames, EveryFormOfPosition)
{
    struct Case {
        Position value;
        double fps;
        std::int64_t frames;
    };
    const Case cases[] = {
        {FrameNumber{250}, 25.0, 250},
        {FrameNumber{}, 25.0, 0},  // unset: not a number of seconds either
        {FrameTime(412), 0.0, 412},
        {4.0, 25.0, 100},
        {0.1, 25.0, 2},  // 2.5 goes to the even neighbour
        {0.3, 25.0, 8},  // 7.5 goes to the even neighbour
        {-0.1, 25.0, -2},
        {4.0, 0.0, 0},
        {std::string("4.0"), 25.0, 100},
        {std::string(" 0.3\n"), 25.0, 8},
        {std::string("+1e1"), 24.0, 240},
        {std::string("4.0 s"), 25.0, 0},
        {std::string(""), 25.0, 0},
        {std::string("nan"), 25.0, 0},
        {std::nan(""), 25.0, 0},
        {std::monostate{}, 25.0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_as_frames(c.value, c.fps), c.frames) << "case index " << (&c - cases);
    }
}

TEST(AsFrames, InfiniteProductIsAnError)
{
    EXPECT_THROW(_as_frames(std::numeric_limits<double>::infinity(), 25.0), InvalidValueError);
    EXPECT_THROW(_as_frames(std::string("-inf"), 25.0), InvalidValueError);
    EXPECT_THROW(_as_frames(1e300, 1e300), InvalidValueError);
}

SceneList frame_scenes(std::initializer_list<std::pair<std::int64_t, std::int64_t>> spans)
{
    SceneList scenes;
    for (auto [start, end] : spans) scenes.emplace_back(FrameNumber{start}, FrameNumber{end});
    return scenes;
}

Edit hard(std::int64_t frame)
{
    return {frame, frame, "hard", std::nullopt};
}
// A hard cut between the two fields of the frame.
Edit split(std::int64_t frame)
{
    Edit edit = hard(frame);
    edit.split_field = true;
    return edit;
}
Edit dissolve(std::int64_t from, std::int64_t to)
{
    return {from, to, "dissolve", std::nullopt};
}

TEST(EditsFromScenes, ScenesBecomeEdits)
{
    struct Case {
        SceneList scenes;
        std::vector<Edit> edits;
    };
    const std::vector<Case> cases = {
        {frame_scenes({{0, 100}, {100, 250}, {250, 400}}), {hard(100), hard(250)}},
        {frame_scenes({{0, 100}, {112, 250}}), {dissolve(100, 112)}},
        {frame_scenes({{0, 100}, {90, 250}}), {hard(90)}},
        {frame_scenes({{0, 400}}), {}},
        {frame_scenes({}), {}},
        // Out of time order: sorted by start, equal starts keep scene order.
        {frame_scenes({{0, 400}, {300, 500}, {0, 100}}), {hard(0), hard(300)}},
        {frame_scenes({{0, 100}, {250, 400}, {100, 200}}), {dissolve(100, 250), hard(100)}},
    };
    for (const auto& c : cases) EXPECT_EQ(edits_from_scenes(c.scenes, 25.0), c.edits);
}

TEST(EditsFromScenes, SecondsAreReadWithTheFrameRate)
{
    const SceneList scenes{{0.0, 4.0}, {std::string("4.0"), 8.0}, {8.48, 10.0}};
    EXPECT_EQ(edits_from_scenes(scenes, 25.0), (std::vector<Edit>{hard(100), dissolve(200, 212)}));
    // Without a frame rate every position in seconds is frame 0.
    EXPECT_EQ(edits_from_scenes(scenes, 0.0), (std::vector<Edit>{hard(0), hard(0)}));
}

TEST(GridPositions, TimesCountOnlyWhenTheRateVaries)
{
    using Times = std::vector<std::optional<std::int64_t>>;
    struct Case {
        Times times;
        base::Rational time_base, stream_rate, grid_rate;
        std::vector<std::int64_t> positions;  // empty: frames are counted
    };
    const Case cases[] = {
        // Steady at the stream's rate (jitter under half a frame), whatever the grid.
        {{1000, 1040, 1081, 1119}, {1, 1000}, {25, 1}, {24, 1}, {}},
        {{0, 1001, 2002}, {1, 30000}, {30000, 1001}, {30000, 1001}, {}},
        // 10 fps, then 30: by time on the grid, the end one frame on.
        {{0, 3, 6, 9, 10, 11}, {1, 30}, {30, 1}, {30, 1}, {0, 3, 6, 9, 10, 11, 12}},
        {{0, 3, 6, 9, 10, 11}, {1, 30}, {30, 1}, {60000, 1001}, {0, 6, 12, 18, 20, 22, 24}},
        // A stream rate that no frame follows, or none at all.
        {{0, 100, 200, 300}, {1, 1000}, {90000, 1}, {30, 1}, {0, 3, 6, 9, 12}},
        {{0, 100, 200}, {1, 1000}, {0, 1}, {10, 1}, {0, 1, 2, 3}},
        // Nothing to go by.
        {{0}, {1, 1000}, {25, 1}, {30, 1}, {}},
        {{0, std::nullopt, 300}, {1, 1000}, {25, 1}, {30, 1}, {}},
        {{0, 100, 300}, {0, 1}, {25, 1}, {30, 1}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_grid_positions(c.times, c.time_base, c.stream_rate, c.grid_rate), c.positions)
            << "case index " << (&c - cases);
    }
}

// Phone footage: 3 s of red at 10 fps, then a moving pattern and blue at 30
// fps, cut at 3.0 s and 6.0 s. The cuts land at their times on a 30 fps grid,
// not at their counts of frames (30 and 120 of 210).
TEST(CutDetect, VariableRatePictureIsPlacedByTime)
{
    test::TempDir dir;
    const auto clip = dir / "phone.mp4";
    test::run_ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x90:r=30:d=3", "-f", "lavfi", "-i",
                      "testsrc2=s=160x90:r=30:d=3", "-f", "lavfi", "-i",
                      "color=c=blue:s=160x90:r=30:d=3", "-filter_complex",
                      "[0][1][2]concat=n=3,select='gte(t,3)+not(mod(n,3))',format=yuv420p",
                      "-fps_mode", "vfr", "-c:v", "libx264", clip.string()});
    for (const auto& grid : {std::optional<base::Rational>{}, std::optional<base::Rational>{30}}) {
        const auto found = detect_cuts(clip.string(), base::CONTENT_DETECTOR_THRESHOLD, {}, grid);
        EXPECT_EQ(found.edits, (std::vector<Edit>{hard(90), hard(180)}));
        EXPECT_EQ(found.frame_count, 270);
    }
    const auto on_50 = detect_cuts(clip.string(), base::CONTENT_DETECTOR_THRESHOLD, {}, 50);
    EXPECT_EQ(on_50.edits, (std::vector<Edit>{hard(150), hard(300)}));
    EXPECT_EQ(on_50.frame_count, 450);
}

// Flat shots of dark or saturated colour are pictures, not black: the cuts on
// either side of them stay two hard cuts and never merge into a dip to black.
TEST(CutDetect, DarkColoursAreNotBlack)
{
    struct Case {
        std::vector<std::string> shots;  // lavfi sources, 24 fps, 160x90
        int seconds;                     // length of every shot
        std::vector<Edit> edits;
    };
    const std::vector<Case> cases = {
        {{"testsrc2", "color=c=navy", "smptebars", "color=c=orange"},
         1,
         {hard(24), hard(48), hard(72)}},
        {{"testsrc2", "smptebars", "color=c=darkred", "color=c=navy", "rgbtestsrc"},
         2,
         {hard(48), hard(96), hard(144), hard(192)}},
        // Dark grey, dark brown, dark green.
        {{"testsrc2", "color=c=0x303030", "smptebars", "color=c=0x300c00", "testsrc2",
          "color=c=0x002400", "rgbtestsrc"},
         1,
         {hard(24), hard(48), hard(72), hard(96), hard(120), hard(144)}},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        std::vector<std::string> args;
        std::string graph;
        for (std::size_t i = 0; i < c.shots.size(); ++i) {
            const auto& shot = c.shots[i];
            const char* separator = shot.find('=') == std::string::npos ? "=" : ":";
            args.insert(args.end(),
                        {"-f", "lavfi", "-i",
                         shot + separator + "s=160x90:r=24:d=" + std::to_string(c.seconds)});
            graph += "[" + std::to_string(i) + ":v]";
        }
        graph += "concat=n=" + std::to_string(c.shots.size()) + ",format=yuv420p[v]";
        const auto clip = dir / "shots.mp4";
        args.insert(args.end(),
                    {"-filter_complex", graph, "-map", "[v]", "-c:v", "libx264", clip.string()});
        test::run_ffmpeg(args);
        EXPECT_EQ(detect_cuts(clip.string()).edits, c.edits) << c.shots[1];
    }
}

// A shot whose whole frame changes every frame (a cellular automaton) changes
// as much from one frame to the next as a cut does; the cuts into and out of
// it are changes of the picture's statistics, and are found.
TEST(CutDetect, CutsAroundAWholeFrameMovingPattern)
{
    test::TempDir dir;
    const auto clip = dir / "patterns.mp4";
    test::run_ffmpeg(
        {"-f", "lavfi", "-i", "mandelbrot=s=320x180:r=25,trim=duration=2", "-f", "lavfi", "-i",
         "cellauto=s=320x180:r=25:rule=110:random_fill_ratio=0.5:random_seed=7,"
         "trim=duration=2",
         "-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=2", "-filter_complex",
         "[0][1][2]concat=n=3,format=yuv420p[v]", "-map", "[v]", "-c:v", "libx264", clip.string()});
    EXPECT_EQ(detect_cuts(clip.string()).edits, (std::vector<Edit>{hard(50), hard(100)}));
}

// ffmpeg's fadeblack eases: it spends a few frames getting to black and the
// rest coming out of it, so the way in reads as a cut onto a dimmed frame, or
// out of heavy motion as no cut at all. Each dip is still one edit. The last
// frames of an eased fade-in differ from the picture by less than the coding
// noise, so its end may come a few frames early. A long dissolve between
// moving shots looks like a blend only near its middle, and is still found
// whole.
TEST(CutDetect, DipsAndLongDissolvesAreOneEditEach)
{
    struct Dip {
        std::int64_t start;  // first frame that is not wholly the outgoing picture
        std::int64_t end;    // first frame wholly on the incoming picture
        std::int64_t slack;  // frames either bound may be off
    };
    struct Case {
        std::vector<std::string> inputs_and_graph;  // ffmpeg arguments before the output
        std::vector<Dip> dips;
    };
    const auto footage = test::shared_dir() / "eval-dev";
    const std::vector<Case> cases = {
        // An 8-frame and a 24-frame dip between test patterns.
        {{"-f", "lavfi", "-i", "testsrc2=s=160x90:r=25:d=2", "-f", "lavfi", "-i",
          "smptebars=s=160x90:r=25:d=2", "-f", "lavfi", "-i",
          "testsrc2=s=160x90:r=25:d=2,hue=h=140", "-filter_complex",
          "[0][1]xfade=transition=fadeblack:duration=0.32:offset=1.6[a];"
          "[a][2]xfade=transition=fadeblack:duration=0.96:offset=2.64,format=yuv420p[v]"},
         {{41, 48, 0}, {67, 90, 3}}},
        // A 20-frame dip from a fluttering bird to a still photograph.
        {{"-r", "25", "-i", (footage / "d03_h264_540p2997.mp4").string(), "-r", "25", "-i",
          (footage / "d02_prores_540p25.mov").string(), "-filter_complex",
          "[0:v]trim=end_frame=60,setpts=N/(25*TB),scale=320:180,setsar=1[a];"
          "[1:v]trim=start_frame=90:end_frame=130,setpts=N/(25*TB),scale=320:180,setsar=1[b];"
          "[a][b]xfade=transition=fadeblack:duration=0.8:offset=1.6,format=yuv420p[v]"},
         {{41, 60, 2}}},
        // A 30-frame dissolve from a crowd walking to a diver swimming.
        {{"-r", "25", "-i", (footage / "d03_h264_540p2997.mp4").string(), "-filter_complex",
          "[0:v]trim=start_frame=280:end_frame=330,setpts=N/(25*TB),scale=320:180,setsar=1[a];"
          "[0:v]trim=start_frame=120:end_frame=180,setpts=N/(25*TB),scale=320:180,setsar=1[b];"
          "[a][b]xfade=transition=fade:duration=1.2:offset=0.8,format=yuv420p[v]"},
         {{21, 50, 2}}},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const auto clip = dir / "dips.mp4";
        auto args = c.inputs_and_graph;
        args.insert(args.end(), {"-map", "[v]", "-c:v", "libx264", clip.string()});
        test::run_ffmpeg(args);
        const auto edits = detect_cuts(clip.string()).edits;
        ASSERT_EQ(edits.size(), c.dips.size()) << ::testing::PrintToString(edits);
        for (std::size_t i = 0; i < edits.size(); ++i) {
            EXPECT_EQ(edits[i].kind, "dissolve") << i;
            EXPECT_LE(std::abs(edits[i].start_frame - c.dips[i].start), c.dips[i].slack) << i;
            EXPECT_LE(std::abs(edits[i].end_frame - c.dips[i].end), c.dips[i].slack) << i;
        }
    }
}

// A steady scroll or pan changes every coarse cell evenly, as a dissolve does;
// one continuous moving shot is still no edit, while a dissolve between two
// moving patterns still is one.
TEST(CutDetect, MovingPicturesAreNotDissolves)
{
    const std::vector<std::string> shots = {
        // Scrolling colour bars, a moving box, a running clock.
        "testsrc2=s=160x90:r=25:d=2",
        // A grey pattern sliding sideways, and one sliding diagonally.
        "color=c=gray:s=160x90:r=25:d=4,format=gray,geq=lum='128+100*sin((X+3*N)/7)*cos(Y/5)'",
        "color=c=gray:s=160x90:r=25:d=4,format=gray,geq=lum='128+100*sin((X+Y+2*N)/11)'",
        // Pans over stills.
        "mandelbrot=s=640x360:r=25,trim=end_frame=1,loop=loop=100:size=1,"
        "crop=320:180:x='2*n':y='n/2',setpts=N/25/TB",
        "smptehdbars=s=640x360:r=25,trim=end_frame=1,loop=loop=100:size=1,"
        "crop=320:180:x='2*n':y=0,setpts=N/25/TB",
    };
    test::TempDir dir;
    const auto clip = dir / "shot.mp4";
    for (const auto& shot : shots) {
        test::run_ffmpeg({"-f", "lavfi", "-i", shot, "-frames:v", "100", "-c:v", "libx264",
                          "-pix_fmt", "yuv420p", clip.string()});
        EXPECT_EQ(detect_cuts(clip.string()).edits, std::vector<Edit>{}) << shot;
    }

    // A 10-frame fade from the scrolling pattern to colour bars, blending
    // frames 26-34.
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90:r=25:d=2", "-f", "lavfi", "-i",
                      "smptebars=s=160x90:r=25:d=2", "-filter_complex",
                      "[0][1]xfade=transition=fade:duration=0.4:offset=1,format=yuv420p[v]", "-map",
                      "[v]", "-c:v", "libx264", clip.string()});
    EXPECT_EQ(detect_cuts(clip.string()).edits, std::vector<Edit>{dissolve(26, 35)});
}

// Interlaced pictures are analysed by field: a cut between the two fields of
// a frame is one hard cut on that frame, the first to show the incoming
// shot, marked as split; a cut between frames is not marked. 3:2 pulldown
// (film at 23.976 telecined to 29.97) puts half of the film's cuts between
// fields: film frame 4k + 2 and 4k + 3 start in the second field of video
// frame 5k + 2 and 5k + 3.
TEST(CutDetect, InterlacedCutsBetweenFieldsAreOneCutOnTheMixedFrame)
{
    struct Case {
        std::string file;
        std::string size_and_rate;        // of the shots
        std::vector<std::string> shots;   // lavfi sources with their lengths
        std::string interlacing;          // filters after the shots are joined
        std::vector<std::string> coding;  // ffmpeg's output options
        std::vector<Edit> edits;
    };
    const std::vector<Case> cases = {
        // Film cut at 26, 51, 98 and 147.
        {"telecined.mov",
         "s=320x240:r=24000/1001",
         {"testsrc2,trim=end_frame=26", "smptebars,trim=end_frame=25",
          "testsrc2,hue=h=120,vflip,trim=end_frame=47", "rgbtestsrc,trim=end_frame=49",
          "testsrc2,hue=h=240,trim=end_frame=53"},
         "telecine=pattern=23,format=yuv420p",
         {"-c:v", "libx264", "-flags", "+ildct+ilme", "-top", "1"},
         {split(32), split(63), split(122), split(183)}},
        // 50 fields a second, cut at fields 61 (the second of frame 30) and 120.
        {"576i50.mxf",
         "s=720x576:r=50",
         {"testsrc2,trim=end_frame=61", "smptebars,hue=h=60,trim=end_frame=59",
          "testsrc2,hue=h=120,vflip,trim=end_frame=40"},
         "interlace=scan=tff,format=yuv420p",
         {"-c:v", "mpeg2video", "-q:v", "4", "-flags", "+ildct+ilme", "-top", "1"},
         {split(30), hard(60)}},
        // The same at 59.94 fields a second, bottom field first.
        {"480i.mov",
         "s=720x480:r=60000/1001",
         {"testsrc2,trim=end_frame=61", "smptebars,hue=h=60,trim=end_frame=59",
          "testsrc2,hue=h=120,vflip,trim=end_frame=40"},
         "interlace=scan=bff,format=yuv422p10le",
         {"-c:v", "prores_ks", "-flags", "+ildct", "-top", "0"},
         {split(30), hard(60)}},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        std::vector<std::string> args;
        std::string graph;
        for (std::size_t i = 0; i < c.shots.size(); ++i) {
            const auto comma = c.shots[i].find(',');
            const std::string source = c.shots[i].substr(0, comma) + "=" + c.size_and_rate;
            args.insert(args.end(), {"-f", "lavfi", "-i", source + c.shots[i].substr(comma)});
            graph += "[" + std::to_string(i) + ":v]";
        }
        graph += "concat=n=" + std::to_string(c.shots.size()) + "," + c.interlacing + "[v]";
        args.insert(args.end(), {"-filter_complex", graph, "-map", "[v]"});
        args.insert(args.end(), c.coding.begin(), c.coding.end());
        const auto clip = dir / c.file;
        args.push_back(clip.string());
        test::run_ffmpeg(args);

        PassCapture capture;
        const auto found = detect_cuts(clip.string(), base::CONTENT_DETECTOR_THRESHOLD, {},
                                       std::nullopt, &capture);
        EXPECT_EQ(found.edits, c.edits) << c.file;
        std::vector<Edit> again;
        for (const ScoredEdit& scored : capture.trace.edits_at(1.0)) again.push_back(scored.edit);
        EXPECT_EQ(again, found.edits) << c.file;
    }
}

// 126 frames at 25 fps, 160x90: a moving pattern; a cut at 30 to a flat
// colour; a cut at 50 to a 6-frame shot; a cut at 56 to colour bars with a
// 2-frame flash at 66; a 10-frame fade dissolve (xfade) from 76 into a flat
// green, whose blended frames are 77 to 85.
class CutDetectClip : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new test::TempDir();
        test::run_ffmpeg({"-f",
                          "lavfi",
                          "-i",
                          "testsrc2=s=160x90:r=25:d=1.2",
                          "-f",
                          "lavfi",
                          "-i",
                          "color=c=0x3050a0:s=160x90:r=25:d=0.8",
                          "-f",
                          "lavfi",
                          "-i",
                          "color=c=orange:s=160x90:r=25:d=0.24",
                          "-f",
                          "lavfi",
                          "-i",
                          "smptehdbars=s=160x90:r=25:d=1.2",
                          "-f",
                          "lavfi",
                          "-i",
                          "color=c=0x20a040:s=160x90:r=25:d=2",
                          "-filter_complex",
                          "[3:v]eq=brightness=0.6:enable='between(n,10,11)'[bars];"
                          "[bars][4:v]xfade=transition=fade:duration=0.4:offset=0.8[x];"
                          "[0:v][1:v][2:v][x]concat=n=4,format=yuv420p[v]",
                          "-map",
                          "[v]",
                          "-c:v",
                          "libx264",
                          "-crf",
                          "16",
                          clip().string()});
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    static std::filesystem::path clip() { return *dir_ / "edits.mp4"; }

    static constexpr std::int64_t FRAMES = 126;
    static inline test::TempDir* dir_ = nullptr;
};

TEST_F(CutDetectClip, FindsTheExactEdits)
{
    const std::vector<Edit> expected{hard(30), hard(50), hard(56), dissolve(77, 86)};
    const auto found = detect_cuts(clip().string());
    EXPECT_EQ(found.edits, expected);
    EXPECT_EQ(found.frame_count, FRAMES);
}

// The pass keeps what finds its edits again at another sensitivity, without
// decoding: at 1 the run's own edits, each cut scoring at least 1.
TEST_F(CutDetectClip, KeptScoresFindTheEditsAgainWithoutDecoding)
{
    PassCapture capture;
    const auto found =
        detect_cuts(clip().string(), base::CONTENT_DETECTOR_THRESHOLD, {}, std::nullopt, &capture);
    ASSERT_TRUE(capture.trace.edits_at);
    EXPECT_EQ(capture.trace.strength.size(), static_cast<std::size_t>(FRAMES));
    const std::int64_t decoded = _decoded_frames();
    std::vector<Edit> again;
    for (const ScoredEdit& scored : capture.trace.edits_at(1.0)) {
        again.push_back(scored.edit);
        if (scored.edit.kind == "hard") {
            EXPECT_GE(scored.score, 1.0) << scored.edit.start_frame;
        }
    }
    EXPECT_EQ(again, found.edits);
    EXPECT_GE(capture.trace.edits_at(2.0).size(), found.edits.size());
    EXPECT_LE(capture.trace.edits_at(0.5).size(), found.edits.size());
    EXPECT_EQ(_decoded_frames(), decoded);
}

TEST_F(CutDetectClip, ReportsEveryFrameOnceAndNeverAfterReturning)
{
    std::vector<std::int64_t> frames;
    bool returned = false;
    detect_cuts(clip().string(), base::CONTENT_DETECTOR_THRESHOLD,
                [&](std::int64_t frame, std::int64_t total) {
                    EXPECT_FALSE(returned);
                    EXPECT_EQ(total, FRAMES);
                    frames.push_back(frame);
                });
    returned = true;
    ASSERT_EQ(static_cast<std::int64_t>(frames.size()), FRAMES);
    for (std::int64_t i = 0; i < FRAMES; ++i) EXPECT_EQ(frames[static_cast<std::size_t>(i)], i);
}

TEST_F(CutDetectClip, CancellingOnTheFirstFrameEndsDetection)
{
    int calls = 0;
    EXPECT_THROW(detect_cuts(clip().string(), base::CONTENT_DETECTOR_THRESHOLD,
                             [&](std::int64_t, std::int64_t) {
                                 ++calls;
                                 throw CancelledError("Cancelled.");
                             }),
                 CancelledError);
    EXPECT_EQ(calls, 1);
}

TEST_F(CutDetectClip, UnreadableFilesNameTheFile)
{
    test::TempDir dir;
    const auto truncated = dir / "truncated.mp4";
    std::filesystem::copy_file(clip(), truncated);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(truncated) / 2);
    const auto text = dir / "notes.mov";
    std::ofstream(text) << "not a video\n";
    const auto missing = dir / "missing.mov";
    for (const auto& path : {truncated, text, missing}) {
        try {
            detect_cuts(path.string());
            ADD_FAILURE() << path << " was read";
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace raze::pipeline
