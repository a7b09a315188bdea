#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <QString>

#include "base/frame_rate.h"
#include "gui/dialogs.h"
#include "gui/review_panel.h"
#include "gui/run_panel.h"
#include "gui/window_cards.h"
#include "gui/worker.h"

class QBoxLayout;
class QScrollArea;

namespace raze::gui {

// From this width on (in device-independent pixels) the review sits beside
// the form, with the window's whole height, rather than below it.
inline constexpr int WIDE_WINDOW = 1200;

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

    // Chooses the video as a drop does; the start-up passes one it was given.
    void _set_video(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class MainWindowTest;  // the tests reach the cards and the request of a run

    void _build_ui();
    void _connect_ui();
    void _fit_to_content(bool grow_only);
    void _place_review();
    void _set_drag_over(bool on);
    void _on_browse();
    void _refresh_output_default();
    void _on_out_browse();
    std::vector<int> _selected_overlaps() const;
    void _refresh_tracks_preview();
    std::optional<base::FrameRate> _run_rate() const;
    void _refresh_rate_rules();
    QString _start_tc_problem() const;
    void _check_start_tc();
    void _on_go();
    bool _confirm_replacing(const QString& output);
    void _start_worker(pipeline::SpotConfig config);
    void _on_cancel();
    void _on_done(const raze::pipeline::SpotResults& results);
    void _show_review(const raze::pipeline::SpotResults& results);
    void _on_failed(const QString& message);
    void _on_compare();

    std::unique_ptr<Dialogs> _dialogs;
    // Parentless; cleared by QPointer once a finished worker has been deleted.
    QPointer<Worker> _worker;
    QString _video_path;
    QString _probed_fps;  // the rate label of the chosen video; empty when unknown
    // The default path last put into the output field: the field follows the
    // overlap boxes and the video only while it still holds this text.
    QString _suggested_output;
    // Files this window wrote or was allowed to replace: not asked about again.
    QSet<QString> _replace_confirmed;
    QString _spotted_video;  // the video of the last successful run: NEW for a comparison

    QWidget* _header = nullptr;
    QWidget* _content = nullptr;     // the cards, which the scroll area shows
    QBoxLayout* _cards = nullptr;    // _content's layout
    QBoxLayout* _columns = nullptr;  // the form's column, then the review's on a wide window
    QScrollArea* _scroll = nullptr;
    DropZone _drop{};
    OverlapCard _overlaps{};
    MetadataCard _metadata{};
    OutputCard _output{};
    RunPanel* _run = nullptr;
    ReviewPanel* _review = nullptr;  // below the cards after a successful run
};

}  // namespace raze::gui
