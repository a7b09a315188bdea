// The fields that check or shape what is typed into them: the start
// timecode, the frame-rate box under the wheel, the track preview's wrapping.
#include <fstream>
#include <string>
#include <vector>

#include <QRegularExpression>
#include <QTextLayout>
#include <QWheelEvent>

#include "base/config.h"
#include "base/frame_rate.h"
#include "pipeline/corrections.h"
#include "pipeline/runner.h"
#include "window_fixture.h"

namespace raze::gui {
namespace {

// A long track list wraps between names, never inside one.
TEST_F(MainWindowTest, TrackPreviewWrapsBetweenNamesOnly)
{
    for (int n : base::OVERLAP_CHOICES) check(n)->setChecked(true);
    QStringList names;
    for (const auto& name : pipeline::tracks_for_selections({0, 1, 2, 3, 4, 5, 6})) {
        names << qstr(name);
    }
    for (int width : {180, 260, 420, 560}) {
        SCOPED_TRACE(width);
        QTextLayout layout(preview()->text(), preview()->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << preview()->text().mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        ASSERT_GT(lines.size(), 1);
        for (QString line : lines) {
            line.remove(QChar(0x2060));
            line.replace(QChar(0x00A0), QLatin1Char(' '));
            line.remove(QRegularExpression(QString::fromUtf8("^14 tracks → ")));
            for (const QString& piece : line.trimmed().split(", ", Qt::SkipEmptyParts)) {
                QString name = piece;
                if (name.endsWith(',')) name.chop(1);
                EXPECT_TRUE(names.contains(name)) << "broken name: " << name.toStdString();
            }
        }
    }
}

// The wheel over the frame-rate box is left to the scroll area around it
// (Qt passes an ignored wheel event on to the parent) until the box has the
// focus; nor does the wheel give it the focus.
TEST_F(MainWindowTest, WheelChangesTheFrameRateOnlyWhenItHasTheFocus)
{
    const int index = fps_combo()->currentIndex();
    const auto wheel_down = [&] {
        const QPointF at(fps_combo()->width() / 2.0, fps_combo()->height() / 2.0);
        QWheelEvent event(at, fps_combo()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(fps_combo(), &event);
        return event.isAccepted();
    };
    EXPECT_FALSE(wheel_down());
    EXPECT_EQ(fps_combo()->currentIndex(), index);
    EXPECT_FALSE(fps_combo()->hasFocus());

    fps_combo()->setFocus();
    ASSERT_TRUE(wait_until([&] { return fps_combo()->hasFocus(); }, 2000));
    EXPECT_TRUE(wheel_down());
    EXPECT_EQ(fps_combo()->currentIndex(), index + 1);
}

TEST_F(MainWindowTest, StartTimecodeIsCheckedAtTheRateAndMarkedUntilValid)
{
    test::TempDir dir;
    const QString video = QString::fromStdString((dir / "reel.mov").string());
    std::ofstream(video.toStdString()) << "not a video";
    set_video(video);
    fps_combo()->setCurrentText("25");

    const auto marked = [&] {
        return tc_edit()->property("invalid") == QVariant(QString("true")) &&
               tc_problem()->isVisible() && !tc_problem()->text().isEmpty();
    };
    tc_edit()->clear();
    QTest::keyClicks(tc_edit(), "banana");
    EXPECT_TRUE(marked());
    click_go();
    EXPECT_EQ(current_worker(), nullptr) << "a run started with an invalid timecode";
    EXPECT_TRUE(go()->isEnabled());
    EXPECT_TRUE(status()->text().startsWith(QString::fromUtf8("✗  Start TC: ")))
        << status()->text().toStdString();
    EXPECT_TRUE(tc_edit()->hasFocus());

    struct Case {
        const char* rate;
        bool drop_frame;
        const char* timecode;
        bool valid;
    };
    const std::vector<Case> cases{
        {"25", false, "01:00:00:24", true},
        {"24", false, "01:00:00:24", false},  // the rate's change alone marks it
        {"29.97 DF", true, "00:01:00;00", false},
        {"29.97 DF", true, "00:01:00;02", true},
        {"29.97 DF", true, "00:10:00;00", true},
        {"29.97 DF", false, "00:01:00;00", true},  // the flag's change alone clears it
        {"30", false, "01:60:00:00", false},
        {"30", false, "   ", true},  // blank: the probed timecode stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " " + c.timecode);
        fps_combo()->setCurrentText(c.rate);
        df_check()->setChecked(c.drop_frame);
        tc_edit()->setText(c.timecode);
        EXPECT_EQ(marked(), !c.valid);
        EXPECT_EQ(tc_edit()->property("invalid"), QVariant(QString(c.valid ? "false" : "true")));
    }

    tc_edit()->setText("01:00:00:00");
    out_edit()->setText(QString::fromStdString((dir / "out.aaf").string()));
    click_go();
    ASSERT_NE(current_worker(), nullptr);
    ASSERT_TRUE(wait_for_outcome());  // the video is not one: the run fails, but it ran
}

// The window refuses what the command line refuses, through the same rules:
// drop-frame and the timecode track are offered only at the rates that have
// them, and a start timecode the rate lacks names the nearest valid label.
TEST_F(MainWindowTest, RateRulesAreTheCommandLines)
{
    using base::FrameRate;
    fps_combo()->setCurrentText("29.97 DF");
    df_check()->setChecked(true);
    for (const char* rate : {"25", "23.976", "15"}) {
        SCOPED_TRACE(rate);
        fps_combo()->setCurrentText(rate);
        EXPECT_FALSE(df_check()->isEnabled());
        EXPECT_FALSE(df_check()->isChecked());
        EXPECT_EQ(df_check()->toolTip().toStdString(),
                  pipeline::drop_frame_problem(FrameRate::from_label(rate)));
    }
    EXPECT_FALSE(tc_track_check()->isEnabled());
    EXPECT_FALSE(tc_track_check()->isChecked());
    EXPECT_EQ(tc_track_check()->toolTip().toStdString(),
              pipeline::timecode_track_problem(FrameRate::from_label("15")));
    // A rate that has them gives both boxes back as they were.
    fps_combo()->setCurrentText("59.94 DF");
    EXPECT_TRUE(df_check()->isEnabled());
    EXPECT_TRUE(df_check()->isChecked());
    EXPECT_TRUE(tc_track_check()->isEnabled());
    EXPECT_TRUE(tc_track_check()->isChecked());
    EXPECT_FALSE(tc_track_check()->toolTip().contains("15 fps"));

    test::TempDir dir;
    const QString video = QString::fromStdString((dir / "reel.mov").string());
    std::ofstream(video.toStdString()) << "not a video";
    set_video(video);
    out_edit()->setText(QString::fromStdString((dir / "out.aaf").string()));
    struct Case {
        const char* rate;
        bool drop_frame;
        const char* timecode;
        const char* nearest;
    };
    for (const Case& c : {Case{"25", false, "10:00:00:29", "10:00:00:24"},
                          Case{"29.97 DF", true, "00:01:00;00", "00:01:00;02"}}) {
        SCOPED_TRACE(c.timecode);
        fps_combo()->setCurrentText(c.rate);
        df_check()->setChecked(c.drop_frame);
        tc_edit()->setText(c.timecode);
        const std::string problem =
            pipeline::start_tc_problem(c.timecode, FrameRate::from_label(c.rate), c.drop_frame);
        EXPECT_NE(problem.find(std::string("the nearest valid label is ") + c.nearest),
                  std::string::npos)
            << problem;
        EXPECT_EQ(tc_problem()->text().toStdString(), problem);
        click_go();
        EXPECT_EQ(current_worker(), nullptr) << "a run started with " << c.timecode;
        EXPECT_EQ(status()->text().toStdString(), "✗  Start TC: " + problem);
    }
}

}  // namespace
}  // namespace raze::gui

int main(int argc, char** argv)
{
    return raze::gui::window_test_main(argc, argv);
}
