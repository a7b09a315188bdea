#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "errors/errors.h"
#include "pipeline/cut_detect_internal.h"
#include "pipeline/pass_capture.h"
#include "pipeline/review.h"
#include "pipeline/runner.h"
#include "test_support.h"

namespace raze::pipeline {
namespace {

namespace fs = std::filesystem;
using base::Edit;

Edit cut(std::int64_t frame)
{
    return {frame, frame, "hard", std::nullopt};
}
Edit dissolve(std::int64_t start, std::int64_t end)
{
    return {start, end, "dissolve", std::nullopt};
}

// The message of the InvalidValueError that `attempt` throws; empty when it
// throws none.
std::string refusal(const std::function<void()>& attempt)
{
    try {
        attempt();
    } catch (const InvalidValueError& e) {
        return e.what();
    }
    return {};
}

// A run's outcome made up: 20 s at 25 fps from 01:00:00:00, with a cut at
// 4 s, a dissolve from 8 s to 8 s 12 frames and a cut at 12 s. Its trace
// finds one more cut at 16 s at sensitivity 1.5 and above, and loses the cut
// at 12 s below 0.8.
class ReviewOfARun : public ::testing::Test {
protected:
    SpotConfig request() const
    {
        return {
            (dir_ / "no video here.mov").string(), (dir_ / "reel.aaf").string(), {0}, {}, {}, {}};
    }

    SpotResults results() const
    {
        SpotResults r;
        r.meta.path = (dir_ / "no video here.mov").string();
        r.meta.fps_string = "25";
        r.meta.fps_rational = {25, 1};
        r.meta.start_tc = "01:00:00:00";
        r.meta.duration_frames = 500;
        r.meta.total_samples = 500 * 1920;
        r.edits = {cut(100), dissolve(200, 212), cut(300)};
        r.output_path = (dir_ / "reel.aaf").string();
        r.track_names = tracks_for_selections({0});
        return r;
    }

    static std::shared_ptr<PassCapture> capture()
    {
        auto capture = std::make_shared<PassCapture>();
        capture->trace.edits_at = [](double sensitivity) {
            std::vector<ScoredEdit> edits{{cut(100), 3.0}, {dissolve(200, 212), std::nullopt}};
            if (sensitivity >= 0.8) edits.push_back({cut(300), 1.2});
            if (sensitivity >= 1.5) edits.push_back({cut(400), 0.7});
            return edits;
        };
        return capture;
    }

    static std::vector<Edit> written(const Review& review)
    {
        std::vector<Edit> edits;
        for (const auto& row : review.rows()) {
            if (row.included) edits.push_back(row.edit);
        }
        return edits;
    }

    test::TempDir dir_;
};

TEST_F(ReviewOfARun, RowsShowTheRunsEditsWithTimecodesAndScores)
{
    const Review review(request(), results(), capture());
    ASSERT_EQ(review.rows().size(), 3u);
    const std::vector<std::pair<std::string, std::optional<double>>> expected{
        {"01:00:04:00", 3.0}, {"01:00:08:00", std::nullopt}, {"01:00:12:00", 1.2}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ReviewRow& row = review.rows()[i];
        EXPECT_EQ(row.timecode, expected[i].first);
        EXPECT_EQ(row.score, expected[i].second);
        EXPECT_TRUE(row.included);
        EXPECT_FALSE(row.changed_by_hand());
        EXPECT_EQ(row.detected, row.edit);
    }
    EXPECT_TRUE(review.rows()[1].is_dissolve());
    // A dissolve shows its first and last frame, a cut the frames either side.
    EXPECT_EQ(review.rows()[0].pictures[0].frame, 99);
    EXPECT_EQ(review.rows()[0].pictures[1].frame, 100);
    EXPECT_EQ(review.rows()[1].pictures[0].frame, 200);
    EXPECT_EQ(review.rows()[1].pictures[1].frame, 211);
    EXPECT_EQ(review.corrected_edits(), results().edits);

    // Without what the pass kept: the same list, no scores, no sensitivity.
    Review bare(request(), results(), nullptr);
    EXPECT_EQ(bare.corrected_edits(), results().edits);
    EXPECT_FALSE(bare.rows()[0].score);
    EXPECT_FALSE(bare.can_change_sensitivity());
    EXPECT_THROW(bare.set_sensitivity(1.5), InvalidValueError);
}

TEST_F(ReviewOfARun, CorrectionsStayWithTheirEditsAcrossSensitivity)
{
    Review review(request(), results(), capture());
    review.set_included(2, false);                   // the cut at 300 is false
    review.set_as_cut(1, true);                      // the dissolve is a cut
    review.add_cut(review.frame_of("01:00:18:00"));  // a missed cut at 450
    EXPECT_EQ(written(review), (std::vector<Edit>{cut(100), cut(206), cut(450)}));
    EXPECT_EQ(review.corrected_edits(), written(review));
    EXPECT_EQ(review.changed_by_hand(), 3);

    // Looser: the cut at 400 comes in; every correction holds.
    review.set_sensitivity(1.5);
    EXPECT_EQ(written(review), (std::vector<Edit>{cut(100), cut(206), cut(400), cut(450)}));
    EXPECT_EQ(review.rows().size(), 5u);
    EXPECT_EQ(review.changed_by_hand(), 3);

    // Tighter: the cut at 300 goes, and with it the correction made to it.
    review.set_sensitivity(0.5);
    EXPECT_EQ(written(review), (std::vector<Edit>{cut(100), cut(206), cut(450)}));
    EXPECT_EQ(review.rows().size(), 3u);
    EXPECT_EQ(review.changed_by_hand(), 2);

    // Back to as found, and the dissolve back to a dissolve.
    review.set_sensitivity(1.0);
    review.set_as_cut(1, false);
    EXPECT_EQ(review.rows()[1].timecode, "01:00:08:00");
    review.set_included(2, true);
    EXPECT_EQ(written(review),
              (std::vector<Edit>{cut(100), dissolve(200, 212), cut(300), cut(450)}));
    EXPECT_EQ(review.changed_by_hand(), 1);
    // An added cut unticked is no change at all.
    review.set_included(3, false);
    EXPECT_EQ(review.changed_by_hand(), 0);
    EXPECT_EQ(review.corrected_edits(), results().edits);

    // A cut added where a looser detector finds one is that edit.
    review.set_included(3, true);
    review.add_cut(400);
    review.set_sensitivity(2.0);
    EXPECT_EQ(std::count_if(review.rows().begin(), review.rows().end(),
                            [](const ReviewRow& r) { return r.edit.start_frame == 400; }),
              1);
}

TEST_F(ReviewOfARun, WhatTheEditorTypesAndWhereAnEditCannotGo)
{
    Review review(request(), results(), capture());
    EXPECT_EQ(review.frame_of(" 42 "), 42);
    EXPECT_EQ(review.frame_of("01:00:01:05"), 30);
    EXPECT_EQ(review.frame_of("00:59:59:24"), -1);
    const std::vector<std::pair<std::string, std::string>> refused_text{
        {"banana", "Type a frame number or a timecode such as 01:00:00:00."},
        {"", "Type a frame number or a timecode such as 01:00:00:00."},
        {"99999999999999999999", "There is no frame 99999999999999999999."},
    };
    for (const auto& [text, message] : refused_text) {
        EXPECT_EQ(refusal([&] { review.frame_of(text); }), message) << text;
    }
    EXPECT_THROW(review.frame_of("01:00:xx:00"), InvalidValueError);

    const std::string outside = "An edit goes between two frames of the picture: from "
                                "01:00:00:01 to 01:00:19:24.";
    const std::vector<std::pair<std::int64_t, std::string>> refused_frames{
        {0, outside},
        {500, outside},
        {-3, outside},
        {100, "There is already an edit at 01:00:04:00."},
        {205, "There is already an edit at 01:00:08:00."},
        {212, "There is already an edit at 01:00:08:00."},
    };
    for (const auto& [frame, message] : refused_frames) {
        EXPECT_EQ(refusal([&] { review.add_cut(frame); }), message) << frame;
    }
    // Made a cut, the dissolve's frames still belong to it.
    review.set_as_cut(1, true);
    EXPECT_THROW(review.add_cut(202), InvalidValueError);
    EXPECT_THROW(review.set_as_cut(0, true), InvalidValueError);  // a cut has no dissolve
    EXPECT_EQ(review.rows().size(), 3u);

    // An added cut whose video is gone still counts, without pictures.
    const std::size_t row = review.add_cut(499);
    EXPECT_EQ(review.rows()[row].edit, cut(499));
    EXPECT_FALSE(review.rows()[row].pictures[0].picture);
}

TEST_F(ReviewOfARun, ExportAgainWritesTheCorrectedEdits)
{
    Review review(request(), results(), capture());
    review.set_included(0, false);
    review.set_as_cut(1, true);
    review.add_cut(450);
    const SpotResults written = review.export_again();
    EXPECT_EQ(written.edits, (std::vector<Edit>{cut(206), cut(300), cut(450)}));
    EXPECT_EQ(written.track_names, tracks_for_selections({0}));
    EXPECT_EQ(written.output_path, results().output_path);
    EXPECT_EQ(test::edits_in_aaf(written.output_path, 1920), written.edits);

    // A dissolve is written as one.
    review.set_as_cut(1, false);
    EXPECT_EQ(test::edits_in_aaf(review.export_again().output_path, 1920),
              (std::vector<Edit>{dissolve(200, 212), cut(300), cut(450)}));
}

// A real run on a clip of 25 fps with two cuts and a dissolve.
class ReviewOfAClip : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        clips_ = new test::TempDir;
        test::run_ffmpeg(
            {"-f",
             "lavfi",
             "-i",
             "testsrc2=s=320x180:r=25:d=2",
             "-f",
             "lavfi",
             "-i",
             "smptebars=s=320x180:r=25:d=2",
             "-f",
             "lavfi",
             "-i",
             "rgbtestsrc=s=320x180:r=25:d=2",
             "-f",
             "lavfi",
             "-i",
             "color=c=navy:s=320x180:r=25:d=2",
             "-filter_complex",
             "[0][1]concat=n=2:v=1:a=0,settb=1/25[ab];[2]settb=1/25[c];[ab][c]xfade="
             "transition=fade:duration=0.48:offset=3.4[abc];[abc][3]concat=n=2:v=1:a=0",
             "-c:v",
             "libx264",
             "-pix_fmt",
             "yuv420p",
             (*clips_ / "reel.mp4").string()});
    }
    static void TearDownTestSuite() { delete clips_; }

    static test::TempDir* clips_;
    test::TempDir out_;
};
test::TempDir* ReviewOfAClip::clips_ = nullptr;

TEST_F(ReviewOfAClip, PicturesComeFromTheOnePassAndCorrectionsAreWrittenAgain)
{
    const std::string video = (*clips_ / "reel.mp4").string();
    const SpotConfig plain{video, (out_ / "plain.aaf").string(), {0}, {}, {}, {}};
    const SpotConfig reviewed{video, (out_ / "reviewed.aaf").string(), {0}, {}, {}, {}};
    const auto capture = std::make_shared<PassCapture>();
    const SpotResults without = run_pipeline(plain);
    const std::int64_t decoded_before = _decoded_frames();
    const SpotResults with = run_pipeline(reviewed, {}, {}, capture.get());
    const std::int64_t pass_frames = _decoded_frames() - decoded_before;

    // Capturing changes nothing of the run.
    const std::vector<Edit> found{cut(50), dissolve(86, 97), cut(135)};
    ASSERT_EQ(without.edits, found) << "the detector no longer finds this clip's edits";
    EXPECT_EQ(with.edits, found);
    EXPECT_EQ(test::edits_in_aaf(plain.output_path, 1920), found);
    EXPECT_EQ(test::edits_in_aaf(reviewed.output_path, 1920), found);
    EXPECT_EQ(pass_frames, 185);

    Review review(reviewed, with, capture);
    ASSERT_EQ(review.rows().size(), 3u);
    for (const ReviewRow& row : review.rows()) {
        for (const RowPicture& picture : row.pictures) {
            ASSERT_TRUE(picture.picture) << row.timecode;
            EXPECT_EQ(picture.picture->width, 320 / 3);
            EXPECT_EQ(picture.picture->height, 180 / 3);
            EXPECT_LE(picture.shown, picture.frame);
        }
        if (!row.is_dissolve()) {
            EXPECT_EQ(row.pictures[0].shown, row.edit.start_frame - 1);
            EXPECT_EQ(row.pictures[1].shown, row.edit.start_frame);
        }
    }
    EXPECT_EQ(_decoded_frames(), decoded_before + pass_frames);

    // A missed cut gets its pictures from the video, one seek each.
    const std::size_t added = review.add_cut(20);
    EXPECT_EQ(_decoded_frames(), decoded_before + pass_frames + 2);
    EXPECT_EQ(review.rows()[added].pictures[0].shown, 19);
    ASSERT_TRUE(review.rows()[added].pictures[1].picture);
    EXPECT_TRUE(review.rows()[added].pictures[1].picture->rgb == decode_thumbnail(video, 20).rgb);

    review.set_included(3, false);
    const SpotResults written = review.export_again();
    EXPECT_EQ(test::edits_in_aaf(reviewed.output_path, 1920),
              (std::vector<Edit>{cut(20), cut(50), dissolve(86, 97)}));
    EXPECT_EQ(written.edits, test::edits_in_aaf(reviewed.output_path, 1920));
    EXPECT_EQ(review.changed_by_hand(), 2);
}

// A sensitivity finds the edits again from what the pass kept: neither the
// decoder nor the video is needed any more.
TEST(ReviewSensitivity, FindsTheEditsAgainWithoutDecoding)
{
    test::TempDir dir;
    const std::string video = test::make_weak_cut_video(dir.path());
    const SpotConfig request{video, (dir / "weak.aaf").string(), {0}, {}, {}, {}};
    const auto capture = std::make_shared<PassCapture>();
    const SpotResults results = run_pipeline(request, {}, {}, capture.get());
    ASSERT_EQ(capture->trace.strength.size(), 150u);
    Review review(request, results, capture);
    ASSERT_EQ(review.rows().size(), 2u);
    const auto weakest =
        std::min_element(review.rows().begin(), review.rows().end(),
                         [](const ReviewRow& a, const ReviewRow& b) { return a.score < b.score; });
    ASSERT_TRUE(weakest->score);
    const double score = *weakest->score;
    const std::int64_t weak_frame = weakest->edit.start_frame;
    ASSERT_LT(1.0 / score, 0.99 * REVIEW_MAX_SENSITIVITY) << "the weak cut is not weak";
    ASSERT_GT(1.0 / score, 1.01 * REVIEW_MIN_SENSITIVITY) << "the weak cut is too weak";
    EXPECT_FLOAT_EQ(capture->trace.strength[static_cast<std::size_t>(weak_frame)],
                    static_cast<float>(score));

    std::filesystem::remove(video);
    const std::int64_t decoded = _decoded_frames();
    // Just stricter than the weak cut asks, it goes; just looser, it is back.
    review.set_sensitivity(0.99 / score);
    ASSERT_EQ(review.rows().size(), 1u);
    EXPECT_NE(review.rows()[0].edit.start_frame, weak_frame);
    review.set_sensitivity(1.01 / score);
    EXPECT_EQ(review.rows().size(), 2u);
    review.set_sensitivity(1.0);
    EXPECT_EQ(review.corrected_edits(), results.edits);
    EXPECT_EQ(_decoded_frames(), decoded);
    for (const ReviewRow& row : review.rows()) EXPECT_TRUE(row.pictures[1].picture);
}

}  // namespace
}  // namespace raze::pipeline
