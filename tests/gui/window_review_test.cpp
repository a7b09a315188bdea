// The review after a run from the main window, with the real pipeline: a
// false edit and a missed one corrected in the list and written again.
#include <cmath>
#include <string>
#include <vector>

#include <QSlider>

#include "gui/edit_table.h"
#include "gui/frame_strip.h"
#include "gui/review_panel.h"
#include "pipeline/cut_detect_internal.h"
#include "window_fixture.h"

namespace raze::gui {
namespace {

using base::Edit;

Edit cut(std::int64_t frame)
{
    return {frame, frame, "hard", {}};
}

// 4 s at 25 fps: a moving pattern that turns to its negative at frame 25 (an
// effect within the shot, which the detector takes for a cut), a cut to
// colour bars at 50, and at 75 a cut to the same bars one level brighter (a
// cut that no picture difference shows).
QString make_false_and_missed_edit_video(const test::TempDir& dir)
{
    const std::string path = (dir / "reel.mp4").string();
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=2", "-f", "lavfi", "-i",
                      "smptebars=s=320x180:r=25:d=1", "-f", "lavfi", "-i",
                      "smptebars=s=320x180:r=25:d=1", "-filter_complex",
                      "[0]negate=enable='gte(t,1)'[a];[2]lutyuv=y=val+1[c];"
                      "[a][1][c]concat=n=3:v=1:a=0",
                      "-c:v", "libx264", "-pix_fmt", "yuv420p", path});
    return QString::fromStdString(path);
}

// 7 s at 25 fps: a test pattern with a jump cut at frame 50 (frames 50 to 56
// of the pattern taken out), which the detector rules out as motion since
// little but the pattern's moving parts changes and moved blocks explain
// that, then a cut to colour bars at frame 118.
QString make_vetoed_jump_cut_video(const test::TempDir& dir)
{
    const std::string path = (dir / "jump.mp4").string();
    test::run_ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=5", "-f", "lavfi", "-i",
         "smptebars=s=320x180:r=25:d=2", "-filter_complex",
         "[0]select='not(between(n,50,56))',setpts=N/25/TB[a];[a][1]concat=n=2:v=1:a=0", "-c:v",
         "libx264", "-pix_fmt", "yuv420p", path});
    return QString::fromStdString(path);
}

class WindowReviewTest : public MainWindowTest {
protected:
    ReviewPanel* panel() { return window->findChild<ReviewPanel*>(); }
    EditTable* table() { return panel()->findChild<EditTable*>(); }
    QLineEdit* add_field()
    {
        for (auto* field : panel()->findChildren<QLineEdit*>()) {
            if (field->accessibleName() == "Frame or timecode of a missed edit") return field;
        }
        return nullptr;
    }
    EditTable* candidates()
    {
        for (auto* found : panel()->findChildren<EditTable*>()) {
            if (found->accessibleName() == "Worth a look") return found;
        }
        return nullptr;
    }
    FrameStrip* strip() { return panel()->findChild<FrameStrip*>(); }
    void export_again()
    {
        QTest::mouseClick(button("Export Again"), Qt::LeftButton);
        ASSERT_TRUE(wait_until([this] { return panel()->isEnabled(); }, 60000));
    }
    QLabel* review_status()
    {
        for (auto* label : panel()->findChildren<QLabel*>()) {
            if (label->accessibleName() == "Review status") return label;
        }
        return nullptr;
    }
};

TEST_F(WindowReviewTest, AFalseAndAMissedEditAreCorrectedAndWrittenAgain)
{
    test::TempDir dir;
    set_video(make_false_and_missed_edit_video(dir));
    check(0)->setChecked(true);
    check(2)->setChecked(false);
    const QString output = QString::fromStdString((dir / "reel.aaf").string());
    out_edit()->setText(output);
    EXPECT_TRUE(panel()->isHidden());

    click_go();
    ASSERT_TRUE(wait_for_outcome());
    // The one-button flow wrote the AAF as found, and the list follows.
    const std::vector<Edit> found{cut(25), cut(50)};
    ASSERT_EQ(test::edits_in_aaf(output.toStdString(), 1920), found)
        << "the detector no longer finds this clip's false edit and misses its cut";
    ASSERT_TRUE(panel()->isVisible());
    ASSERT_EQ(table()->model()->rowCount(), 2);
    EXPECT_TRUE(table()->hasFocus());
    EXPECT_EQ(table()->model()->index(0, EditTableModel::TIMECODE).data().toString(),
              "01:00:01:00");
    for (int column : {EditTableModel::BEFORE, EditTableModel::AFTER}) {
        EXPECT_FALSE(table()->model()->index(0, column).data(Qt::DecorationRole).isNull());
    }

    // Space leaves the false edit out; the missed cut goes in at its timecode.
    QTest::keyClick(table(), Qt::Key_Space);
    EXPECT_EQ(table()->model()->index(0, EditTableModel::USE).data(Qt::CheckStateRole),
              Qt::Unchecked);
    QTest::keyClicks(add_field(), "01:00:03:00");
    QTest::keyClick(add_field(), Qt::Key_Return);
    ASSERT_EQ(table()->model()->rowCount(), 3);
    EXPECT_EQ(table()->model()->index(2, EditTableModel::TIMECODE).data().toString(),
              "01:00:03:00");

    QTest::mouseClick(button("Export Again"), Qt::LeftButton);
    ASSERT_TRUE(wait_until([this] { return panel()->isEnabled(); }, 60000));
    EXPECT_EQ(review_status()->text(),
              QString::fromUtf8("✓  Exported again: 2 edits, 2 changed by hand · 2 tracks "
                                "written to\n") +
                  output);
    EXPECT_EQ(test::edits_in_aaf(output.toStdString(), 1920),
              (std::vector<Edit>{cut(50), cut(75)}));

    // A new run starts from the video again and drops the corrections.
    click_go();
    EXPECT_TRUE(panel()->isHidden());
    ASSERT_TRUE(wait_for_outcome());
    EXPECT_EQ(test::edits_in_aaf(output.toStdString(), 1920), found);
    EXPECT_EQ(table()->model()->rowCount(), 2);
}

TEST_F(WindowReviewTest, AVetoedJumpCutIsWorthALookAndOneClickMakesItAnEdit)
{
    test::TempDir dir;
    set_video(make_vetoed_jump_cut_video(dir));
    check(0)->setChecked(true);
    check(2)->setChecked(false);
    const QString output = QString::fromStdString((dir / "jump.aaf").string());
    out_edit()->setText(output);
    click_go();
    ASSERT_TRUE(wait_for_outcome());
    ASSERT_EQ(test::edits_in_aaf(output.toStdString(), 1920), std::vector<Edit>{cut(118)})
        << "the detector no longer rules out this clip's jump cut";

    // The jump cut heads the places worth a look, with its pictures and why.
    ASSERT_GE(candidates()->model()->rowCount(), 1);
    const auto* model = candidates()->model();
    EXPECT_EQ(model->index(0, CandidateTableModel::TIMECODE).data().toString(), "01:00:02:00");
    EXPECT_EQ(model->index(0, CandidateTableModel::WHY).data().toString(),
              "A cut, ruled out as motion");
    EXPECT_FALSE(model->index(0, CandidateTableModel::AFTER).data(Qt::DecorationRole).isNull());

    // Selecting it shows the frames around it, decoded in the background.
    candidates()->setFocus();
    candidates()->setCurrentIndex(model->index(0, CandidateTableModel::TIMECODE));
    ASSERT_TRUE(wait_until([this] { return strip()->loaded(); }, 30000));
    EXPECT_EQ(strip()->frames(), (std::vector<std::int64_t>{47, 48, 49, 50, 51, 52}));
    // At the clip's own size, not at the pass's coarse one.
    EXPECT_EQ(strip()->pictures().front().width, 320);

    auto* make = qobject_cast<QPushButton*>(
        candidates()->indexWidget(model->index(0, CandidateTableModel::ACTION)));
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make->text(), "Make it an edit");
    QTest::mouseClick(make, Qt::LeftButton);
    ASSERT_EQ(table()->model()->rowCount(), 2);
    EXPECT_EQ(table()->currentIndex().row(), 0);
    EXPECT_EQ(table()->model()->index(0, EditTableModel::KIND).data().toString(), "Cut · added");
    EXPECT_EQ(candidates()->model()->rowCount(), 0);
    export_again();
    EXPECT_EQ(test::edits_in_aaf(output.toStdString(), 1920),
              (std::vector<Edit>{cut(50), cut(118)}));

    // Right moves the new cut a frame later, Left the found cut a frame
    // earlier: both written so, both changed by hand.
    QTest::keyClick(table(), Qt::Key_Right);
    EXPECT_EQ(panel()->review()->rows()[0].edit, cut(51));
    QTest::keyClick(table(), Qt::Key_Down);
    QTest::keyClick(table(), Qt::Key_Left);
    EXPECT_EQ(panel()->review()->rows()[1].edit, cut(117));
    EXPECT_EQ(table()->currentIndex().row(), 1);
    EXPECT_EQ(table()->model()->index(1, EditTableModel::KIND).data().toString(), "Cut · moved");
    QTest::keyClick(table(), Qt::Key_Return);
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_EQ(strip()->edit(), cut(117));
    export_again();
    EXPECT_TRUE(review_status()->text().contains("2 changed by hand"));
    EXPECT_EQ(test::edits_in_aaf(output.toStdString(), 1920),
              (std::vector<Edit>{cut(51), cut(117)}));
}

TEST_F(WindowReviewTest, TheSensitivityFindsTheListAgainWithoutDecoding)
{
    test::TempDir dir;
    set_video(QString::fromStdString(test::make_weak_cut_video(dir.path())));
    out_edit()->setText(QString::fromStdString((dir / "weak.aaf").string()));
    click_go();
    ASSERT_TRUE(wait_for_outcome());
    const auto review = panel()->review();
    ASSERT_EQ(table()->model()->rowCount(), 2);
    const double weakest = std::min(*review->rows()[0].score, *review->rows()[1].score);

    auto* slider = panel()->findChild<QSlider*>();
    ASSERT_TRUE(slider->isEnabled());
    const int stricter = static_cast<int>(std::floor(99.0 / weakest));  // in hundredths
    ASSERT_GE(stricter, slider->minimum()) << "the weak cut is too weak";
    // The strip decodes the selected edit's frames on its own thread: count
    // from once they are in, so that only what the slider causes is counted.
    ASSERT_TRUE(wait_until([this] { return strip()->loaded(); }, 30000));
    const std::int64_t decoded = pipeline::_decoded_frames();
    slider->setValue(stricter);
    EXPECT_EQ(table()->model()->rowCount(), 1);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);  // the loosest
    EXPECT_EQ(review->sensitivity(), slider->maximum() / 100.0);
    EXPECT_EQ(table()->model()->rowCount(), 2);
    EXPECT_EQ(pipeline::_decoded_frames(), decoded);
}

}  // namespace
}  // namespace raze::gui

int main(int argc, char** argv)
{
    return raze::gui::window_test_main(argc, argv);
}
