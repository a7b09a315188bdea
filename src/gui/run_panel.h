#pragma once

#include <QString>
#include <QWidget>

#include "pipeline/runner.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace raze::gui {

// The foot of the main window, always in view: the action button, Cancel
// while a run is going, the progress bar, and the status line with the button
// that shows the written file in the file manager.
class RunPanel : public QWidget {
    Q_OBJECT

public:
    explicit RunPanel(QWidget* parent = nullptr);

    // The action button disabled and Cancel offered; the status "Starting…".
    void show_running();
    void show_progress(const QString& label, int percent);
    // Cancel pressed: the run ends at the pipeline's next poll.
    void show_cancelling();
    // The counts and the output path in green; the reveal button for the
    // output file when it exists.
    void show_success(const pipeline::SpotResults& results);
    void show_cancelled();
    // Text in red on the status line. Ends nothing: call show_idle as well
    // when a run has ended.
    void show_failure(const QString& text);
    // The action button back, Cancel and the progress bar hidden.
    void show_idle();

signals:
    void start_requested();
    void cancel_requested();
    // The file manager could not show the file; the text says why.
    void reveal_failed(const QString& message);
    // "Compare with an earlier version…", offered after a successful run.
    void compare_requested();

private:
    void set_status(const QString& text, const char* colour);
    void reveal();

    QPushButton* _go = nullptr;
    QPushButton* _cancel = nullptr;
    QProgressBar* _bar = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _reveal = nullptr;
    QString _reveal_path;
    QPushButton* _compare = nullptr;
};

// The reveal button's text on this system: "Show in Folder", "Show in
// Explorer" or "Reveal in Finder".
QString reveal_button_text();

}  // namespace raze::gui
