#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

#include <QDialog>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QThread>

#include "gui/dialogs.h"
#include "pipeline/compare_runner.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace raze::gui {

// Runs one comparison of two versions on its own thread. One object per
// comparison, made without a parent: the window releases it once its thread
// has ended.
class CompareWorker : public QThread {
    Q_OBJECT

public:
    explicit CompareWorker(pipeline::CompareConfig config);

    // Asks the comparison to stop at its next poll; called on the interface thread.
    void cancel();

signals:
    void progress(const QString& label, int percent);
    void completed(const raze::pipeline::CompareResults& results);
    // CANCELLED_MESSAGE for a cancelled comparison, otherwise the error's message.
    void failed(const QString& message);

protected:
    void run() override;

private:
    const pipeline::CompareConfig _config;
    std::atomic<bool> _cancel{false};
};

// What changed between an earlier version of the picture (OLD) and the one
// just spotted (NEW): the comparison runs in the background with its
// progress, then the change list is shown, and the EDL and the "Picture
// Changes" AAF can be written from it as the command line writes them.
class CompareWindow : public QDialog {
    Q_OBJECT

public:
    // `timecode_track`: whether the AAF's composition starts at NEW's timecode.
    CompareWindow(const QString& old_path, const QString& new_path, bool timecode_track,
                  Dialogs& dialogs, QWidget* parent = nullptr);
    // Waits for a worker that outlived the close wait.
    ~CompareWindow() override;

    CompareWindow(const CompareWindow&) = delete;
    CompareWindow& operator=(const CompareWindow&) = delete;

    // Starts the comparison; the window shows its progress.
    void start();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void on_done(const raze::pipeline::CompareResults& results);
    void on_failed(const QString& message);
    void save_edl();
    void save_aaf();
    // Asks where to write the `kind` ("EDL", "AAF") file and writes it there.
    void save(const QString& kind, const std::function<void(const std::string&)>& write);
    // The path next to NEW with `ending`, for the save dialogs.
    QString suggested_path(const QString& ending) const;
    void stop_worker();
    void set_status(const QString& text, const char* colour);

    Dialogs& _dialogs;
    const pipeline::CompareConfig _config;
    QPointer<CompareWorker> _worker;
    std::optional<pipeline::CompareResults> _results;

    QProgressBar* _bar = nullptr;
    QLabel* _status = nullptr;
    QPlainTextEdit* _changes = nullptr;
    QPushButton* _save_edl = nullptr;
    QPushButton* _save_aaf = nullptr;
};

}  // namespace raze::gui

// completed() crosses threads through a queued connection, which copies its
// argument: the type has to be known to the meta-type system.
Q_DECLARE_METATYPE(raze::pipeline::CompareResults)
