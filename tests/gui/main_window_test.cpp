// The main window's form: what it shows, what it takes, and what it refuses.
#include <fstream>
#include <string>
#include <vector>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include "base/config.h"
#include "pipeline/runner.h"
#include "window_fixture.h"

namespace raze::gui {
namespace {

TEST_F(MainWindowTest, OpensWithItsTextsInsideTheScreen)
{
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Raze Dudodov — Quarnis Audio LLC"));
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_EQ(drop_label()->text(), "Drop a video here, or");
    EXPECT_EQ(path_label()->text(), "");
    EXPECT_EQ(out_edit()->text(), "");
    EXPECT_EQ(out_edit()->placeholderText(),
              QString::fromUtf8("AAF path — auto-named from the video once selected"));
    EXPECT_EQ(shown(preview()),
              QString::fromUtf8("2 tracks → Spots - 2 Frame Overlap A, Spots - 2 Frame Overlap B"));
    // The idle status is one blank, not empty text; later tests reset to it and compare with it.
    EXPECT_EQ(status()->text(), " ");
    EXPECT_EQ(tc_edit()->text(), "01:00:00:00");
    EXPECT_FALSE(tc_problem()->isVisible());
    EXPECT_FALSE(df_check()->isChecked());
    EXPECT_TRUE(tc_track_check()->isChecked());
    EXPECT_EQ(go()->text(), "Spot && Export AAF");  // shown as "Spot & Export AAF"
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FALSE(cancel()->isVisible());
    EXPECT_FALSE(reveal()->isVisible());

    QStringList fps;
    for (int i = 0; i < fps_combo()->count(); ++i) fps << fps_combo()->itemText(i);
    // "Auto" comes first, then the rates in the order of FPS_RATES, so a new rate needs no change
    // here.
    QStringList labels{"Auto"};
    for (const auto& [label, rate] : base::FPS_RATES) labels << qstr(label);
    EXPECT_EQ(fps, labels);
    EXPECT_EQ(fps_combo()->currentText(), "Auto");

    // Size 0 spans both rows of column 0; 1-3 and 4-6 fill columns 1-3 of rows 0 and 1.
    auto* grid =
        qobject_cast<QGridLayout*>(check(0)->parentWidget()->layout()->itemAt(1)->layout());
    // Null when the second item of the box is not a grid layout, so a changed item order stops the
    // test before the pointer is used.
    ASSERT_NE(grid, nullptr);
    struct Cell {
        int n, row, column, row_span;
    };
    // The corner boxes stand for the rest. From 1 up, size n sits in row (n - 1) / 3 and column (n
    // - 1) % 3 + 1: size 4 in row 1, column 1, and size 6 in row 1, column 3.
    for (const Cell cell : {Cell{0, 0, 0, 2}, Cell{1, 0, 1, 1}, Cell{3, 0, 3, 1}, Cell{4, 1, 1, 1},
                            Cell{6, 1, 3, 1}}) {
        int row = -1, column = -1, row_span = -1, column_span = -1;
        grid->getItemPosition(grid->indexOf(check(cell.n)), &row, &column, &row_span, &column_span);
        EXPECT_EQ(std::vector<int>({row, column, row_span, column_span}),
                  std::vector<int>({cell.row, cell.column, cell.row_span, 1}))
            << "size " << cell.n;
    }
    for (int n : base::OVERLAP_CHOICES) {
        EXPECT_EQ(check(n)->text(), qstr(base::overlap_label(n)));
        // Only size 2 starts ticked, which is why the preview above names two tracks.
        EXPECT_EQ(check(n)->isChecked(), n == 2);
    }

    // The window fits its screen, and the action button and the status line
    // are in view without scrolling.
    const QRect screen = window->screen()->availableGeometry();
    // frameGeometry takes in the title bar and borders, so the whole window has to fit, not just
    // its contents.
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().height() << " on " << screen.height();
    EXPECT_TRUE(fully_in_view(go()));
    EXPECT_TRUE(fully_in_view(status()));
}

TEST_F(MainWindowTest, DropsTakeASupportedFirstLocalFileAndExplainARefusal)
{
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool video;   // taken as the video
        bool a_file;  // a local file: refused with a reason on the status line
    };
    // Only the last extension counts, in any case, so "a.b.mp4" is taken. A name that is nothing
    // but ".mov" is refused. With several files the first decides for all, and a good second one
    // doesn't rescue a bad first.
    const std::vector<Case> cases{
        {"upper-case .MOV", {QUrl::fromLocalFile("/media/shots/Reel 1.MOV")}, true, true},
        {".mp4", {QUrl::fromLocalFile("/media/a.b.mp4")}, true, true},
        {".mkv", {QUrl::fromLocalFile("/media/clip.mkv")}, false, true},
        {"first of several counts",
         {QUrl::fromLocalFile("/media/first.mxf"), QUrl::fromLocalFile("/media/second.mkv")},
         true,
         true},
        {"unsupported first refuses all",
         {QUrl::fromLocalFile("/media/first.mkv"), QUrl::fromLocalFile("/media/second.mov")},
         false,
         true},
        {"name only .mov", {QUrl::fromLocalFile("/media/.mov")}, false, true},
        {"not a local file", {QUrl("https://example.com/clip.mov")}, false, false},
        {"no URLs", {}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The chosen video carries over from case to case, so a refusal is measured against the
        // one before it.
        const QString before_path = video_path();
        // An invalid QVariant removes the dynamic property, so a value left by the last case can't
        // satisfy the checks below.
        drop()->setProperty("dragOver", QVariant());
        status()->setText(" ");

        QMimeData data;
        if (c.urls.isEmpty()) {
            // A path given as plain text is not a file drop, even when it names a .mov.
            data.setText("/media/clip.mov");
        } else {
            data.setUrls(c.urls);
        }
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        // A local file of the wrong kind is accepted as well: without that Qt would never deliver
        // the drop, and the window could not explain the refusal.
        EXPECT_EQ(enter.isAccepted(), c.a_file);
        // Only a video lights the drop zone up.
        EXPECT_EQ(drop()->property("dragOver"), c.video ? QVariant(QString("true")) : QVariant());

        // Qt delivers a drop only where the drag was accepted.
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Sent here even after an enter that was not accepted, so the last two cases show that the
        // drop handler itself leaves such data alone.
        QApplication::sendEvent(window.get(), &dropped);
        // Every drop of a local file ends with the light out, taken or refused. For other data the
        // property was never touched and stays unset.
        EXPECT_EQ(drop()->property("dragOver"), c.a_file ? QVariant(QString("false")) : QVariant());
        if (c.video) {
            EXPECT_EQ(video_path(), c.urls.first().toLocalFile());
            EXPECT_EQ(path_label()->text(), c.urls.first().fileName());
            EXPECT_EQ(drop_label()->text(),
                      QString::fromUtf8("Video selected — drop another to replace"));
        } else {
            // A refused drop must not lose the video chosen earlier.
            EXPECT_EQ(video_path(), before_path);
        }
        if (c.a_file && !c.video) {
            EXPECT_EQ(status()->text(), QString::fromUtf8("✗  “") + c.urls.first().fileName() +
                                            QString::fromUtf8("” is not a video this program "
                                                              "reads: drop a .mov, .mp4 or .mxf "
                                                              "file."));
            EXPECT_EQ(text_color(status()), QColor(qstr(RED)));
        } else {
            // A web address or plain text gets no refusal message, since it was never offered as a
            // file.
            EXPECT_FALSE(status()->text().contains("not a video"));
        }
    }

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/media/clip.mov")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    // A drag that goes away without a drop must put the light out too, or the zone would stay lit.
    QDragLeaveEvent leave;
    QApplication::sendEvent(window.get(), &leave);
    EXPECT_EQ(drop()->property("dragOver"), QVariant(QString("false")));
}

TEST_F(MainWindowTest, OutputFollowsTheBoxesOnlyWhileItHoldsTheSuggestedName)
{
    // Not a video, so the prefill probe fails: the metadata fields stay as set.
    test::TempDir dir;
    const QString video = QString::fromStdString((dir / "reel.mov").string());
    // The unnamed stream closes at the end of this statement, so the file is complete before
    // set_video looks at it.
    std::ofstream(video.toStdString()) << "not a video";
    fps_combo()->setCurrentText("24");
    df_check()->setChecked(true);
    tc_edit()->setText("02:00:00:00");
    set_video(video);
    EXPECT_EQ(path_label()->text(), "reel.mov");
    EXPECT_EQ(fps_combo()->currentText(), "24");
    EXPECT_TRUE(df_check()->isChecked());
    EXPECT_EQ(tc_edit()->text(), "02:00:00:00");
    // Expected names come from the pipeline's own function, so the test checks when the name
    // follows the boxes and not how it is spelled.
    const auto default_for = [&](std::vector<int> sizes) {
        return qstr(pipeline::default_output_path(video.toStdString(), sizes));
    };
    EXPECT_EQ(out_edit()->text(), default_for({2}));

    // The suggested name follows the boxes ...
    check(4)->setChecked(true);
    // The name is built from all ticked sizes, here 2 and 4, not just the one that changed.
    EXPECT_EQ(out_edit()->text(), default_for({2, 4}));
    EXPECT_EQ(shown(preview()),
              QString::fromUtf8("4 tracks → Spots - 2 Frame Overlap A, Spots - 2 Frame Overlap B, "
                                "Spots - 4 Frame Overlap A, Spots - 4 Frame Overlap B"));

    // ... a typed path stays, however the boxes change ...
    out_edit()->clear();
    // Types key by key as a user would; setText would not emit textEdited.
    QTest::keyClicks(out_edit(), "/elsewhere/mine.aaf");
    check(0)->setChecked(true);
    check(4)->setChecked(false);
    EXPECT_EQ(out_edit()->text(), "/elsewhere/mine.aaf");
    // Sizes 0 and 2 are ticked now, two tracks each. Size 0 is named first although it was ticked
    // last, so the order is by size.
    EXPECT_TRUE(shown(preview()).startsWith(QString::fromUtf8("4 tracks → Edit Points Only A")));
    check(0)->setChecked(false);
    check(2)->setChecked(false);
    EXPECT_EQ(out_edit()->text(), "/elsewhere/mine.aaf");
    // With no box ticked the preview says so, and the typed path still stands.
    EXPECT_EQ(preview()->text(), "No overlap sizes selected.");

    // ... and so does a path chosen in the save dialog ...
    check(3)->setChecked(true);
    // Queues the reply that the next file dialog gives, so no real dialog opens.
    script->answers = {"/chosen/take"};
    QTest::mouseClick(save_as(), Qt::LeftButton);
    EXPECT_EQ(out_edit()->text(), "/chosen/take.aaf");
    // A box changes after the save dialog, to show that the chosen path is held just as a typed
    // one is.
    check(5)->setChecked(true);
    EXPECT_EQ(out_edit()->text(), "/chosen/take.aaf");

    // ... until the field is emptied: then it follows again.
    out_edit()->clear();
    // This change of a box is what brings the suggested name back. Sizes 0, 2, 4 and 5 are off by
    // now, which leaves only 3.
    check(5)->setChecked(false);
    EXPECT_EQ(out_edit()->text(), default_for({3}));
}

TEST_F(MainWindowTest, FileDialogsAndMessageBoxes)
{
    // Browse: the filter lists the sorted extensions; any picked file is taken.
    script->answers = {"/media/odd.avi"};
    QTest::mouseClick(button(QString::fromUtf8("Browse…")), Qt::LeftButton);
    // The calls are indexed next, so a wrong count has to stop the test here.
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(script->calls[0].caption_or_title, "Select Video File");
    EXPECT_EQ(script->calls[0].dir_or_text, "");
    EXPECT_EQ(script->calls[0].filter, "Video (*.mov *.mp4 *.mxf);;All Files (*)");
    EXPECT_EQ(video_path(), "/media/odd.avi");

    // Save As: suggests the default path, appends ".aaf" unless present in any case.
    script->calls.clear();
    // One answer for each of the three clicks, in order; the empty one stands for a cancelled
    // dialog.
    script->answers = {"/out/take1", "/out/TAKE2.AAF", ""};
    for (int i = 0; i < 3; ++i) QTest::mouseClick(save_as(), Qt::LeftButton);
    // The cancelled third dialog leaves the second answer in the field, and its ".AAF" gets no
    // further extension.
    EXPECT_EQ(out_edit()->text(), "/out/TAKE2.AAF");
    ASSERT_EQ(script->calls.size(), 3u);
    EXPECT_EQ(script->calls[0].caption_or_title, "Save AAF");
    // Size 2 is the only one ticked, so the suggestion is the default path for that size alone.
    EXPECT_EQ(script->calls[0].dir_or_text,
              qstr(pipeline::default_output_path("/media/odd.avi", {2})));
    EXPECT_EQ(script->calls[0].filter, "AAF Files (*.aaf)");
    // The first answer is given again on its own, since the later clicks in the loop replaced its
    // result.
    script->answers = {"/out/take1"};
    QTest::mouseClick(save_as(), Qt::LeftButton);
    EXPECT_EQ(out_edit()->text(), "/out/take1.aaf");

    // A blank output field opens the save dialog; cancelling it stops silently.
    script->calls.clear();
    // Blanks alone count as no path, so Go has to ask for one.
    out_edit()->setText("   ");
    click_go();
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(script->calls[0].kind, "save");
    // No run may have started: the button still works, the progress bar stays hidden and the
    // status is idle.
    EXPECT_TRUE(go()->isEnabled());
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(status()->text(), " ");

    // No size ticked: the text names the sizes on offer, 0 included.
    script->calls.clear();
    check(2)->setChecked(false);
    click_go();
    // The output field is still blank, yet the only dialog is this warning, so the sizes are
    // checked before a path is asked for.
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(script->calls[0].kind, "warning");
    EXPECT_EQ(script->calls[0].caption_or_title, "No Overlaps");
    EXPECT_EQ(script->calls[0].dir_or_text,
              QString::fromUtf8("Select at least one overlap size (0–6 frames)."));
    EXPECT_TRUE(go()->isEnabled());
}

TEST_F(MainWindowTest, NoVideoIsRefusedWithAMessage)
{
    click_go();
    // A new window has no output path either. A single call, the warning, shows that the missing
    // video is reported first and no save dialog opens.
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(script->calls[0].kind, "warning");
    EXPECT_EQ(script->calls[0].caption_or_title, "No Video");
    EXPECT_EQ(script->calls[0].dir_or_text, "Drop or browse to a video file first.");
    EXPECT_TRUE(go()->isEnabled());
}

TEST_F(MainWindowTest, TheRequestCarriesOnlyRealCorrections)
{
    test::TempDir dir;
    const QString video = QString::fromStdString((dir / "reel.mov").string());
    // The run can't succeed with this file. Only the request matters here, and nothing depends on
    // how the run ends.
    std::ofstream(video.toStdString()) << "not a video";
    set_video(video);
    // Joins size 2, ticked from the start, so the request must hold 2 and 5 in that order.
    check(5)->setChecked(true);
    // The blanks and the tab around the path must not reach the request.
    out_edit()->setText("  /out/reel.aaf \t");

    // "Auto", an unticked box and a blank timecode: no frame-rate or timecode
    // override, but the drop-frame flag and the timecode-track choice are
    // always sent.
    fps_combo()->setCurrentText("Auto");
    df_check()->setChecked(false);
    tc_edit()->setText("   ");
    click_go();
    // A refusal would leave no worker, and then there would be no request to look at.
    ASSERT_NE(current_worker(), nullptr);
    {
        // The inner block ends this reference before the second run brings a request of its own.
        const auto& request = current_request();
        EXPECT_EQ(request.video_path, video.toStdString());
        EXPECT_EQ(request.output_path, "/out/reel.aaf");
        EXPECT_EQ(request.overlap_selections, std::vector<int>({2, 5}));
        EXPECT_EQ(request.fps_string, std::nullopt);
        // Holds false rather than being empty: an unticked box is a choice, unlike "Auto" or a
        // blank timecode, which send nothing.
        EXPECT_EQ(request.drop_frame, std::optional<bool>(false));
        EXPECT_EQ(request.start_tc, std::nullopt);
        EXPECT_EQ(request.timecode_track, pipeline::TimecodeTrack::on);
        EXPECT_FALSE(request.write_edl);  // the exports are unticked by default
        EXPECT_FALSE(request.write_markers);
    }
    // Lets the first run end, so that the next click starts a new one instead of meeting a run in
    // progress.
    ASSERT_TRUE(wait_for_outcome());

    fps_combo()->setCurrentText("29.97 DF");
    df_check()->setChecked(true);
    // The blanks around the timecode are dropped, but the semicolon before the frames is kept as
    // typed.
    tc_edit()->setText(" 01:00:00;00 ");
    tc_track_check()->setChecked(false);
    edl_check()->setChecked(true);
    markers_check()->setChecked(true);
    click_go();
    {
        const auto& request = current_request();
        EXPECT_EQ(request.fps_string, std::optional<std::string>("29.97 DF"));
        EXPECT_EQ(request.drop_frame, std::optional<bool>(true));
        EXPECT_EQ(request.start_tc, std::optional<std::string>("01:00:00;00"));
        EXPECT_EQ(request.timecode_track, pipeline::TimecodeTrack::off);
        EXPECT_TRUE(request.write_edl);
        EXPECT_TRUE(request.write_markers);
    }
    // Waits again so that the run is over before the temporary folder and the window go away.
    ASSERT_TRUE(wait_for_outcome());
}

}  // namespace
}  // namespace raze::gui

int main(int argc, char** argv)
{
    // Widgets need a QApplication, which gtest's stock main does not create, so the fixture's own
    // main runs the tests.
    return raze::gui::window_test_main(argc, argv);
}
