/*
 * Runs a comparison of two picture versions off the interface thread, then shows and saves its
 * outcome. start() makes a worker whose signals drive the progress bar, the status line and the
 * change list; on_done() keeps the results, from which both save buttons write later. While the
 * thread runs, the two sides share just the cancel flag, and results cross over by signal. Closing
 * asks the worker to stop and waits a limited time, while the destructor waits until the thread
 * has ended.
 */
#include "gui/compare_window.h"

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "exports/picture_changes.h"
#include "gui/qt_text.h"
#include "gui/style.h"
#include "gui/window_cards.h"
#include "gui/worker.h"

namespace raze::gui {
namespace {

// How long closing waits for a comparison to stop, as the main window waits
// for a run.
constexpr int CLOSE_WAIT_MS = 3000;

}  // namespace

CompareWorker::CompareWorker(pipeline::CompareConfig config)
    : QThread(nullptr), _config(std::move(config))
{
    // Done in the constructor, so the type is registered before start() connects `completed` and
    // before the thread can emit it.
    qRegisterMetaType<pipeline::CompareResults>();
}

void CompareWorker::cancel()
{
    // Set on the interface thread while the worker's thread polls it, hence the atomic. Nothing
    // clears it again, so a cancelled worker cannot be used for another comparison.
    _cancel.store(true);
}

void CompareWorker::run()
{
    // A run ends in `completed` or in `failed` with the message handed back here. An exception
    // that escaped run() would end the whole program.
    const auto failure = failure_of([this] {
        auto results = pipeline::run_compare(
            _config,
            [this](const std::string& label, int percent) {
                // Emitted on the worker's thread while the window lives on the interface thread,
                // so Qt queues the call and the widgets are touched on the interface thread only.
                emit progress(QString::fromStdString(label), percent);
            },
            [this] { return _cancel.load(); });
        emit completed(results);
    });
    if (failure) emit failed(*failure);
}

CompareWindow::CompareWindow(const QString& old_path, const QString& new_path, bool timecode_track,
                             Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), _dialogs(dialogs), _config{old_path.toStdString(), new_path.toStdString(),
                                                  std::nullopt, std::nullopt, timecode_track}
{
    setWindowTitle(QStringLiteral("Compare with an earlier version"));
    setMinimumSize(640, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(10);

    auto* versions =
        new QLabel(QStringLiteral("OLD  %1\nNEW  %2")
                       .arg(QFileInfo(old_path).fileName(), QFileInfo(new_path).fileName()));
    versions->setWordWrap(true);
    layout->addWidget(versions);

    _bar = new QProgressBar;
    _bar->setRange(0, 100);
    layout->addWidget(_bar);
    _status = new QLabel(QStringLiteral(" "));
    _status->setObjectName(QStringLiteral("status"));
    _status->setWordWrap(true);
    layout->addWidget(_status);

    _changes = new QPlainTextEdit;
    _changes->setReadOnly(true);
    // The change list is laid out in padded columns, which line up only without wrapping and in a
    // fixed-width font.
    _changes->setLineWrapMode(QPlainTextEdit::NoWrap);
    _changes->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    _changes->setAccessibleName(QStringLiteral("Change list"));
    layout->addWidget(_changes, 1);

    _save_edl = secondary_button(QStringLiteral("Save EDL…"));
    _save_aaf = secondary_button(QStringLiteral("Save AAF…"));
    // Both stay off until on_done() has results to write.
    _save_edl->setEnabled(false);
    _save_aaf->setEnabled(false);
    connect(_save_edl, &QPushButton::clicked, this, &CompareWindow::save_edl);
    connect(_save_aaf, &QPushButton::clicked, this, &CompareWindow::save_aaf);
    auto* close = secondary_button(QStringLiteral("Close"));
    // reject() is virtual, so this reaches the override below and stops the worker too.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(_save_edl);
    buttons->addWidget(_save_aaf);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

CompareWindow::~CompareWindow()
{
    // The first wait is limited, the second is not: the thread must have ended before the window
    // goes. The pointer is null once the worker has been deleted, so a finished comparison costs
    // nothing here.
    stop_worker();
    if (_worker) _worker->wait();
}

void CompareWindow::start()
{
    // Dropping the earlier results makes save() do nothing until the new comparison completes.
    _results.reset();
    _changes->clear();
    _bar->setValue(0);
    _bar->show();
    set_status(QString::fromUtf8("Starting…"), nullptr);
    _worker = new CompareWorker(_config);
    connect(_worker, &CompareWorker::progress, this, [this](const QString& label, int percent) {
        _bar->setValue(percent);
        _status->setText(label);
    });
    connect(_worker, &CompareWorker::completed, this, &CompareWindow::on_done);
    connect(_worker, &CompareWorker::failed, this, &CompareWindow::on_failed);
    // The worker has no parent to delete it, so it is released when its thread ends, and `_worker`
    // then turns null by itself. The connections are made before the thread starts, so no signal
    // is missed.
    connect(_worker, &QThread::finished, _worker, &QObject::deleteLater);
    _worker->start();
}

void CompareWindow::on_done(const pipeline::CompareResults& results)
{
    // The reference holds only for this call, so a copy is kept for the save buttons.
    _results = results;
    _bar->hide();
    _changes->setPlainText(qstr(exports::change_list_text(
        results.old_meta, results.new_meta, results.changes, results.alignment.dropped)));
    set_status(QString::fromUtf8("✓  %1 segments, %2 dropped from OLD")
                   .arg(results.alignment.segments.size())
                   .arg(results.alignment.dropped.size()),
               GREEN_OK);
    _save_edl->setEnabled(true);
    _save_aaf->setEnabled(true);
}

void CompareWindow::on_failed(const QString& message)
{
    _bar->hide();
    // A cancelled comparison also arrives as a failure, told apart by its message alone, and is
    // shown without the error colour.
    if (message == QLatin1String(CANCELLED_MESSAGE)) {
        set_status(QStringLiteral("Cancelled."), nullptr);
        return;
    }
    set_status(QString::fromUtf8("✗  Failed: ") + message, RED);
}

QString CompareWindow::suggested_path(const QString& ending) const
{
    // Only the last suffix is removed: "cut.v2.mov" with "_changes.edl" becomes
    // "cut.v2_changes.edl" in the same folder.
    const QFileInfo video(qstr(_config.new_path));
    return video.dir().filePath(video.completeBaseName() + ending);
}

void CompareWindow::save_edl()
{
    save(QStringLiteral("EDL"), [this](const std::string& path) {
        exports::write_change_edl(path, _results->old_meta, _results->new_meta,
                                  _results->alignment.segments);
    });
}

void CompareWindow::save_aaf()
{
    save(QStringLiteral("AAF"), [this](const std::string& path) {
        pipeline::write_changes_aaf(path, *_results, _config.timecode_track);
    });
}

void CompareWindow::save(const QString& kind, const std::function<void(const std::string&)>& write)
{
    // This test is what allows the callers' `write` functions to dereference `_results`.
    if (!_results) return;
    // "EDL" gives the ending ".edl" and the filter "EDL Files (*.edl)".
    const QString ending = QStringLiteral(".") + kind.toLower();
    const QString path = _dialogs.save_file(
        this, QStringLiteral("Save ") + kind, suggested_path(QStringLiteral("_changes") + ending),
        kind + QStringLiteral(" Files (*") + ending + QStringLiteral(")"));
    // A cancelled dialog leaves the status line as it was.
    if (path.isEmpty()) return;
    // A failed write is shown in the status line and the results stay, so the user can try another
    // path.
    try {
        write(path.toStdString());
        set_status(QString::fromUtf8("✓  ") + kind + QStringLiteral(" written to\n") + path,
                   GREEN_OK);
    } catch (const std::exception& error) {
        set_status(QString::fromUtf8("✗  Failed: ") + QString::fromStdString(error.what()), RED);
    }
}

void CompareWindow::stop_worker()
{
    // The worker notices the flag only at its next poll, so the wait is limited to keep the
    // interface from hanging on a slow step.
    if (_worker && _worker->isRunning()) {
        _worker->cancel();
        _worker->wait(CLOSE_WAIT_MS);
    }
}

void CompareWindow::closeEvent(QCloseEvent* event)
{
    stop_worker();
    QDialog::closeEvent(event);
}

void CompareWindow::reject()
{
    // Escape and the Close button arrive here directly and not through closeEvent(), so the worker
    // has to be stopped here as well.
    stop_worker();
    QDialog::reject();
}

void CompareWindow::set_status(const QString& text, const char* colour)
{
    // Without the empty sheet, the green or red of an earlier message would stay on a neutral one.
    _status->setStyleSheet(colour == nullptr ? QString() : colour_sheet(colour));
    _status->setText(text);
}

}  // namespace raze::gui
