/*
 * Checks the pipeline at two levels: first the small helpers for output names, track names and
 * progress figures, then whole runs of run_pipeline on short clips made for the tests. A run takes
 * a SpotConfig, passes progress and cancel callbacks through its stages, and returns a SpotResults
 * or throws. The tests compare the returned values, the sequence of reports and the files left on
 * disk, and the later ones read the AAF back with a Python script. Each fixture keeps its source
 * clips in one directory shared by its suite, while output goes to a directory that is new for
 * each test, so a check that no file exists cannot be upset by another test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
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
    // Sizes are sorted and stripped of duplicates for the name, so {4, 2, 2} gives "2-4", and an
    // empty list is named as 2. Only the last extension is dropped, and a dot counts as one only
    // after some other character in the last path component: "a..mov" becomes "a.", but "..mov"
    // and ".mov" stay whole, and the dot in the folder "reels.old" is ignored.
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
        // The last argument selects the separator rule, so both rules are tested on whichever
        // platform runs the suite.
        EXPECT_EQ(_default_output_path(c.video, c.sizes, false), c.posix) << c.video;
        EXPECT_EQ(_default_output_path(c.video, c.sizes, true), c.windows) << c.video;
    }
}

TEST(TracksForSelections, DistinctAscendingPairs)
{
    // Each distinct size yields an A and a B track, with sizes ascending whatever order they were
    // given in. Size 0 has a label of its own without a frame count.
    EXPECT_EQ(tracks_for_selections({4, 2, 2}),
              (std::vector<std::string>{"Spots - 2 Frame Overlap A", "Spots - 2 Frame Overlap B",
                                        "Spots - 4 Frame Overlap A", "Spots - 4 Frame Overlap B"}));
    EXPECT_EQ(tracks_for_selections({0}),
              (std::vector<std::string>{"Edit Points Only A", "Edit Points Only B"}));
    // An empty list gives no names here, whereas _default_output_path falls back to 2 for the same
    // input.
    EXPECT_TRUE(tracks_for_selections({}).empty());
}

TEST(DetectionReport, PercentagesAndGrouping)
{
    // Detection fills the range from 10 to 70, as 10 + 60 * current / total, with a total of 0
    // treated as 1. Exact halves go to the even number: 1 of 8 is 17.5 and gives 18, while 3 of 8
    // is 32.5 and gives 32. Nothing is clamped, so 9 of 8 gives 78 and a negative count falls
    // below 10.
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
    // The sign does not count as a digit when groups are formed, so -123 must not come out as
    // "-,123".
    EXPECT_EQ(_group_digits(-1234), "-1,234");
    EXPECT_EQ(_group_digits(-123), "-123");
    EXPECT_EQ(_group_digits(0), "0");
}

// A 3-second clip at 25 fps: red, a moving test pattern, blue; hard cuts at
// frames 25 and 50.
class RunPipeline : public ::testing::Test {
protected:
    // The clip is encoded once for the suite because encoding is slow next to the checks. Tests
    // must leave it unchanged, since later ones read the same file.
    static void SetUpTestSuite()
    {
        dir_ = new test::TempDir;
        test::make_shots_clip(*dir_ / "clip.mp4", {"color=c=red", "testsrc2", "color=c=blue"}, 25);
    }
    static void TearDownTestSuite() { delete dir_; }

    SpotConfig config(std::vector<int> sizes = {4, 2, 2}) const
    {
        // The values fill SpotConfig by position, so this list depends on the order in which its
        // members are declared. The default sizes are unsorted and hold a duplicate, which makes
        // each ordinary run exercise the normalising of the selection too.
        return {(*dir_ / "clip.mp4").string(),
                (out_.path() / "out.aaf").string(),
                std::move(sizes),
                {},
                {},
                {}};
    }

    static test::TempDir* dir_;
    // GoogleTest builds a new fixture object for each test, so this directory starts empty each
    // time, unlike the static one above.
    test::TempDir out_;
};
test::TempDir* RunPipeline::dir_ = nullptr;

TEST_F(RunPipeline, ReportsEveryStageInOrder)
{
    std::vector<Report> reports;
    SpotResults results = run_pipeline(
        config(), [&](const std::string& label, int pct) { reports.emplace_back(label, pct); });

    // A hard cut carries the same frame number twice, that of the first frame of the new shot:
    // frames 0 to 24 are red and frame 25 opens the pattern.
    EXPECT_EQ(results.edits, (std::vector<Edit>{{25, 25, "hard", {}}, {50, 50, "hard", {}}}));
    EXPECT_EQ(results.track_names, tracks_for_selections({2, 4}));
    EXPECT_EQ(results.output_path, config().output_path);
    EXPECT_EQ(results.meta.fps_string, "25");
    EXPECT_TRUE(fs::is_regular_file(results.output_path));

    // The whole sequence is compared, so an extra, missing or reordered report fails the test. It
    // holds 79 entries: two opening ones, 75 for the frames, and two closing ones.
    std::vector<Report> expected{{"Reading video metadata\u2026", 2}, {"Detecting cuts\u2026", 10}};
    // Frames are reported by their zero-based index, so the last one reads "74 / 75" at 69 percent
    // and detection ends just short of 70.
    for (int frame = 0; frame < 75; ++frame) {
        expected.emplace_back("Detecting cuts\u2026 " + std::to_string(frame) + " / 75 frames",
                              static_cast<int>(_detection_percent(frame, 75)));
    }
    expected.emplace_back("Writing AAF\u2026", 78);
    expected.emplace_back("Done \u2014 2 edits, 4 tracks", 100);
    EXPECT_EQ(reports, expected);
}

TEST_F(RunPipeline, ExportsAreWrittenBesideTheAafWithItsStem)
{
    SpotConfig request = config();
    // With neither export requested, the list of written files holds the AAF alone.
    EXPECT_EQ(run_pipeline(request).files_written, std::vector<std::string>{request.output_path});
    EXPECT_FALSE(fs::exists(out_.path() / "out.edl"));

    // The extra dot shows that only ".aaf" is removed to form the stem: the exports become
    // "reel.v2.edl" and "reel.v2_markers.mid", not "reel.edl". The order of files_written is
    // checked as well, with the AAF first.
    request.output_path = (out_.path() / "reel.v2.aaf").string();
    request.write_edl = true;
    request.write_markers = true;
    const std::string stem = (out_.path() / "reel.v2").string();
    const std::vector<std::string> files{request.output_path, stem + ".edl", stem + "_markers.mid"};
    EXPECT_EQ(run_pipeline(request).files_written, files);
    for (const auto& file : files) {
        // file_size throws for a missing file, so this line covers existence as well as content.
        EXPECT_GT(fs::file_size(file), 0u) << file;
    }
}

TEST_F(RunPipeline, CorrectionsReplaceOnlyTheirFields)
{
    // The three corrections change what is reported as metadata, but not the frame count or the
    // sample count. The clip's own rate has a label, so timing stays with the probed rate, at
    // 48000 / 25 = 1920 samples a frame.
    SpotConfig request = config({0});
    request.fps_string = "29.97 NDF";
    request.drop_frame = true;
    request.start_tc = "10:00:00;00";
    SpotResults results = run_pipeline(request);
    EXPECT_EQ(results.meta.fps_string, "29.97 NDF");
    EXPECT_TRUE(results.meta.drop_frame);
    EXPECT_EQ(results.meta.start_tc, "10:00:00;00");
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
    // The counter proves that the selection is checked before the video is probed, because probing
    // is announced by the first report.
    EXPECT_THROW(run_pipeline(config({}), [&](const std::string&, int) { ++reports; }),
                 InvalidValueError);
    EXPECT_EQ(reports, 0);
}

std::string bytes_of(const fs::path& path)
{
    // Binary mode keeps the bytes as they are on platforms that translate line endings. A file
    // that cannot be opened gives an empty string.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(RunPipeline, OutputNamingTheVideoIsRefusedBeforeAnyWork)
{
    const fs::path video = fs::path(config().video_path);
    const fs::path folder = video.parent_path();
    // The two links need different handling: resolving the path leads from the symbolic link back
    // to the video, but a hard link is a separate name with nothing to resolve, so it can only be
    // recognised by the identity of the file.
    fs::create_symlink(video, out_.path() / "link.mp4");
    fs::create_hard_link(video, out_.path() / "hard.mp4");
    const std::string before = bytes_of(video);
    // The relative spelling "./clip.mp4" names the video only while the working directory is its
    // folder.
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
            // The message repeats the output path as the caller spelled it, not in its resolved
            // form.
            EXPECT_EQ(std::string(error.what()),
                      "The output file would replace the video: " + output);
        }
        EXPECT_EQ(reports, 0) << output;
    }
    // Comparing the contents, and not just existence, catches an output that was opened for
    // writing and truncated before the refusal.
    EXPECT_EQ(bytes_of(video), before);
}

TEST_F(RunPipeline, CancelsAtEachPollAndLeavesOutputUntouched)
{
    // Poll 1 follows the probe, polls 2..76 follow each frame report, poll 77
    // follows detection. Writing is never interrupted.
    for (int stop_at : {1, 2, 40, 76, 77}) {
        // The counter is compared for equality, so the callback asks for a stop exactly once. If
        // that answer were ignored, later polls would return false, the run would finish and
        // ADD_FAILURE would be reached.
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
        // Equality here also shows that nothing polls again once a stop has been requested.
        EXPECT_EQ(polls, stop_at);
        EXPECT_FALSE(fs::exists(config().output_path)) << stop_at;
        // This must be an ASSERT, because calling back() on an empty vector in the next check is
        // undefined.
        ASSERT_FALSE(reports.empty());
        EXPECT_NE(reports.back().first, "Writing AAF\u2026");
        // Poll 2 follows the report of frame 0, so the last frame reported is stop_at - 2:
        // stopping at poll 40 ends with frame 38, and at poll 76 with frame 74, the last. Poll 77
        // comes when all frames are done, and is held only to the general checks above.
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
    // The flag latches when the writing report arrives and stays set through the "Done" report, so
    // any poll made after that point would see a stop request.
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
        // The catch takes the base class Error, so the test fixes the message and leaves the
        // concrete type open.
        EXPECT_EQ(std::string(error.what()), "Could not open video file: " + request.video_path);
    }
    EXPECT_FALSE(fs::exists(request.output_path));
}

// Pictures made with the real ffmpeg when a test first asks for one, kept for
// the suite; `cuts` gives the shots of flat colour and a moving pattern.
class Pictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dir_ = std::make_unique<test::TempDir>(); }
    static void TearDownTestSuite() { dir_.reset(); }

    // Three shots (red, a moving pattern, blue) of the given lengths in
    // seconds at `rate`, in `file`, with `extra` ffmpeg output options.
    static std::string shots(const std::string& file, const std::string& rate,
                             const std::vector<std::string>& seconds,
                             const std::vector<std::string>& extra = {})
    {
        const auto path = *dir_ / file;
        // The file name alone is the cache key. A later call with the same name gets the existing
        // clip and its other arguments are ignored, so a different rate, length or option needs a
        // different name.
        if (!fs::exists(path)) {
            const std::string size = "s=160x90:r=" + rate + ":d=";
            std::vector<std::string> args{"-f",
                                          "lavfi",
                                          "-i",
                                          "color=c=red:" + size + seconds[0],
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "testsrc2=" + size + seconds[1],
                                          "-f",
                                          "lavfi",
                                          "-i",
                                          "color=c=blue:" + size + seconds[2],
                                          "-filter_complex",
                                          "[0][1][2]concat=n=3,format=yuv420p",
                                          "-c:v",
                                          "libx264"};
            // ffmpeg applies options to the next file named on its command line, so these must
            // stand after the inputs and directly before the output path.
            args.insert(args.end(), extra.begin(), extra.end());
            args.push_back(path.string());
            test::run_ffmpeg(args);
        }
        return path.string();
    }

    // A copy of `source` named `file` whose bytes `patch` changes.
    static std::string patched(const std::string& source, const std::string& file,
                               const std::function<void(std::string&)>& patch)
    {
        std::ifstream in(source, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        patch(bytes);
        const auto path = *dir_ / file;
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed to a reader. Unlike shots, this rewrites the copy on
        // each call and leaves the source alone.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // The default size 0 gives two tracks without overlap, whose boundaries fall exactly on the
    // cuts. The output path is fixed because read_back opens that same file.
    SpotConfig request(const std::string& video, std::vector<int> sizes = {0}) const
    {
        SpotConfig config;
        config.video_path = video;
        config.output_path = (out_ / "out.aaf").string();
        config.overlap_selections = std::move(sizes);
        return config;
    }

    nlohmann::json read_back() const
    {
        const auto result = test::run_python({READER, (out_ / "out.aaf").string(), "--json"});
        // An EXPECT is used because ASSERT needs a function that returns void. If the script fails
        // without printing valid JSON, the parse below throws and ends the test.
        EXPECT_TRUE(result.succeeded());
        return nlohmann::json::parse(result.standard_output);
    }

    // The sample at which each component of composition slot `slot` ends.
    std::vector<std::int64_t> boundaries(std::size_t slot) const
    {
        const auto aaf = read_back();
        std::vector<std::int64_t> ends;
        std::int64_t at = 0;
        for (const auto& component : aaf["mobs"][2]["Slots"][slot]["Segment"]["Components"]) {
            // Components store lengths, so a running sum turns them into positions: three lengths
            // of 48000 give 48000, 96000 and 144000. The last entry is the end of the track.
            ends.push_back(at += component["Length"].get<std::int64_t>());
        }
        return ends;
    }

    static inline const std::string READER =
        (fs::path(RAZE_SOURCE_DIR) / "tests/aaf/aaf_reader.py").string();
    static inline std::unique_ptr<test::TempDir> dir_;
    test::TempDir out_;
};

// Edit points only: both tracks change over exactly at each cut's sample.
TEST_F(Pictures, HighRatesPlaceEveryBoundaryAtItsSample)
{
    struct Case {
        std::string file, rate, label;
        std::vector<Edit> edits;
        std::vector<std::int64_t> samples;  // the cuts and the end
    };
    // At 60000/1001 a frame lasts 48000 * 1001 / 60000 = 800.8 samples, so the cut at frame 60
    // belongs at 48048. Rounding each frame to 801 before adding would put it at 48060, and the
    // error would grow along the track.
    const Case cases[] = {
        {"fifty.mp4",
         "50",
         "50",
         {{50, 50, "hard", {}}, {100, 100, "hard", {}}},
         {48000, 96000, 144000}},
        {"ntsc_sixty.mp4",
         "60000/1001",
         "59.94 NDF",
         {{60, 60, "hard", {}}, {120, 120, "hard", {}}},
         {48048, 96096, 144144}},  // 800.8 samples a frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto results = run_pipeline(request(shots(c.file, c.rate, {"1", "1", "1"})));
        EXPECT_EQ(results.meta.fps_string, c.label);
        EXPECT_EQ(results.edits, c.edits);
        EXPECT_EQ(results.meta.total_samples, c.samples.back());
        EXPECT_EQ(boundaries(0), c.samples);
        EXPECT_EQ(boundaries(1), c.samples);
    }
}

TEST_F(Pictures, RateWithoutALabelIsChosenByTheUser)
{
    const auto video = shots("twenty.mp4", "20", {"1", "1", "1"});
    std::vector<Report> reports;
    try {
        run_pipeline(request(video),
                     [&](const std::string& label, int pct) { reports.emplace_back(label, pct); });
        ADD_FAILURE() << "a 20 fps picture ran in Auto";
    } catch (const InvalidValueError& error) {
        EXPECT_STREQ(error.what(), "Unsupported frame rate 20/1 (20 fps). Choose the picture's "
                                   "frame rate in the list.");
    }
    // The rate is refused after probing but before detection, so the user does not wait for a full
    // decode to learn of it.
    EXPECT_EQ(reports, (std::vector<Report>{{"Reading video metadata\u2026", 2}}));
    EXPECT_FALSE(fs::exists(out_ / "out.aaf"));

    // A chosen label is taken as the picture's rate: 60 frames at 24 fps.
    auto chosen = request(video);
    // Here the chosen label does set the timing, because the probed rate has none of its own. At
    // 24 fps a frame is 2000 samples, so the cuts at frames 20 and 40 fall at 40000 and 80000.
    chosen.fps_string = "24";
    const auto results = run_pipeline(chosen);
    EXPECT_EQ(results.meta.fps_string, "24");
    EXPECT_EQ(results.meta.duration_frames, 60);
    EXPECT_EQ(results.meta.total_samples, 120000);
    EXPECT_EQ(boundaries(0), (std::vector<std::int64_t>{40000, 80000, 120000}));

    // A rate that is not whole is shown with three decimals, 100 / 7 being 14.2857..., while 20
    // above is printed without any.
    EXPECT_EQ(_unsupported_rate_message({100, 7}),
              "Unsupported frame rate 100/7 (14.286 fps). Choose the picture's frame rate in the "
              "list.");
}

// The container's claim of the length gives way to the frames decoded.
TEST_F(Pictures, DecodedFramesGiveTheLength)
{
    // Matroska without a duration (written as a live stream), named .mov.
    const auto no_duration =
        shots("matroska.mov", "25", {"1.6", "1.6", "1.4"}, {"-f", "matroska", "-live", "1"});
    // A Matroska header that claims 7 hours for 25 frames.
    const auto seven_hours = patched(shots("second.mkv", "25", {"0.4", "0.4", "0.2"}),
                                     "seven hours.mkv", [](std::string& bytes) {
                                         const auto at = bytes.find("\x44\x89\x88");
                                         // Inside a lambda this ASSERT leaves only the lambda. The
                                         // failure is recorded, but patched still writes the
                                         // unchanged bytes and the test goes on.
                                         ASSERT_NE(at, std::string::npos);
                                         // Seven hours are 25,200,000 ms, which at 25 fps makes
                                         // the 630,000 frames quoted in the expected note.
                                         const double ms = 7 * 3600 * 1000.0;
                                         std::uint64_t bits = 0;
                                         // Copying the bytes gives the bit pattern of the double
                                         // as an integer, which a pointer cast could not do
                                         // without breaking the aliasing rules.
                                         std::memcpy(&bits, &ms, 8);
                                         for (int i = 0; i < 8; ++i) {
                                             // The most significant byte goes first: i = 0 shifts
                                             // by 56 and i = 7 by 0. The new value starts three
                                             // bytes into the match and overwrites eight bytes in
                                             // place, so the file keeps its size.
                                             bytes[at + 3 + static_cast<std::size_t>(i)] =
                                                 static_cast<char>(bits >> (56 - 8 * i));
                                         }
                                     });
    // A still image under a video's name.
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90", "-frames:v", "1", "-f", "image2",
                      (*dir_ / "still.mp4").string()});
    struct Case {
        std::string video;
        std::int64_t frames, samples;
        std::vector<Edit> edits;
        std::string note;
    };
    // The expected figures follow from the shot lengths: 1.6, 1.6 and 1.4 seconds at 25 fps are 40
    // + 40 + 35 = 115 frames, and 115 * 1920 = 220800 samples.
    const Case cases[] = {
        {no_duration,
         115,
         220800,
         {{40, 40, "hard", {}}, {80, 80, "hard", {}}},
         "The picture has 115 frames, not the 0 that its file gives; the tracks follow the "
         "frames decoded."},
        {seven_hours,
         25,
         48000,
         {{10, 10, "hard", {}}, {20, 20, "hard", {}}},
         "The picture has 25 frames, not the 630,000 that its file gives; the tracks follow the "
         "frames decoded."},
        {(*dir_ / "still.mp4").string(), 1, 1920, {}, ""},  // one frame off: no note
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video);
        std::vector<Report> reports;
        const auto results = run_pipeline(request(c.video), [&](const std::string& label, int pct) {
            reports.emplace_back(label, pct);
        });
        EXPECT_EQ(results.meta.duration_frames, c.frames);
        EXPECT_EQ(results.meta.total_samples, c.samples);
        EXPECT_EQ(results.edits, c.edits);
        EXPECT_EQ(results.note, c.note);
        // The note is also sent as a progress report, exactly once and at 70 percent, where
        // detection ends. Without a note, no report with an empty label may appear there.
        EXPECT_EQ(std::count(reports.begin(), reports.end(), Report{c.note, 70}),
                  c.note.empty() ? 0 : 1);
        EXPECT_EQ(read_back()["mobs"][1]["Slots"][0]["Segment"]["Length"], c.samples);
    }
}

TEST_F(Pictures, NoDecodableFrameIsAnErrorAndWritesNothing)
{
    // An edit list that starts after the last frame: ffprobe sees five
    // frames, the decoder is given none.
    const auto video = patched(
        shots("short.mp4", "25", {"0.08", "0.08", "0.04"}), "empty.mp4", [](std::string& bytes) {
            const auto at = bytes.find("elst");
            ASSERT_NE(at, std::string::npos);
            // The offset skips the four letters of the name, the version and flags, the entry
            // count and the segment duration, at four bytes each. The explicit length is needed
            // because the first byte is zero and would otherwise end the string at once.
            bytes.replace(at + 16, 4, std::string("\x00\x0f\x42\x40", 4));  // media time 1000000
        });
    try {
        run_pipeline(request(video));
        ADD_FAILURE() << "a picture without frames was written";
    } catch (const InvalidValueError& error) {
        EXPECT_EQ(std::string(error.what()), "The video has no picture frames: " + video);
    }
    // The absence of frames is known only after decoding, so this confirms that the output is not
    // created ahead of detection.
    EXPECT_FALSE(fs::exists(out_ / "out.aaf"));
}

// With the option the composition starts at the picture's (or the corrected)
// timecode; without it, it has the guide tracks alone.
TEST_F(Pictures, TimecodeTrackReadsBackTheStart)
{
    struct Case {
        std::string file, rate, timecode;
        std::optional<std::string> corrected;
        std::int64_t start;
        int fps;
        bool drop;
        std::string edit_rate;
        std::int64_t length;
    };
    // Start is a frame count at the nominal rate: one hour at 24 is 86400. For drop frame,
    // 00:59:59;28 at 30 is 3599 * 30 + 28 = 107998, less 2 numbers for each of the 54 minutes not
    // divisible by ten, giving 107890. At 60 the drop is 4 a minute: 215968 - 216 = 215752. The
    // edit rate keeps the exact fraction.
    const Case cases[] = {
        {"tc_23976.mov", "24000/1001", "01:00:00:00", {}, 86400, 24, false, "24000/1001", 72},
        {"tc_25.mov", "25", "10:00:00:00", {}, 900000, 25, false, "25/1", 75},
        {"tc_25.mov", "25", "10:00:00:00", "02:00:00:00", 180000, 25, false, "25/1", 75},
        {"tc_2997df.mov", "30000/1001", "00:59:59;28", {}, 107890, 30, true, "30000/1001", 90},
        {"tc_5994df.mov", "60000/1001", "00:59:59;28", {}, 215752, 60, true, "60000/1001", 180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto config =
            request(shots(c.file, c.rate, {"1", "1", "1"}, {"-timecode", c.timecode}), {2});
        config.start_tc = c.corrected;
        config.timecode_track = TimecodeTrack::on;
        const auto results = run_pipeline(config);
        // The timecode track is not listed in track_names, although it adds a third slot to the
        // composition.
        EXPECT_EQ(results.track_names, tracks_for_selections({2}));
        const auto slots = read_back()["mobs"][2]["Slots"];
        // Stopping here matters because indexing a const JSON array past its end is undefined.
        ASSERT_EQ(slots.size(), 3u);
        EXPECT_EQ(slots[2]["SlotName"], "Timecode");
        EXPECT_EQ(slots[2]["EditRate"], c.edit_rate);
        const auto& timecode = slots[2]["Segment"];
        EXPECT_EQ(timecode["Start"], c.start);
        EXPECT_EQ(timecode["FPS"], c.fps);
        EXPECT_EQ(timecode["Drop"], c.drop);
        EXPECT_EQ(timecode["Length"], c.length);
    }
    // The name is already cached, so this run gets the clip made above with its timecode. The slot
    // is absent because the option was not set, not because the picture lacks a start.
    run_pipeline(request(shots("tc_25.mov", "25", {"1", "1", "1"}), {2}));
    EXPECT_EQ(read_back()["mobs"][2]["Slots"].size(), 2u);

    auto bad = request(shots("tc_25.mov", "25", {"1", "1", "1"}));
    // A start with three fields instead of four cannot be turned into a frame count, so the run
    // throws when the track is requested.
    bad.start_tc = "10:00:00";
    bad.timecode_track = TimecodeTrack::on;
    EXPECT_THROW(run_pipeline(bad), InvalidValueError);
}

}  // namespace
}  // namespace raze::pipeline
