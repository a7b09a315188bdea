// The main window's run: from the action button through the checks of the
// form to the worker, and the outcome back to the run panel.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

#include "base/config.h"
#include "errors/errors.h"
#include "gui/compare_window.h"
#include "gui/crash_log.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"

namespace raze::gui {

void MainWindow::_on_go()
{
    if (_video_path.isEmpty()) {
        _dialogs->warning(this, QStringLiteral("No Video"),
                          QStringLiteral("Drop or browse to a video file first."));
        return;
    }
    const auto sizes = _selected_overlaps();
    if (sizes.empty()) {
        _dialogs->warning(this, QStringLiteral("No Overlaps"),
                          QStringLiteral("Select at least one overlap size (%1–%2 frames).")
                              .arg(base::OVERLAP_CHOICES.front())
                              .arg(base::OVERLAP_CHOICES.back()));
        return;
    }
    if (const QString problem = _start_tc_problem(); !problem.isEmpty()) {
        _run->show_failure(QStringLiteral("✗  Start TC: ") + problem);
        _scroll->ensureWidgetVisible(_metadata.start_tc);
        _metadata.start_tc->setFocus();
        return;
    }
    QString output = _output.path->text().trimmed();
    if (output.isEmpty()) {
        _on_out_browse();
        output = _output.path->text().trimmed();
        if (output.isEmpty()) {
            return;
        }
    }
    if (!_confirm_replacing(output)) {
        return;
    }

    pipeline::SpotConfig config;
    config.video_path = _video_path.toStdString();
    config.output_path = output.toStdString();
    config.overlap_selections = sizes;
    if (_metadata.fps->currentText() != QStringLiteral("Auto")) {
        config.fps_string = _metadata.fps->currentText().toStdString();
    }
    config.drop_frame = _metadata.drop_frame->isChecked();
    const QString tc = _metadata.start_tc->text().trimmed();
    if (!tc.isEmpty()) {
        config.start_tc = tc.toStdString();
    }
    config.timecode_track = _metadata.timecode_track->isChecked() ? pipeline::TimecodeTrack::on
                                                                  : pipeline::TimecodeTrack::off;
    config.write_edl = _output.write_edl->isChecked();
    config.write_markers = _output.write_markers->isChecked();
    _start_worker(std::move(config));
}

// A default name can point at an AAF of an earlier session: asked once before
// it is replaced. A path typed or chosen in the save dialog (which asks
// itself) is the user's own choice.
bool MainWindow::_confirm_replacing(const QString& output)
{
    if (output != _suggested_output || !QFileInfo::exists(output) ||
        _replace_confirmed.contains(output)) {
        return true;
    }
    const QFileInfo file(output);
    if (!_dialogs->confirm(this, QStringLiteral("Replace AAF?"),
                           QStringLiteral("“%1” already exists in\n%2\nReplace it?")
                               .arg(file.fileName(), QDir::toNativeSeparators(file.path())),
                           QStringLiteral("Replace"))) {
        return false;
    }
    _replace_confirmed.insert(output);
    return true;
}

void MainWindow::_start_worker(pipeline::SpotConfig config)
{
    _run->show_running();
    // The previous review goes, and with it the pictures of its run.
    _review->show_review(nullptr);
    _review->hide();
    _fit_to_content(true);

    // The previous worker has delivered its outcome but its thread may still
    // be ending: it deletes itself once finished (connected below), and
    // ~QThread waits out a thread that is inside its finishing step.
    _worker = new Worker(std::move(config));
    connect(_worker, &Worker::progress, _run, &RunPanel::show_progress);
    connect(_worker, &Worker::completed, this, &MainWindow::_on_done);
    connect(_worker, &Worker::failed, this, &MainWindow::_on_failed);
    connect(_worker, &QThread::finished, _worker, &QObject::deleteLater);

    try {
        _worker->start();
        // QThread::start() reports a failed thread creation only as a warning
        // and leaves the object neither running nor finished.
        if (!_worker->isRunning() && !_worker->isFinished()) {
            throw Error("The system could not create a new thread.");
        }
    } catch (const std::exception& error) {
        delete _worker.data();  // never started, so no finished() will release it
        _run->show_idle();
        _run->show_failure(QStringLiteral("✗  Failed to start worker: ") +
                           QString::fromStdString(error.what()));
        log_exception("worker start");
    }
}

void MainWindow::_on_cancel()
{
    if (_worker && _worker->isRunning()) {
        _worker->cancel();
        _run->show_cancelling();
    }
}

void MainWindow::_on_done(const pipeline::SpotResults& results)
{
    _replace_confirmed.insert(qstr(results.output_path));
    _spotted_video = qstr(results.meta.path);
    _run->show_success(results);
    _show_review(results);
    _fit_to_content(true);
}

// The edits of the run just ended, below the cards and in view, with the
// keyboard on the list.
void MainWindow::_show_review(const pipeline::SpotResults& results)
{
    if (!_worker) return;  // results that no run of this window delivered
    try {
        _review->show_review(
            std::make_shared<pipeline::Review>(_worker->config(), results, _worker->capture()));
    } catch (const Error&) {
        // Only a start timecode that the caller did not check can stop the
        // review, and the window checks it before every run.
        return;
    }
    _review->show();
    _review->focus_list();
    // A screen wide enough for the form and the review side by side gets
    // them so, filling it.
    if (const QScreen* display = screen()) {
        const QRect available = display->availableGeometry();
        if (available.width() - 40 >= WIDE_WINDOW) {
            resize(available.width() - 40, available.height() - 60);
            move(available.left() + 20, available.top() + 10);
        }
    }
    _place_review();
    QTimer::singleShot(0, this, [this] {
        if (_content->isAncestorOf(_review)) _scroll->ensureWidgetVisible(_review, 0, 0);
    });
}

void MainWindow::_on_failed(const QString& message)
{
    if (message == QLatin1String(CANCELLED_MESSAGE)) {
        _run->show_cancelled();
        return;
    }
    _run->show_idle();
    _run->show_failure(QStringLiteral("✗  Failed: ") + message);
    _fit_to_content(true);
}

// The picture just spotted against an earlier version of it, in a window of
// its own that runs the comparison in the background.
void MainWindow::_on_compare()
{
    if (_spotted_video.isEmpty()) return;
    QStringList patterns;
    for (const auto& ext : base::SUPPORTED_VIDEO_EXTS) {
        patterns << QStringLiteral("*") + qstr(ext);
    }
    const QString old_path = _dialogs->open_file(
        this, QStringLiteral("Select the Earlier Version"), QFileInfo(_spotted_video).path(),
        QStringLiteral("Video (") + patterns.join(QLatin1Char(' ')) +
            QStringLiteral(");;All Files (*)"));
    if (old_path.isEmpty()) return;
    const bool timecode_track =
        _metadata.timecode_track->isEnabled() && _metadata.timecode_track->isChecked();
    auto* window = new CompareWindow(old_path, _spotted_video, timecode_track, *_dialogs, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->start();
}

}  // namespace raze::gui
