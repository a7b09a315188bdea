#pragma once

#include <memory>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "gui/dialogs.h"
#include "gui/worker.h"

class QCheckBox;
class QComboBox;
class QDropEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QMimeData;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace raze::gui {

// The program's only window: choose a video, pick overlap sizes, correct the
// metadata, run the export on a Worker and report the outcome inline.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(std::unique_ptr<Dialogs> dialogs = std::make_unique<QtDialogs>());
    // Waits for a worker that outlived the close wait, so that no thread
    // object is destroyed while its thread runs.
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // True when the first URL of the data is a local file with a supported
    // video extension (compared in lower case).
    static bool _video_event_ok(const QDropEvent* event);
    // Chooses the video as a drop does; the start-up passes one it was given.
    void _set_video(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class MainWindowTest;  // the tests reach the widgets a user sees

    void _build_ui();
    void _fit_window_to_content();
    QFrame* _card(const QString& title);
    void _set_drag_over(bool on);
    void _on_browse();
    void _refresh_output_default();
    void _on_out_browse();
    std::vector<int> _selected_overlaps() const;
    void _refresh_tracks_preview();
    void _on_go();
    void _on_progress(const QString& label, int pct);
    void _on_done(const raze::pipeline::SpotResults& results);
    void _on_failed(const QString& message);
    void _show_failure(const QString& text);
    void _reveal_button(const QString& path);
    void _reveal_in_finder();
    void _reset_action();

    std::unique_ptr<Dialogs> _dialogs;
    // Parentless; cleared by QPointer once a finished worker has been deleted.
    QPointer<Worker> _worker;
    QString _video_path;

    QWidget* _content = nullptr;
    QVBoxLayout* _root = nullptr;
    QFrame* _drop = nullptr;
    QLabel* _drop_label = nullptr;
    QLabel* _path_label = nullptr;
    std::vector<std::pair<int, QCheckBox*>> _overlap_checks;  // in the order of OVERLAP_CHOICES
    QComboBox* _fps_combo = nullptr;
    QCheckBox* _df_check = nullptr;
    QLineEdit* _tc_edit = nullptr;
    QLineEdit* _out_edit = nullptr;
    QLabel* _tracks_preview = nullptr;
    QPushButton* _go_btn = nullptr;
    QProgressBar* _bar = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _reveal_btn = nullptr;
    QString _reveal_path;
    QScrollArea* _scroll = nullptr;
};

}  // namespace raze::gui
