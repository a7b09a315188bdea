// The review card driven from the keyboard and its controls, on Qt's
// offscreen platform, over a review made up in memory.
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "gui/edit_table.h"
#include "gui/frame_strip.h"
#include "gui/qt_text.h"
#include "gui/review_panel.h"
#include "gui/score_plot.h"
#include "gui/style.h"
#include "pipeline/pass_capture.h"
#include "pipeline/review.h"

namespace raze::gui {

using base::Edit;

// TEST_F bodies are classes derived from this fixture, and friendship does not pass to derived
// classes, so the tests reach the panel's members through the accessors below. Each test gets its
// own fixture object, and so its own panel, and no ticks, focus or added rows carry over.
class ReviewPanelTest : public ::testing::Test {
protected:
    // 20 s at 25 fps from 01:00:00:00: cuts at 100 and 300 (between the fields
    // of its frame) and a dissolve from 200 to 212; one more cut at 400 from
    // sensitivity 1.5; places worth a look at 150 and 350.
    static std::shared_ptr<pipeline::Review> review(bool with_trace = true)
    {
        // The edits are listed in frame order, so rows 0, 1 and 2 are frames 100, 200 and 300. The
        // tests count on those row numbers, and a frame after 300 that becomes an edit lands in
        // row 3.
        pipeline::SpotResults results;
        results.meta.path = "/nowhere/reel.mov";
        results.meta.fps_string = "25";
        results.meta.fps_rational = {25, 1};
        results.meta.start_tc = "01:00:00:00";
        results.meta.duration_frames = 500;
        results.meta.total_samples = 500 * 1920;
        results.edits = {
            {100, 100, "hard", {}}, {200, 212, "dissolve", {}}, {300, 300, "hard", {}, true}};
        results.candidates = {{{150, 150, "hard", {}}, 0.8, "A cut at sensitivity 1.25"},
                              {{350, 350, "hard", {}}, 0.6, "A cut at sensitivity 1.70"}};
        auto capture = std::make_shared<pipeline::PassCapture>();
        // One strength for each of the 500 frames: a floor of 0.2, peaks of 2.0 at the two cuts
        // and 0.7 at 400. The dissolve gets no peak. This is filled even without a trace, so the
        // two kinds of review differ only in whether edits_at is set.
        capture->trace.strength.assign(500, 0.2f);
        for (int frame : {100, 300, 400})
            capture->trace.strength[frame] = frame == 400 ? 0.7f : 2.0f;
        if (with_trace) {
            // Holds its own copy of the edits because results is a local that is gone once
            // review() returns, while the panel calls this later. The bound is inclusive: 1.5
            // itself already gives the fourth edit, at frame 400.
            capture->trace.edits_at = [edits = results.edits](double sensitivity) {
                std::vector<pipeline::ScoredEdit> scored;
                for (const Edit& edit : edits) scored.push_back({edit, 2.0});
                if (sensitivity >= 1.5) scored.push_back({{400, 400, "hard", {}}, 0.7});
                return scored;
            };
        }
        const pipeline::SpotConfig request{results.meta.path, "/nowhere/reel.aaf", {0}, {}, {}, {}};
        return std::make_shared<pipeline::Review>(request, results, capture);
    }

    void SetUp() override
    {
        panel_.resize(700, 700);
        panel_.show();
        // A child of a window that is not shown reports isVisible() as false, so the strip checks
        // need the panel on screen first. A failed ASSERT here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel_));
    }

    EditTable* table() { return panel_._table; }
    QLabel* summary() { return panel_._summary; }
    QLabel* status() { return panel_._status; }
    QSlider* sensitivity() { return panel_._sensitivity; }
    QPushButton* kind() { return panel_._kind; }
    QLineEdit* add_field() { return panel_._add_field; }
    ScorePlot* plot() { return panel_._plot; }
    EditTable* candidates() { return panel_._candidates; }
    FrameStrip* strip() { return panel_._strip; }

    ReviewPanel panel_;
};

TEST_F(ReviewPanelTest, ArrowsMoveAndSpaceTicks)
{
    // The test keeps its own pointer to the review it hands over, so it can check that a key press
    // changed the data behind the table and not just the text on screen.
    const auto shown = review();
    panel_.show_review(shown);
    EXPECT_EQ(table()->model()->rowCount(), 3);
    EXPECT_EQ(summary()->text(), "3 edits in the list · 3 to write · none changed by hand");
    table()->setFocus();
    EXPECT_EQ(table()->currentIndex().row(), 0);
    QTest::keyClick(table(), Qt::Key_Down);
    QTest::keyClick(table(), Qt::Key_Down);
    EXPECT_EQ(table()->currentIndex().row(), 2);
    QTest::keyClick(table(), Qt::Key_Space);
    EXPECT_FALSE(shown->rows()[2].included);
    // An unticked edit stays in the list and is only left out of the writing: still 3 listed, but
    // 2 to write.
    EXPECT_EQ(summary()->text(), "3 edits in the list · 2 to write · 1 changed by hand");
    QTest::keyClick(table(), Qt::Key_Up);
    QTest::keyClick(table(), Qt::Key_Space);
    EXPECT_FALSE(shown->rows()[1].included);
    QTest::keyClick(table(), Qt::Key_Space);
    EXPECT_TRUE(shown->rows()[1].included);
    // Row 1 was unticked and ticked again, row 2 is still unticked, so 3 - 1 = 2 edits remain.
    EXPECT_EQ(shown->corrected_edits().size(), 2u);
}

TEST_F(ReviewPanelTest, TheKeyboardReachesThePlacesWorthALook)
{
    const auto shown = review();
    panel_.show_review(shown);
    ASSERT_EQ(candidates()->model()->rowCount(), 2);
    table()->setFocus();
    // Tab leaves the edits for the places worth a look, rather than going
    // from cell to cell.
    QTest::keyClick(table(), Qt::Key_Tab);
    // keyClick delivers to the widget it is given, focused or not, so the keys below would not
    // show by themselves that Tab had moved the focus.
    ASSERT_TRUE(candidates()->hasFocus());
    QTest::keyClick(candidates(), Qt::Key_Down);
    ASSERT_EQ(candidates()->currentIndex().row(), 1);
    QTest::keyClick(candidates(), Qt::Key_Return);
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_EQ(strip()->edit(), (Edit{350, 350, "hard", {}}));
    // The arrows step only edits.
    QTest::keyClick(candidates(), Qt::Key_Right);
    EXPECT_EQ(shown->candidates()[1].candidate.edit.start_frame, 350);

    // Space makes it an edit and gives the keyboard back to the edits.
    QTest::keyClick(candidates(), Qt::Key_Space);
    // The candidate moves rather than being copied: the edits go from 3 to 4 and the candidates
    // from 2 to 1. Frame 350 sorts after 300, hence row 3.
    ASSERT_EQ(table()->model()->rowCount(), 4);
    EXPECT_EQ(candidates()->model()->rowCount(), 1);
    EXPECT_TRUE(table()->hasFocus());
    EXPECT_EQ(table()->currentIndex().row(), 3);
    EXPECT_EQ(shown->rows()[3].edit, (Edit{350, 350, "hard", {}}));
    EXPECT_EQ(table()->model()->index(3, EditTableModel::KIND).data().toString(), "Cut · added");
}

TEST_F(ReviewPanelTest, TheStripTakesASecondRowOnlyWhereTheListsCanSpareIt)
{
    panel_.show_review(review());
    ASSERT_TRUE(strip()->isVisible());
    // The resize has to be laid out before the strip's row count means anything, so pending events
    // are run first. Going back to 1200 at the end shows that a squeezed strip regains its second
    // row.
    const auto rows_at = [this](int height) {
        panel_.resize(700, height);
        QApplication::processEvents();
        return strip()->rows();
    };
    EXPECT_EQ(rows_at(1200), 2);
    EXPECT_EQ(rows_at(panel_.minimumSizeHint().height()), 1);
    EXPECT_EQ(rows_at(1200), 2);
}

TEST_F(ReviewPanelTest, SensitivityFindsTheEditsAgainAtOnce)
{
    const auto shown = review();
    panel_.show_review(shown);
    ASSERT_TRUE(sensitivity()->isEnabled());
    // The slider counts in hundredths, so 150 is sensitivity 1.5, just enough for the made-up
    // trace to add frame 400. No events are run before the row count is read: the table has to be
    // up to date when setValue returns.
    sensitivity()->setValue(150);
    EXPECT_EQ(table()->model()->rowCount(), 4);
    EXPECT_DOUBLE_EQ(shown->sensitivity(), 1.5);
    sensitivity()->setValue(100);
    EXPECT_EQ(table()->model()->rowCount(), 3);

    // A run that kept no trace offers no sensitivity and no plot.
    panel_.show_review(review(false));
    EXPECT_FALSE(sensitivity()->isEnabled());
    // isHidden() asks about the plot's own state, whereas isVisible() would also be false because
    // of a hidden parent.
    EXPECT_TRUE(plot()->isHidden());
}

TEST_F(ReviewPanelTest, OnlyADissolveTurnsIntoACutAndBack)
{
    const auto shown = review();
    panel_.show_review(shown);
    EXPECT_FALSE(kind()->isEnabled());  // row 0 is a cut
    EXPECT_EQ(table()->model()->index(2, EditTableModel::KIND).data().toString(),
              "Cut · split field");
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Down);
    // A click on a disabled button does nothing, so this has to hold before the clicks below can
    // mean anything.
    ASSERT_TRUE(kind()->isEnabled());
    EXPECT_EQ(kind()->text(), "Make Cut");
    QTest::mouseClick(kind(), Qt::LeftButton);
    // The cut goes to the middle of the dissolve: (200 + 212) / 2 = 206.
    EXPECT_EQ(shown->rows()[1].edit, (Edit{206, 206, "hard", {}}));
    EXPECT_EQ(kind()->text(), "Make Dissolve");
    EXPECT_EQ(table()->model()->index(1, EditTableModel::KIND).data().toString(),
              "Cut · was a dissolve");
    QTest::mouseClick(kind(), Qt::LeftButton);
    // Frame 206 alone does not tell how long the dissolve was, so this passes only if the original
    // range is kept while the row is a cut.
    EXPECT_EQ(shown->rows()[1].edit, (Edit{200, 212, "dissolve", {}}));
    EXPECT_EQ(table()->model()->index(1, EditTableModel::KIND).data().toString(),
              "Dissolve · 12 frames");
}

TEST_F(ReviewPanelTest, AddingTakesATimecodeOrSaysWhyNot)
{
    const auto shown = review();
    panel_.show_review(shown);
    QTest::keyClicks(add_field(), "banana");
    QTest::keyClick(add_field(), Qt::Key_Return);
    EXPECT_EQ(status()->text(), "✗  Type a frame number or a timecode such as 01:00:00:00.");
    EXPECT_EQ(table()->model()->rowCount(), 3);

    // Typed keys are inserted into what the field holds, so text left from the refused entry would
    // spoil the timecode.
    add_field()->clear();
    QTest::keyClicks(add_field(), "01:00:18:00");
    QTest::keyClick(add_field(), Qt::Key_Return);
    ASSERT_EQ(table()->model()->rowCount(), 4);
    EXPECT_EQ(table()->currentIndex().row(), 3);
    // The timecode counts from the start of 01:00:00:00: 18 s at 25 fps is frame 450.
    EXPECT_EQ(shown->rows()[3].edit.start_frame, 450);
    EXPECT_EQ(status()->text(), "Cut added at 01:00:18:00.");
    EXPECT_TRUE(add_field()->text().isEmpty());
    EXPECT_EQ(table()->model()->index(3, EditTableModel::KIND).data().toString(), "Cut · added");
    EXPECT_EQ(summary()->text(), "4 edits in the list · 4 to write · 1 changed by hand");
}

}  // namespace raze::gui

int main(int argc, char** argv)
{
    // Qt reads this variable when the QApplication is constructed, so it is set before that. A
    // value already in the environment wins, which lets the tests run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Widgets need a QApplication, and each fixture builds its panel inside RUN_ALL_TESTS, so this
    // has to exist by then.
    QApplication app(argc, argv);
    app.setStyleSheet(raze::gui::qstr(raze::gui::STYLE));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
