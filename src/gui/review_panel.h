#pragma once

#include <cstdint>
#include <memory>

#include <QFrame>
#include <QPointer>
#include <QString>

#include "pipeline/review.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QThread;

namespace raze::gui {

class CandidateTableModel;
class EditTable;
class EditTableModel;
class FrameStrip;
class ScorePlot;

// The card that follows a successful run: every edit with its pictures, for
// the editor to check and correct, the places worth a look where an edit was
// most likely missed, the frames around the selected one, and "Export again"
// to write the AAF from the corrected list. The run has written its AAF
// already; nothing here runs unless the editor asks.
class ReviewPanel : public QFrame {
    Q_OBJECT

public:
    explicit ReviewPanel(QWidget* parent = nullptr);
    // Waits for an export still writing, which holds the review.
    ~ReviewPanel() override;
    ReviewPanel(const ReviewPanel&) = delete;
    ReviewPanel& operator=(const ReviewPanel&) = delete;

    // Shows the rows of `review`; none empties the card.
    void show_review(std::shared_ptr<pipeline::Review> review);
    // Gives the list the keyboard: arrows move through it, space ticks.
    void focus_list();
    const std::shared_ptr<pipeline::Review>& review() const { return _review; }

private:
    friend class ReviewPanelTest;  // the tests reach the controls a user reaches

    void fit_strip();
    void refresh();
    void on_sensitivity(int percent);
    void on_add();
    void on_tick();
    void on_toggle_kind();
    void on_export();
    void on_current_row();
    void on_current_candidate();
    void on_plot_clicked(std::int64_t frame);
    void on_step(int frames);
    void on_make_edit(std::size_t candidate);
    void on_open_strip();
    void select_row(std::size_t row);
    void refresh_candidates();
    void set_status(const QString& text, const char* colour);

    std::shared_ptr<pipeline::Review> _review;
    QLabel* _summary = nullptr;
    ScorePlot* _plot = nullptr;
    QSlider* _sensitivity = nullptr;
    QLabel* _sensitivity_value = nullptr;
    EditTableModel* _model = nullptr;
    EditTable* _table = nullptr;
    FrameStrip* _strip = nullptr;
    QWidget* _lists = nullptr;  // the edits and the places worth a look
    QLabel* _candidates_title = nullptr;
    CandidateTableModel* _candidate_model = nullptr;
    EditTable* _candidates = nullptr;
    QPushButton* _kind = nullptr;
    QLineEdit* _add_field = nullptr;
    QPushButton* _add = nullptr;
    QPushButton* _export = nullptr;
    QLabel* _status = nullptr;
    QPointer<QThread> _export_thread;
};

}  // namespace raze::gui
