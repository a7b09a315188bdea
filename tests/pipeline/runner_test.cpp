#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "pipeline/runner.h"
#include "pipeline/runner_internal.h"
#include "test_support.h"

namespace raze::pipeline {

using base::Edit;
namespace {

namespace fs = std::filesystem;
using Report = std::pair<std::string, int>;

TEST(DefaultOutputPath, ExamplesWithBothSeparatorRules)
{
    struct Case {
        std::string video;
        std::vector<int> sizes;
        std::string posix;
        std::string windows;
    };
    const std::vector<Case> cases{
        {"/media/reel1.mov",
         {4, 2, 2},
         "/media/reel1_Spots_2-4Frame.aaf",
         "/media/reel1_Spots_2-4Frame.aaf"},
        {"/media/reel1.final.mp4",
         {0},
         "/media/reel1.final_Spots_0Frame.aaf",
         "/media/reel1.final_Spots_0Frame.aaf"},
        {"/media/.mov", {}, "/media/.mov_Spots_2Frame.aaf", "/media/.mov_Spots_2Frame.aaf"},
        {"/media/reels.old/clip",
         {6},
         "/media/reels.old/clip_Spots_6Frame.aaf",
         "/media/reels.old/clip_Spots_6Frame.aaf"},
        {"/m/x.MOV",
         {6, 5, 4, 3, 2, 1, 0},
         "/m/x_Spots_0-1-2-3-4-5-6Frame.aaf",
         "/m/x_Spots_0-1-2-3-4-5-6Frame.aaf"},
        {"..mov", {1}, "..mov_Spots_1Frame.aaf", "..mov_Spots_1Frame.aaf"},
        {"a..mov", {1}, "a._Spots_1Frame.aaf", "a._Spots_1Frame.aaf"},
        // A backslash separates components only under the Windows rule.
        {"C:\\reels.v2\\clip",
         {2},
         "C:\\reels_Spots_2Frame.aaf",
         "C:\\reels.v2\\clip_Spots_2Frame.aaf"},
        {"C:\\media\\.mov",
         {2},
         "C:\\media\\_Spots_2Frame.aaf",
         "C:\\media\\.mov_Spots_2Frame.aaf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(_default_output_path(c.video, c.sizes, false), c.posix) << c.video;
        EXPECT_EQ(_default_output_path(c.video, c.sizes, true), c.windows) << c.video;
    }
}

TEST(TracksForSelections, DistinctAscendingPairs)
{
    EXPECT_EQ(tracks_for_selections({4, 2, 2}),
              (std::vector<std::string>{"Spots - 2 Frame Overlap A", "Spots - 2 Frame Overlap B",
                                        "Spots - 4 Frame Overlap A", "Spots - 4 Frame Overlap B"}));
    EXPECT_EQ(tracks_for_selections({0}),
              (std::vector<std::string>{"Edit Points Only A", "Edit Points Only B"}));
    EXPECT_TRUE(tracks_for_selections({}).empty());
}

TEST(DetectionReport, PercentagesAndGrouping)
{
    const std::vector<std::tuple<std::int64_t, std::int64_t, long long>> percents{
        {0, 0, 10}, {1, 0, 70},   {2, 0, 130}, {1, 8, 18},    {3, 8, 22 + 10},
        {8, 8, 70}, {0, 100, 10}, {9, 8, 78},  {-5, 10, -20},
    };
    for (const auto& [current, total, expected] : percents) {
        EXPECT_EQ(_detection_percent(current, total), expected) << current << "/" << total;
    }
    EXPECT_EQ(_group_digits(8192), "8,192");
    EXPECT_EQ(_group_digits(48000), "48,000");
    EXPECT_EQ(_group_digits(1234567), "1,234,567");
    EXPECT_EQ(_group_digits(999), "999");
    EXPECT_EQ(_group_digits(-1234), "-1,234");
    EXPECT_EQ(_group_digits(-123), "-123");
    EXPECT_EQ(_group_digits(0), "0");
}

// A 3-second clip at 25 fps: red, a moving test pattern, blue; hard cuts at
// frames 25 and 50.
class RunPipeline : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new test::TempDir;
        test::run_ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x90:r=25:d=1", "-f", "lavfi", "-i",
                          "testsrc2=s=160x90:r=25:d=1", "-f", "lavfi", "-i",
                          "color=c=blue:s=160x90:r=25:d=1", "-filter_complex",
                          "[0][1][2]concat=n=3:v=1:a=0", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                          (*dir_ / "clip.mp4").string()});
    }
    static void TearDownTestSuite() { delete dir_; }

    SpotConfig config(std::vector<int> sizes = {4, 2, 2}) const
    {
        return {(*dir_ / "clip.mp4").string(),
                (out_.path() / "out.aaf").string(),
                std::move(sizes),
                {},
                {},
                {}};
    }

    static test::TempDir* dir_;
    test::TempDir out_;
};
test::TempDir* RunPipeline::dir_ = nullptr;

TEST_F(RunPipeline, ReportsEveryStageInOrder)
{
    std::vector<Report> reports;
    SpotResults results = run_pipeline(
        config(), [&](const std::string& label, int pct) { reports.emplace_back(label, pct); });

    EXPECT_EQ(results.edits, (std::vector<Edit>{{25, 25, "hard", {}}, {50, 50, "hard", {}}}));
    EXPECT_EQ(results.track_names, tracks_for_selections({2, 4}));
    EXPECT_EQ(results.output_path, config().output_path);
    EXPECT_EQ(results.meta.fps_string, "25");
    EXPECT_TRUE(fs::is_regular_file(results.output_path));

    std::vector<Report> expected{{"Reading video metadata\u2026", 2}, {"Detecting cuts\u2026", 10}};
    for (int frame = 0; frame < 75; ++frame) {
        expected.emplace_back("Detecting cuts\u2026 " + std::to_string(frame) + " / 75 frames",
                              static_cast<int>(_detection_percent(frame, 75)));
    }
    expected.emplace_back("Writing AAF\u2026", 78);
    expected.emplace_back("Done \u2014 2 edits, 4 tracks", 100);
    EXPECT_EQ(reports, expected);
}

TEST_F(RunPipeline, CorrectionsReplaceOnlyTheirFields)
{
    SpotConfig request = config({0});
    request.fps_string = "24";
    request.drop_frame = true;
    request.start_tc = "10:00:00:00";
    SpotResults results = run_pipeline(request);
    EXPECT_EQ(results.meta.fps_string, "24");
    EXPECT_TRUE(results.meta.drop_frame);
    EXPECT_EQ(results.meta.start_tc, "10:00:00:00");
    EXPECT_EQ(results.meta.duration_frames, 75);
    EXPECT_EQ(results.meta.total_samples, 75 * 1920);  // still counted at the probed 25 fps

    request.fps_string = "";
    request.start_tc = "";
    request.drop_frame = false;
    results = run_pipeline(request);
    EXPECT_EQ(results.meta.fps_string, "25");
    EXPECT_FALSE(results.meta.drop_frame);
    EXPECT_EQ(results.meta.start_tc, "01:00:00:00");
}

TEST_F(RunPipeline, EmptySelectionFailsBeforeAnyReport)
{
    int reports = 0;
    EXPECT_THROW(run_pipeline(config({}), [&](const std::string&, int) { ++reports; }),
                 InvalidValueError);
    EXPECT_EQ(reports, 0);
}

std::string bytes_of(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(RunPipeline, OutputNamingTheVideoIsRefusedBeforeAnyWork)
{
    const fs::path video = fs::path(config().video_path);
    const fs::path folder = video.parent_path();
    fs::create_symlink(video, out_.path() / "link.mp4");
    fs::create_hard_link(video, out_.path() / "hard.mp4");
    const std::string before = bytes_of(video);
    test::ScopedWorkingDir here(folder);
    const std::vector<std::string> spellings{
        video.string(),
        (folder / "." / "clip.mp4").string(),
        (folder / "missing" / ".." / "clip.mp4").string(),  // resolved without "missing"
        "./clip.mp4",
        (out_.path() / "link.mp4").string(),
        (out_.path() / "hard.mp4").string(),
    };
    for (const auto& output : spellings) {
        SpotConfig request = config();
        request.output_path = output;
        int reports = 0;
        try {
            run_pipeline(request, [&](const std::string&, int) { ++reports; });
            ADD_FAILURE() << "the video was taken as output: " << output;
        } catch (const InvalidValueError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The output file would replace the video: " + output);
        }
        EXPECT_EQ(reports, 0) << output;
    }
    EXPECT_EQ(bytes_of(video), before);
}

TEST_F(RunPipeline, CancelsAtEachPollAndLeavesOutputUntouched)
{
    // Poll 1 follows the probe, polls 2..76 follow each frame report, poll 77
    // follows detection. Writing is never interrupted.
    for (int stop_at : {1, 2, 40, 76, 77}) {
        int polls = 0;
        std::vector<Report> reports;
        try {
            run_pipeline(
                config(),
                [&](const std::string& label, int pct) { reports.emplace_back(label, pct); },
                [&] { return ++polls == stop_at; });
            ADD_FAILURE() << "not cancelled at poll " << stop_at;
        } catch (const CancelledError& error) {
            EXPECT_STREQ(error.what(), "Cancelled by user.");
        }
        EXPECT_EQ(polls, stop_at);
        EXPECT_FALSE(fs::exists(config().output_path)) << stop_at;
        ASSERT_FALSE(reports.empty());
        EXPECT_NE(reports.back().first, "Writing AAF\u2026");
        if (stop_at == 1) {
            EXPECT_EQ(reports, (std::vector<Report>{{"Reading video metadata\u2026", 2}}));
        } else if (stop_at <= 76) {
            // The report of the frame in progress is delivered before the stop.
            EXPECT_EQ(reports.back().first,
                      "Detecting cuts\u2026 " + std::to_string(stop_at - 2) + " / 75 frames");
        }
    }
}

TEST_F(RunPipeline, StopRequestedDuringWritingIsNotHonoured)
{
    bool stop = false;
    SpotResults results = run_pipeline(
        config(),
        [&](const std::string& label, int) { stop = stop || label == "Writing AAF\u2026"; },
        [&] { return stop; });
    EXPECT_TRUE(fs::is_regular_file(results.output_path));
}

TEST_F(RunPipeline, FailedRunLeavesOutputUntouched)
{
    SpotConfig request = config();
    request.video_path = (out_.path() / "missing.mov").string();
    try {
        run_pipeline(request);
        ADD_FAILURE() << "a missing video must fail";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Could not open video file: " + request.video_path);
    }
    EXPECT_FALSE(fs::exists(request.output_path));
}

}  // namespace
}  // namespace raze::pipeline
