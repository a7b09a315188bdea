// The main window driven as a user would, on Qt's offscreen platform, with the
// real pipeline behind it and scripted answers for its dialogs.
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include "base/config.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "gui/style.h"
#include "pipeline/runner.h"
#include "test_support.h"

// Readable failure messages for Qt values.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << (value.isValid() ? '"' + value.toString().toStdString() + '"' : "(unset)");
}

namespace raze::gui {

// Answers the window's dialogs from a script and records what was asked.
struct ScriptedDialogs : Dialogs {
    struct Call {
        QString kind, caption_or_title, dir_or_text, filter;
    };
    std::deque<QString> answers;  // for open_file and save_file, in order
    std::vector<Call> calls;

    QString open_file(QWidget*, const QString& caption, const QString& dir,
                      const QString& filter) override
    {
        calls.push_back({"open", caption, dir, filter});
        return next_answer();
    }
    QString save_file(QWidget*, const QString& caption, const QString& dir,
                      const QString& filter) override
    {
        calls.push_back({"save", caption, dir, filter});
        return next_answer();
    }
    void warning(QWidget*, const QString& title, const QString& text) override
    {
        calls.push_back({"warning", title, text, {}});
    }
    QString next_answer()
    {
        if (answers.empty()) return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}

QColor text_color(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// Friend of MainWindow: reaches the widgets that a user sees and the few
// operations that only a drop or a file dialog would reach.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        script = dialogs.get();
        window = std::make_unique<MainWindow>(std::move(dialogs));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QFrame* drop() { return window->_drop; }
    QLabel* drop_label() { return window->_drop_label; }
    QLabel* path_label() { return window->_path_label; }
    QCheckBox* check(int n)
    {
        for (const auto& [size, box] : window->_overlap_checks) {
            if (size == n) return box;
        }
        return nullptr;
    }
    QComboBox* fps_combo() { return window->_fps_combo; }
    QCheckBox* df_check() { return window->_df_check; }
    QLineEdit* tc_edit() { return window->_tc_edit; }
    QLineEdit* out_edit() { return window->_out_edit; }
    QLabel* preview() { return window->_tracks_preview; }
    QPushButton* go() { return window->_go_btn; }
    QProgressBar* bar() { return window->_bar; }
    QLabel* status() { return window->_status; }
    QPushButton* reveal() { return window->_reveal_btn; }
    QString reveal_path() { return window->_reveal_path; }
    QVBoxLayout* root() { return window->_root; }
    static QVBoxLayout* root_of(MainWindow& w) { return w._root; }
    QString video_path() { return window->_video_path; }
    void drop_event(QDropEvent* event) { window->dropEvent(event); }
    void set_video(const QString& path) { window->_set_video(path); }
    void on_out_browse() { window->_on_out_browse(); }
    void on_browse() { window->_on_browse(); }
    void on_done(const pipeline::SpotResults& results) { window->_on_done(results); }
    Worker* current_worker() { return window->_worker; }
    const pipeline::SpotConfig& current_request() { return window->_worker->_config; }
    bool worker_running() { return window->_worker && window->_worker->isRunning(); }
    QString start_long_run(const test::TempDir& dir);

    void click_go() { QTest::mouseClick(go(), Qt::LeftButton); }
    bool wait_for_outcome(int timeout_ms = 120000)
    {
        return wait_until([this] { return go()->isEnabled(); }, timeout_ms);
    }

    // The index in _root of the row that holds the reveal button.
    int reveal_row_index()
    {
        for (int i = 0; i < root()->count(); ++i) {
            auto* row = root()->itemAt(i)->layout();
            if (row != nullptr && row->indexOf(reveal()) >= 0) return i;
        }
        return -1;
    }

    ScriptedDialogs* script = nullptr;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, OpensWithItsFixedTextsAndLayout)
{
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Raze Dudodov — Quarnis Audio LLC"));
    EXPECT_EQ(window->minimumSize(), QSize(640, 560));
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_EQ(drop_label()->text(), "Drop a video here, or");
    EXPECT_EQ(path_label()->text(), "");
    EXPECT_EQ(out_edit()->text(), "");
    EXPECT_EQ(out_edit()->placeholderText(),
              QString::fromUtf8("AAF path — auto-named from the video once selected"));
    EXPECT_EQ(preview()->text(),
              QString::fromUtf8("2 tracks → Spots - 2 Frame Overlap A, Spots - 2 Frame Overlap B"));
    EXPECT_EQ(status()->text(), " ");
    EXPECT_EQ(status()->objectName(), "status");
    EXPECT_EQ(tc_edit()->text(), "01:00:00:00");
    EXPECT_FALSE(df_check()->isChecked());
    EXPECT_EQ(go()->text(), "Spot && Export AAF");  // shown as "Spot & Export AAF"
    EXPECT_EQ(go()->objectName(), "primary");
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(reveal(), nullptr);

    QStringList fps;
    for (int i = 0; i < fps_combo()->count(); ++i) fps << fps_combo()->itemText(i);
    EXPECT_EQ(fps, QStringList({"Auto", "15", "23.976", "24", "25", "29.97 NDF", "29.97 DF", "30",
                                "48", "50", "59.94 NDF", "59.94 DF", "60"}));
    EXPECT_EQ(fps_combo()->currentText(), "Auto");

    // Size 0 spans both rows of column 0; 1-3 and 4-6 fill columns 1-3 of rows 0 and 1.
    auto* grid =
        qobject_cast<QGridLayout*>(check(0)->parentWidget()->layout()->itemAt(1)->layout());
    ASSERT_NE(grid, nullptr);
    struct Cell {
        int n, row, column, row_span;
    };
    for (const Cell cell : {Cell{0, 0, 0, 2}, Cell{1, 0, 1, 1}, Cell{3, 0, 3, 1}, Cell{4, 1, 1, 1},
                            Cell{6, 1, 3, 1}}) {
        int row = -1, column = -1, row_span = -1, column_span = -1;
        grid->getItemPosition(grid->indexOf(check(cell.n)), &row, &column, &row_span, &column_span);
        EXPECT_EQ(std::vector<int>({row, column, row_span, column_span}),
                  std::vector<int>({cell.row, cell.column, cell.row_span, 1}))
            << "size " << cell.n;
    }
    EXPECT_EQ(grid->columnStretch(4), 1);
    for (int n : base::OVERLAP_CHOICES) {
        EXPECT_EQ(check(n)->text(), qstr(base::overlap_label(n)));
        EXPECT_EQ(check(n)->isChecked(), n == 2);
    }

    // Sized to the content as measured at construction, within the minimum and the screen.
    MainWindow fresh(std::make_unique<ScriptedDialogs>());
    const QSize hint = root_of(fresh)->sizeHint();
    // Measured as it will be shown: styled, and with the preview's text.
    EXPECT_EQ(hint, root()->sizeHint());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(fresh.width(), std::min(std::max(640, hint.width() + 20), screen.width() - 40));
    EXPECT_EQ(fresh.height(),
              std::max(560, std::min(std::max(560, hint.height()), screen.height() - 60)));
}

TEST_F(MainWindowTest, DropsAreTakenOnlyForASupportedFirstLocalFile)
{
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"upper-case .MOV", {QUrl::fromLocalFile("/media/shots/Reel 1.MOV")}, true},
        {".mp4", {QUrl::fromLocalFile("/media/a.b.mp4")}, true},
        {".mkv", {QUrl::fromLocalFile("/media/clip.mkv")}, false},
        {"first of several counts",
         {QUrl::fromLocalFile("/media/first.mxf"), QUrl::fromLocalFile("/media/second.mkv")},
         true},
        {"unsupported first refuses all",
         {QUrl::fromLocalFile("/media/first.mkv"), QUrl::fromLocalFile("/media/second.mov")},
         false},
        {"name only .mov", {QUrl::fromLocalFile("/media/.mov")}, false},
        {"leading dots only ..mov", {QUrl::fromLocalFile("/media/..mov")}, false},
        {"not a local file", {QUrl("https://example.com/clip.mov")}, false},
        {"no URLs", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before_path = video_path();
        const QString before_label = path_label()->text();
        drop()->setProperty("dragOver", QVariant());

        QMimeData data;
        if (c.urls.isEmpty()) {
            data.setText("/media/clip.mov");
        } else {
            data.setUrls(c.urls);
        }
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        EXPECT_EQ(drop()->property("dragOver"),
                  c.accepted ? QVariant(QString("true")) : QVariant());

        // Qt delivers a drop only where the drag was accepted; the handler
        // checks again all the same.
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        if (c.accepted) {
            QApplication::sendEvent(window.get(), &dropped);
        } else {
            drop_event(&dropped);
        }
        EXPECT_EQ(dropped.isAccepted(), c.accepted);
        EXPECT_EQ(drop()->property("dragOver"), QVariant(QString("false")));
        if (c.accepted) {
            EXPECT_EQ(video_path(), c.urls.first().toLocalFile());
            EXPECT_EQ(path_label()->text(), c.urls.first().fileName());
            EXPECT_EQ(drop_label()->text(),
                      QString::fromUtf8("Video selected — drop another to replace"));
        } else {
            EXPECT_EQ(video_path(), before_path);
            EXPECT_EQ(path_label()->text(), before_label);
        }
    }

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/media/clip.mov")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    QDragLeaveEvent leave;
    QApplication::sendEvent(window.get(), &leave);
    EXPECT_EQ(drop()->property("dragOver"), QVariant(QString("false")));
}

TEST_F(MainWindowTest, OverlapBoxesDriveThePreviewAndTheDefaultOutput)
{
    // Not a video, so the prefill probe fails: the metadata fields stay as set.
    test::TempDir dir;
    const QString video = QString::fromStdString((dir / "reel.mov").string());
    std::ofstream(video.toStdString()) << "not a video";
    fps_combo()->setCurrentText("24");
    df_check()->setChecked(true);
    tc_edit()->setText("02:00:00:00");
    set_video(video);
    EXPECT_EQ(path_label()->text(), "reel.mov");
    EXPECT_EQ(fps_combo()->currentText(), "24");
    EXPECT_TRUE(df_check()->isChecked());
    EXPECT_EQ(tc_edit()->text(), "02:00:00:00");
    const auto default_for = [&](std::vector<int> sizes) {
        return qstr(pipeline::default_output_path(video.toStdString(), sizes));
    };
    EXPECT_EQ(out_edit()->text(), default_for({2}));

    check(4)->setChecked(true);
    EXPECT_EQ(out_edit()->text(), default_for({2, 4}));
    EXPECT_EQ(preview()->text(),
              QString::fromUtf8("4 tracks → Spots - 2 Frame Overlap A, Spots - 2 Frame Overlap B, "
                                "Spots - 4 Frame Overlap A, Spots - 4 Frame Overlap B"));

    // A typed path is replaced whenever the selection changes ...
    out_edit()->setText("/elsewhere/mine.aaf");
    check(0)->setChecked(true);
    EXPECT_EQ(out_edit()->text(), default_for({0, 2, 4}));
    EXPECT_TRUE(preview()->text().startsWith(QString::fromUtf8("6 tracks → Edit Points Only A")));

    // ... but not when the last box goes.
    check(0)->setChecked(false);
    check(2)->setChecked(false);
    out_edit()->setText("/elsewhere/mine.aaf");
    check(4)->setChecked(false);
    EXPECT_EQ(out_edit()->text(), "/elsewhere/mine.aaf");
    EXPECT_EQ(preview()->text(), "No overlap sizes selected.");
}

TEST_F(MainWindowTest, FileDialogsAndMessageBoxes)
{
    // Browse: the filter lists the sorted extensions; any picked file is taken.
    script->answers = {"/media/odd.avi"};
    on_browse();
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(script->calls[0].caption_or_title, "Select Video File");
    EXPECT_EQ(script->calls[0].dir_or_text, "");
    EXPECT_EQ(script->calls[0].filter, "Video (*.mov *.mp4 *.mxf);;All Files (*)");
    EXPECT_EQ(video_path(), "/media/odd.avi");

    // Save As: suggests the default path, appends ".aaf" unless present in any case.
    script->calls.clear();
    script->answers = {"/out/take1", "/out/TAKE2.AAF", ""};
    on_out_browse();
    EXPECT_EQ(out_edit()->text(), "/out/take1.aaf");
    on_out_browse();
    EXPECT_EQ(out_edit()->text(), "/out/TAKE2.AAF");
    on_out_browse();
    EXPECT_EQ(out_edit()->text(), "/out/TAKE2.AAF");
    ASSERT_EQ(script->calls.size(), 3u);
    EXPECT_EQ(script->calls[0].caption_or_title, "Save AAF");
    EXPECT_EQ(script->calls[0].dir_or_text,
              qstr(pipeline::default_output_path("/media/odd.avi", {2})));
    EXPECT_EQ(script->calls[0].filter, "AAF Files (*.aaf)");

    // A blank output field opens the save dialog; cancelling it stops silently.
    script->calls.clear();
    out_edit()->setText("   ");
    click_go();
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(script->calls[0].kind, "save");
    EXPECT_TRUE(go()->isEnabled());
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(status()->text(), " ");

    // No size ticked.
    script->calls.clear();
    check(2)->setChecked(false);
    click_go();
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(script->calls[0].kind, "warning");
    EXPECT_EQ(script->calls[0].caption_or_title, "No Overlaps");
    EXPECT_EQ(script->calls[0].dir_or_text,
              QString::fromUtf8("Select at least one overlap size (1–6 frames)."));
    EXPECT_TRUE(go()->isEnabled());
}

TEST_F(MainWindowTest, NoVideoIsRefusedWithAMessage)
{
    click_go();
    ASSERT_EQ(script->calls.size(), 1u);
    EXPECT_EQ(script->calls[0].kind, "warning");
    EXPECT_EQ(script->calls[0].caption_or_title, "No Video");
    EXPECT_EQ(script->calls[0].dir_or_text, "Drop or browse to a video file first.");
    EXPECT_TRUE(go()->isEnabled());
    EXPECT_EQ(go()->text(), "Spot && Export AAF");  // shown as "Spot & Export AAF"
}

TEST_F(MainWindowTest, SuccessWithoutAnOutputFileShowsNoRevealRow)
{
    pipeline::SpotResults results;
    results.edits.resize(1);
    results.track_names = {"Spots - 2 Frame Overlap A", "Spots - 2 Frame Overlap B"};
    results.output_path = "/nonexistent/folder/%1 reel.aaf";
    on_done(results);
    EXPECT_EQ(status()->text(), QString::fromUtf8("✓  1 edits spotted · 2 tracks written to\n"
                                                  "/nonexistent/folder/%1 reel.aaf"));
    EXPECT_EQ(status()->objectName(), "result-ok");
    EXPECT_EQ(text_color(status()), QColor(qstr(GREEN_OK)));
    EXPECT_EQ(reveal(), nullptr);
}

TEST_F(MainWindowTest, TheRequestCarriesOnlyRealCorrections)
{
    test::TempDir dir;
    const QString video = QString::fromStdString((dir / "reel.mov").string());
    std::ofstream(video.toStdString()) << "not a video";
    set_video(video);
    check(5)->setChecked(true);
    out_edit()->setText("  /out/reel.aaf \t");

    // "Auto", an unticked box and a blank timecode: no frame-rate or timecode
    // override, but the drop-frame flag is always sent.
    fps_combo()->setCurrentText("Auto");
    df_check()->setChecked(false);
    tc_edit()->setText("   ");
    click_go();
    ASSERT_NE(current_worker(), nullptr);
    {
        const auto& request = current_request();
        EXPECT_EQ(request.video_path, video.toStdString());
        EXPECT_EQ(request.output_path, "/out/reel.aaf");
        EXPECT_EQ(request.overlap_selections, std::vector<int>({2, 5}));
        EXPECT_EQ(request.fps_string, std::nullopt);
        EXPECT_EQ(request.drop_frame, std::optional<bool>(false));
        EXPECT_EQ(request.start_tc, std::nullopt);
    }
    ASSERT_TRUE(wait_for_outcome());

    fps_combo()->setCurrentText("29.97 DF");
    df_check()->setChecked(true);
    tc_edit()->setText(" 01:00:00;00 ");
    click_go();
    {
        const auto& request = current_request();
        EXPECT_EQ(request.fps_string, std::optional<std::string>("29.97 DF"));
        EXPECT_EQ(request.drop_frame, std::optional<bool>(true));
        EXPECT_EQ(request.start_tc, std::optional<std::string>("01:00:00;00"));
    }
    ASSERT_TRUE(wait_for_outcome());
}

// A 4-second clip at 25 fps with one hard cut at 2 s and a timecode track.
QString make_two_shot_video(const test::TempDir& dir)
{
    const std::string path = (dir / "two shots.mov").string();
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi",
                      "-i", "color=c=blue:size=160x120:rate=25:duration=2", "-filter_complex",
                      "[0:v][1:v]concat=n=2:v=1[v]", "-map", "[v]", "-c:v", "mpeg4", "-q:v", "3",
                      "-timecode", "01:02:03:04", path});
    return QString::fromStdString(path);
}

TEST_F(MainWindowTest, RunsReportSuccessThenFailureWithTheirColours)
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
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(root()->indexOf(bar()), root()->indexOf(status()) - 1);
    EXPECT_EQ(status()->text(), QString::fromUtf8("Starting…"));
    EXPECT_EQ(text_color(status()), QColor(qstr(MUTED)));

    ASSERT_TRUE(wait_for_outcome());
    const QString success =
        QString::fromUtf8("✓  1 edits spotted · 2 tracks written to\n") + output;
    EXPECT_EQ(status()->text(), success);
    EXPECT_EQ(text_color(status()), QColor(qstr(GREEN_OK)));
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(go()->text(), "Spot && Export AAF");  // shown as "Spot & Export AAF"
    ASSERT_NE(reveal(), nullptr);
    EXPECT_TRUE(reveal()->isVisible());
    EXPECT_EQ(reveal()->text(), "Reveal in Finder");
    EXPECT_EQ(reveal_path(), output);
    EXPECT_EQ(reveal_row_index(), root()->indexOf(status()) + 1);

    // After the first success the run-start texts take the "result-ok" colour.
    click_go();
    EXPECT_EQ(status()->text(), QString::fromUtf8("Starting…"));
    EXPECT_EQ(status()->styleSheet(), "");
    EXPECT_EQ(text_color(status()), QColor(qstr(GREEN_OK)));
    ASSERT_TRUE(wait_for_outcome());
    EXPECT_EQ(status()->text(), success);

    // A failed run is red and leaves the reveal row on the earlier file.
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
    EXPECT_EQ(reveal_path(), output);

    // However many runs: one bar directly above the status line, one reveal row below it.
    EXPECT_EQ(window->findChildren<QProgressBar*>().size(), 1);
    EXPECT_EQ(root()->indexOf(bar()), root()->indexOf(status()) - 1);
    EXPECT_EQ(reveal_row_index(), root()->indexOf(status()) + 1);
}

// Starts a run on a two-minute clip and returns once detection reports frames,
// so that the run is still far from its end.
QString MainWindowTest::start_long_run(const test::TempDir& dir)
{
    const std::string video = (dir / "long.mov").string();
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=120", "-c:v",
                      "mpeg4", "-q:v", "5", video});
    set_video(QString::fromStdString(video));
    const QString output = QString::fromStdString((dir / "long.aaf").string());
    out_edit()->setText(output);
    click_go();
    EXPECT_TRUE(wait_until(
        [this] { return status()->text().startsWith(QString::fromUtf8("Detecting cuts… ")); },
        60000));
    return output;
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

}  // namespace raze::gui

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    app.setStyleSheet(raze::gui::qstr(raze::gui::STYLE));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
