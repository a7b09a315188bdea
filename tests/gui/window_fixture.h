// The main window driven as a user would, on Qt's offscreen platform, with the
// real pipeline behind it and scripted answers for its dialogs.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "gui/style.h"
#include "test_support.h"

// Readable failure messages for Qt values.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << (value.isValid() ? '"' + value.toString().toStdString() + '"' : "(unset)");
}

namespace raze::gui {

// Answers the window's dialogs from a script and records what was asked.
struct ScriptedDialogs : Dialogs {
    struct Call {
        QString kind, caption_or_title, dir_or_text, filter;
    };
    std::deque<QString> answers;     // for open_file and save_file, in order
    std::deque<bool> confirmations;  // for confirm; no answer is Cancel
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
    bool confirm(QWidget*, const QString& title, const QString& text,
                 const QString& accept) override
    {
        calls.push_back({"confirm", title, text, accept});
        if (confirmations.empty()) return false;
        const bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }
    QString next_answer()
    {
        if (answers.empty()) return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

inline bool wait_until(const std::function<bool()>& done, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(10);
    }
    return true;
}

inline QColor text_color(const QWidget* widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// A label's text as read: without the invisible marks that only steer where
// it wraps.
inline QString shown(const QLabel* label)
{
    QString text = label->text();
    text.remove(QChar(0x200B));
    text.remove(QChar(0x2060));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

// The whole of the widget is drawn: shown, not clipped by a scroll area or
// the window's edge.
inline bool fully_in_view(const QWidget* widget)
{
    return widget->isVisible() && widget->visibleRegion().boundingRect() == widget->rect();
}

// A 4-second clip at 25 fps with one hard cut at 2 s and a timecode track.
inline QString make_two_shot_video(const test::TempDir& dir)
{
    const std::string path = (dir / "two shots.mov").string();
    test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi",
                      "-i", "color=c=blue:size=160x120:rate=25:duration=2", "-filter_complex",
                      "[0:v][1:v]concat=n=2:v=1[v]", "-map", "[v]", "-c:v", "mpeg4", "-q:v", "3",
                      "-timecode", "01:02:03:04", path});
    return QString::fromStdString(path);
}

// Friend of MainWindow: reaches the widgets of the cards and the few
// operations that only a drop or a file dialog would reach. The run panel's
// widgets are found as a user finds them, by their texts and names.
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

    QFrame* drop() { return window->_drop.frame; }
    QLabel* drop_label() { return window->_drop.prompt; }
    QLabel* path_label() { return window->_drop.file_name; }
    QCheckBox* check(int n)
    {
        for (const auto& [size, box] : window->_overlaps.checks) {
            if (size == n) return box;
        }
        return nullptr;
    }
    QComboBox* fps_combo() { return window->_metadata.fps; }
    QCheckBox* df_check() { return window->_metadata.drop_frame; }
    QLineEdit* tc_edit() { return window->_metadata.start_tc; }
    QLabel* tc_problem() { return window->_metadata.start_tc_problem; }
    QCheckBox* tc_track_check() { return window->_metadata.timecode_track; }
    QCheckBox* edl_check() { return window->_output.write_edl; }
    QCheckBox* markers_check() { return window->_output.write_markers; }
    QLineEdit* out_edit() { return window->_output.path; }
    QPushButton* save_as() { return window->_output.save_as; }
    QLabel* preview() { return window->_output.tracks_preview; }
    QScrollArea* scroll() { return window->_scroll; }
    QString video_path() { return window->_video_path; }
    void set_video(const QString& path) { window->_set_video(path); }
    void on_done(const pipeline::SpotResults& results) { window->_on_done(results); }
    Worker* current_worker() { return window->_worker; }
    const pipeline::SpotConfig& current_request() { return window->_worker->config(); }
    bool worker_running() { return window->_worker && window->_worker->isRunning(); }

    // The run panel, as a user sees it.
    QPushButton* button(const QString& text)
    {
        for (auto* found : window->findChildren<QPushButton*>()) {
            if (found->text() == text) return found;
        }
        return nullptr;
    }
    QPushButton* go() { return window->findChild<QPushButton*>("primary"); }
    QPushButton* cancel() { return button("Cancel"); }
    QPushButton* reveal() { return button("Show in Folder"); }
    QProgressBar* bar() { return window->findChild<QProgressBar*>(); }
    QLabel* status()
    {
        for (auto* label : window->findChildren<QLabel*>()) {
            if (label->accessibleName() == "Status") return label;
        }
        return nullptr;
    }

    void click_go() { QTest::mouseClick(go(), Qt::LeftButton); }
    bool wait_for_outcome(int timeout_ms = 120000)
    {
        return wait_until([this] { return go()->isEnabled(); }, timeout_ms);
    }

    // Starts a run on a two-minute clip and returns once detection reports
    // frames, so that the run is still far from its end.
    QString start_long_run(const test::TempDir& dir)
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

    ScriptedDialogs* script = nullptr;
    std::unique_ptr<MainWindow> window;
};

// The tests' main: a styled application on the offscreen platform.
inline int window_test_main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    app.setStyleSheet(qstr(STYLE));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace raze::gui
