// The review after a run from the main window, with the real pipeline: a
// false edit and a missed one corrected in the list and written again.
#include <cmath>
#include <string>
#include <vector>

#include <QSlider>

#include "gui/edit_table.h"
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

// 4 s at 25 fps: a moving pattern whose light goes up a quarter at frame 25
// (the same shot, which the detector takes for a cut), a cut to colour bars at
// 50, and at 75 a cut to the same bars one level brighter (a cut that no
// picture difference shows).
QString make_false_and_missed_edit_video(const test::TempDir& dir)
{
    const std::string path = (dir / "reel.mp4").string();
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x180:r=25:d=2", "-f", "lavfi", "-i",
                      "smptebars=s=320x180:r=25:d=1", "-f", "lavfi", "-i",
                      "smptebars=s=320x180:r=25:d=1", "-filter_complex",
                      "[0]eq=brightness='if(gte(t,1),0.25,0)':eval=frame[a];[2]lutyuv=y=val+1[c];"
                      "[a][1][c]concat=n=3:v=1:a=0",
                      "-c:v", "libx264", "-pix_fmt", "yuv420p", path});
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
