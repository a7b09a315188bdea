// Runs started from the main window, with the real pipeline: outcomes,
// cancelling, closing, and the files a run must not overwrite unasked.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QScreen>

#include "window_fixture.h"

namespace raze::gui {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const QString& path)
{
    std::ifstream file(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST_F(MainWindowTest, RunsReportSuccessThenFailureWithTheirColoursInView)
{
    test::TempDir dir;
    const QString video = make_two_shot_video(dir);
    set_video(video);
    EXPECT_EQ(fps_combo()->currentText(), "25");
    EXPECT_EQ(tc_edit()->text(), "01:02:03:04");
    const QString output = QString::fromStdString((dir / "out.aaf").string());
    out_edit()->setText(output);

    click_go();
    EXPECT_FALSE(go()->isEnabled());
    EXPECT_EQ(go()->text(), QString::fromUtf8("Working…"));
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_TRUE(cancel()->isVisible());
    EXPECT_EQ(status()->text(), QString::fromUtf8("Starting…"));
    EXPECT_EQ(text_color(status()), QColor(qstr(MUTED)));

    ASSERT_TRUE(wait_for_outcome());
    const QString success = QString::fromUtf8("✓  1 edit spotted · 2 tracks written to\n") + output;
    EXPECT_EQ(shown(status()), success);
    EXPECT_EQ(text_color(status()), QColor(qstr(GREEN_OK)));
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FALSE(cancel()->isVisible());
    EXPECT_EQ(go()->text(), "Spot && Export AAF");  // shown as "Spot & Export AAF"
    ASSERT_NE(reveal(), nullptr);

    // The window grew for the outcome and stays on its screen, with the
    // action button, the outcome and the reveal button in view.
    QTest::qWait(50);
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    EXPECT_TRUE(fully_in_view(go()));
    EXPECT_TRUE(fully_in_view(status()));
    EXPECT_TRUE(fully_in_view(reveal()));
    EXPECT_GE(status()->height(), status()->heightForWidth(status()->width()))
        << "the outcome is cut off";

    // After the first success the run-start texts take the "result-ok" colour.
    click_go();
    EXPECT_EQ(status()->text(), QString::fromUtf8("Starting…"));
    EXPECT_EQ(text_color(status()), QColor(qstr(GREEN_OK)));
    ASSERT_TRUE(wait_for_outcome());
    EXPECT_EQ(shown(status()), success);

    // A failed run is red and leaves the reveal button on the earlier file.
    const QString broken = QString::fromStdString((dir / "broken.mov").string());
    std::ofstream(broken.toStdString()) << "not a video";
    set_video(broken);
    out_edit()->setText(QString::fromStdString((dir / "broken.aaf").string()));
    click_go();
    ASSERT_TRUE(wait_for_outcome());
    EXPECT_TRUE(status()->text().startsWith(QString::fromUtf8("✗  Failed: ")))
        << status()->text().toStdString();
    EXPECT_EQ(text_color(status()), QColor(qstr(RED)));
    EXPECT_TRUE(reveal()->isVisible());

    // The reveal button's opener cannot be started: the user is told why.
    {
        test::TempDir empty;
        test::ScopedEnv path("PATH", empty.path().string());
        QTest::mouseClick(reveal(), Qt::LeftButton);
    }
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(script->calls[0].caption_or_title, "Show in Folder");
    EXPECT_TRUE(script->calls[0].dir_or_text.contains("xdg-utils"))
        << script->calls[0].dir_or_text.toStdString();
}

TEST_F(MainWindowTest, SuccessWithoutAnOutputFileShowsNoRevealButton)
{
    pipeline::SpotResults results;
    results.edits.resize(3);
    results.track_names = {"Spots - 2 Frame Overlap A", "Spots - 2 Frame Overlap B"};
    results.output_path = "/nonexistent/folder/%1 reel.aaf";
    on_done(results);
    EXPECT_EQ(shown(status()), QString::fromUtf8("✓  3 edits spotted · 2 tracks written to\n"
                                                 "/nonexistent/folder/%1 reel.aaf"));
    EXPECT_EQ(status()->objectName(), "result-ok");
    EXPECT_EQ(text_color(status()), QColor(qstr(GREEN_OK)));
    EXPECT_FALSE(reveal()->isVisible());

    // A warning of the run follows on a line of its own.
    results.warnings = {"The picture ends early."};
    on_done(results);
    EXPECT_TRUE(shown(status()).endsWith(QString::fromUtf8("reel.aaf\n⚠  The picture ends early.")))
        << shown(status()).toStdString();
}

TEST_F(MainWindowTest, OutputNamingTheVideoIsRefusedAndTheVideoKept)
{
    test::TempDir dir;
    const QString video = make_two_shot_video(dir);
    const std::string before = bytes_of(video);
    fs::create_symlink(video.toStdString(), dir / "link.mov");
    set_video(video);
    for (const QString& output : {QString::fromStdString((dir / "." / "two shots.mov").string()),
                                  QString::fromStdString((dir / "link.mov").string())}) {
        SCOPED_TRACE(output.toStdString());
        out_edit()->setText(output);
        click_go();
        ASSERT_TRUE(wait_for_outcome());
        EXPECT_EQ(status()->text(),
                  QString::fromUtf8("✗  Failed: The output file would replace the video: ") +
                      output);
    }
    EXPECT_EQ(bytes_of(video), before);
}

TEST_F(MainWindowTest, ReplacingAnAafOfTheDefaultNameIsAskedOnce)
{
    test::TempDir dir;
    const QString video = make_two_shot_video(dir);
    set_video(video);
    const QString output = out_edit()->text();
    ASSERT_FALSE(output.isEmpty());
    std::ofstream(output.toStdString()) << "an earlier session's AAF";

    // Cancel keeps the file and starts nothing.
    click_go();
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(script->calls[0].kind, "confirm");
    EXPECT_EQ(script->calls[0].caption_or_title, "Replace AAF?");
    EXPECT_EQ(script->calls[0].filter, "Replace");
    EXPECT_EQ(current_worker(), nullptr);
    EXPECT_EQ(bytes_of(output), "an earlier session's AAF");

    // Replace runs; the next run to the same file does not ask again.
    script->confirmations = {true};
    click_go();
    ASSERT_TRUE(wait_for_outcome());
    EXPECT_TRUE(status()->text().startsWith(QString::fromUtf8("✓")));
    click_go();
    ASSERT_TRUE(wait_for_outcome());
    EXPECT_EQ(script->calls.size(), 2u);

    // A path the user typed is the user's choice: not asked about.
    const QString typed = QString::fromStdString((dir / "typed.aaf").string());
    std::ofstream(typed.toStdString()) << "old";
    out_edit()->setText(typed);
    click_go();
    ASSERT_TRUE(wait_for_outcome());
    EXPECT_EQ(script->calls.size(), 2u);
    EXPECT_NE(bytes_of(typed), "old");
}

TEST_F(MainWindowTest, CancelStopsARunAndWritesNothing)
{
    test::TempDir dir;
    const QString output = start_long_run(dir);
    QPushButton* stop = cancel();
    ASSERT_TRUE(fully_in_view(stop));
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(stop->text(), QString::fromUtf8("Cancelling…"));
    ASSERT_TRUE(wait_for_outcome(10000));
    EXPECT_EQ(status()->text(), "Cancelled.");
    EXPECT_FALSE(stop->isVisible());
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_FALSE(QFile::exists(output));
    ASSERT_TRUE(wait_until([this] { return current_worker() == nullptr; }, 5000));
}

TEST_F(MainWindowTest, ClosingDuringARunCancelsItWithinTheWait)
{
    test::TempDir dir;
    const QString output = start_long_run(dir);

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(window->close());
    EXPECT_LT(timer.elapsed(), 3000 + 500);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(worker_running());
    // The outcome still arrives as a queued signal: the pipeline saw the flag.
    ASSERT_TRUE(wait_until([this] { return go()->isEnabled(); }, 5000));
    EXPECT_EQ(status()->text(), "Cancelled.");
    EXPECT_FALSE(QFile::exists(output));
}

// Destroying a window whose worker still runs (as after a close wait that ran
// out) cancels and waits instead of destroying a running thread.
TEST_F(MainWindowTest, DestroyingTheWindowDuringARunEndsTheWorkerFirst)
{
    test::TempDir dir;
    const QString output = start_long_run(dir);
    QPointer<Worker> worker = current_worker();
    ASSERT_TRUE(worker && worker->isRunning());
    window.reset();
    EXPECT_TRUE(worker.isNull());
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(MainWindowTest, ClosingWhileIdleClosesAtOnce)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(window->close());
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace raze::gui

int main(int argc, char** argv)
{
    return raze::gui::window_test_main(argc, argv);
}
