/*
 * Shows the edits of a finished run, lets the user correct them by hand or find them again at
 * another sensitivity, and writes the AAF again from the result. The shared pipeline::Review holds
 * the state; the tables, plot and strip are brought up to date from it. A slot changes the review,
 * refreshes the edit model, calls refresh() for the rest and then selects a row, in that order,
 * since row numbers may have shifted. An export runs on its own thread while the panel is
 * disabled, and its outcome is reported back in the status line.
 */
#include "gui/review_panel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <utility>
#include <variant>

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QVBoxLayout>

#include "gui/edit_table.h"
#include "gui/frame_strip.h"
#include "gui/qt_text.h"
#include "gui/score_plot.h"
#include "gui/style.h"
#include "gui/window_cards.h"

namespace raze::gui {
namespace {

// Only a count of exactly 1 takes the singular, so 0 reads "0 edits" and 1 reads "1 edit".
QString counted(std::size_t count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// Writes a review's AAF again on a thread of its own: the silent master of a
// long reel takes a while. The outcome is read once the thread has finished.
class ExportThread : public QThread {
public:
    // Takes a share in the review, so the review lives until the export ends even if the panel is
    // given another one meanwhile.
    explicit ExportThread(std::shared_ptr<const pipeline::Review> review)
        : _review(std::move(review))
    {
    }

    // The results as written, or the failure's message.
    std::variant<pipeline::SpotResults, QString> outcome;

protected:
    void run() override
    {
        // An exception that left run() would end the whole program, so it is turned into a message
        // here. The outcome is written on this thread and must not be read before finished() has
        // been delivered.
        try {
            outcome = _review->export_again();
        } catch (const std::exception& error) {
            outcome = QString::fromStdString(error.what());
        }
    }

private:
    const std::shared_ptr<const pipeline::Review> _review;
};

// The rows always in view: two edits and one place worth a look, so that the
// whole review fits a 1366x768 screen or one at 1.5x scaling whether the
// lists sit side by side or one above the other.
constexpr int LEAST_EDITS = 2;
constexpr int LEAST_CANDIDATES = 1;

// The edits and the places worth a look: side by side where both fit whole,
// otherwise one above the other, each as wide as the pair and the edits
// given the greater share of the height. `resized` is called once the pair
// has been arranged for a new size.
class ListPair : public QWidget {
public:
    ListPair(QWidget* first, QWidget* second, std::function<void()> resized)
        : _first(first), _second(second), _resized(std::move(resized))
    {
        _layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->setSpacing(SPACING);
        _layout->addWidget(first, 1);
        _layout->addWidget(second, 1);
    }

    // As narrow as the wider list: the pair stacks when it gets less than
    // both side by side.
    QSize minimumSizeHint() const override
    {
        const QSize first = _first->minimumSizeHint();
        const QSize second = _second->minimumSizeHint();
        // The height depends on the present direction: side by side the taller list decides,
        // stacked both heights and the gap add up. With widths of 400 and 300 the hint stays 400
        // wide either way, though side by side needs 712.
        const int height = beside() ? std::max(first.height(), second.height())
                                    : first.height() + SPACING + second.height();
        return {std::max(first.width(), second.width()), height};
    }

protected:
    // On a new width, and when a list's contents change its width.
    bool event(QEvent* event) override
    {
        // The pair is arranged before the callback runs, so that fit_strip() measures the minimum
        // height of the new direction and not of the old one. A LayoutRequest may turn the pair
        // but does not call back.
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) arrange();
        if (event->type() == QEvent::Resize) _resized();
        return QWidget::event(event);
    }

private:
    static constexpr int SPACING = 12;

    bool beside() const { return _layout->direction() == QBoxLayout::LeftToRight; }

    void arrange()
    {
        const int both =
            _first->minimumSizeHint().width() + SPACING + _second->minimumSizeHint().width();
        const auto direction = width() >= both ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // Turning the layout asks for a new layout pass, which comes back here as a LayoutRequest.
        // Leaving when nothing changes ends that cycle.
        if (direction == _layout->direction()) return;
        _layout->setDirection(direction);
        // The second list keeps a stretch of 1 throughout, so the edits get equal shares side by
        // side and two to one when stacked.
        _layout->setStretch(0, beside() ? 1 : 2);
        // The minimum height has changed with the direction, so the parent layout has to ask for
        // it again.
        updateGeometry();
    }

    // The layout makes both lists children of the pair, which deletes them with itself; these
    // pointers only serve to measure them.
    QWidget* _first;
    QWidget* _second;
    std::function<void()> _resized;
    QBoxLayout* _layout;
};

QString changed_text(int changed)
{
    return changed == 0 ? QStringLiteral("none changed by hand")
                        : QString::number(changed) + QStringLiteral(" changed by hand");
}

}  // namespace

ReviewPanel::ReviewPanel(QWidget* parent) : QFrame(parent)
{
    dress_as_card(this, QStringLiteral("EDITS  ·  check them, correct them, export again"));
    // The cast is unchecked: it relies on dress_as_card() having given this frame a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    _summary = new QLabel;
    _summary->setObjectName(QStringLiteral("status"));
    layout->addWidget(_summary);

    _plot = new ScorePlot;
    layout->addWidget(_plot);
    auto* sensitivity_row = new QHBoxLayout;
    auto* sensitivity_label = new QLabel(QStringLiteral("Sensitivity"));
    // A slider holds whole numbers only, so 100 stands for a sensitivity of 1.00. The limits are
    // rounded because a product such as 0.29 * 100 falls just under 29 in binary and would be cut
    // to 28.
    _sensitivity = new QSlider(Qt::Horizontal);
    // In hundredths.
    _sensitivity->setRange(static_cast<int>(std::lround(pipeline::REVIEW_MIN_SENSITIVITY * 100)),
                           static_cast<int>(std::lround(pipeline::REVIEW_MAX_SENSITIVITY * 100)));
    _sensitivity->setSingleStep(5);
    _sensitivity->setPageStep(25);
    _sensitivity->setValue(100);
    _sensitivity->setAccessibleName(QStringLiteral("Sensitivity"));
    _sensitivity->setToolTip(QStringLiteral("Left finds fewer edits, right finds more. The edits "
                                            "are found again from the first pass, at once."));
    sensitivity_label->setBuddy(_sensitivity);
    _sensitivity_value = new QLabel;
    _sensitivity_value->setMinimumWidth(40);
    sensitivity_row->addWidget(sensitivity_label);
    sensitivity_row->addWidget(_sensitivity, 1);
    sensitivity_row->addWidget(_sensitivity_value);
    layout->addLayout(sensitivity_row);

    _strip = new FrameStrip;
    // Hidden until a row is selected; fit_strip() leaves it alone while it is hidden.
    _strip->hide();
    layout->addWidget(_strip);

    _model = new EditTableModel(this);
    _table = new EditTable(EditTableModel::KIND, LEAST_EDITS);
    _table->setModel(_model);

    // The title and its table share one widget, so that ListPair can place and measure them as a
    // single second list.
    auto* worth = new QWidget;
    auto* worth_layout = new QVBoxLayout(worth);
    worth_layout->setContentsMargins(0, 0, 0, 0);
    worth_layout->setSpacing(6);
    _candidates_title = new QLabel(QStringLiteral("Worth a look"));
    _candidates_title->setObjectName(QStringLiteral("cardtitle"));
    _candidate_model = new CandidateTableModel(this);
    _candidates = new EditTable(CandidateTableModel::WHY, LEAST_CANDIDATES);
    _candidates->setModel(_candidate_model);
    _candidates->setAccessibleName(QStringLiteral("Worth a look"));
    // The button's column keeps the button's width.
    _candidates->horizontalHeader()->setSectionResizeMode(CandidateTableModel::ACTION,
                                                          QHeaderView::Fixed);
    worth_layout->addWidget(_candidates_title);
    worth_layout->addWidget(_candidates, 1);
    // The callback uses both _strip and _lists, so it must not run before both are set. It runs on
    // resize events, which come after construction.
    _lists = new ListPair(_table, worth, [this] { fit_strip(); });
    layout->addWidget(_lists, 1);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    _kind = secondary_button(QStringLiteral("Make Cut"));
    _kind->setToolTip(
        QStringLiteral("Write the selected dissolve as a cut at its middle, or back"));
    _add_field = new QLineEdit;
    _add_field->setPlaceholderText(QStringLiteral("Frame or timecode of a missed edit"));
    _add_field->setAccessibleName(QStringLiteral("Frame or timecode of a missed edit"));
    _add = secondary_button(QStringLiteral("Add Cut"));
    _export = secondary_button(QStringLiteral("Export Again"));
    _export->setToolTip(QStringLiteral("Write the AAF again from this list"));
    actions->addWidget(_kind);
    actions->addWidget(_add_field, 1);
    actions->addWidget(_add);
    actions->addSpacing(12);
    actions->addWidget(_export);
    layout->addLayout(actions);

    // A space instead of an empty text keeps the label one line high, so that a first short
    // message takes no height from the lists.
    _status = new QLabel(QStringLiteral(" "));
    _status->setObjectName(QStringLiteral("status"));
    _status->setWordWrap(true);
    _status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _status->setAccessibleName(QStringLiteral("Review status"));
    layout->addWidget(_status);

    // Connected after the widgets have their starting values, so that setting those up calls none
    // of the slots.
    connect(_sensitivity, &QSlider::valueChanged, this, &ReviewPanel::on_sensitivity);
    // on_tick() only sets the data in the model; the summary and the plot follow from this signal.
    connect(_model, &EditTableModel::ticked, this, &ReviewPanel::refresh);
    connect(_kind, &QPushButton::clicked, this, &ReviewPanel::on_toggle_kind);
    connect(_add, &QPushButton::clicked, this, &ReviewPanel::on_add);
    connect(_add_field, &QLineEdit::returnPressed, this, &ReviewPanel::on_add);
    connect(_export, &QPushButton::clicked, this, &ReviewPanel::on_export);
    connect(_plot, &ScorePlot::frame_clicked, this, &ReviewPanel::on_plot_clicked);
    // setModel() created this selection model. Giving the table another model later would replace
    // it and lose the connection, so a new review goes into the existing model instead.
    connect(_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ReviewPanel::on_current_row);
    connect(_candidates->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ReviewPanel::on_current_candidate);
    connect(_table, &EditTable::tick_requested, this, &ReviewPanel::on_tick);
    connect(_candidates, &EditTable::tick_requested, this, [this] {
        if (_candidates->currentIndex().isValid()) {
            on_make_edit(static_cast<std::size_t>(_candidates->currentIndex().row()));
        }
    });
    connect(_table, &EditTable::step_requested, this, &ReviewPanel::on_step);
    connect(_table, &EditTable::open_requested, this, &ReviewPanel::on_open_strip);
    connect(_candidates, &EditTable::open_requested, this, &ReviewPanel::on_open_strip);
}

// A QThread must not be destroyed while it runs, so closing waits for an export under way. The
// thread has no parent, and a finished() still queued for this panel is dropped with it, so the
// thread is deleted here.
ReviewPanel::~ReviewPanel()
{
    if (_export_thread) {
        _export_thread->wait();
        delete _export_thread;
    }
}

// Starts afresh with a review at sensitivity 1.00, or with null takes the previous one away. The
// models get the new review first, because refresh() and select_row() below work on their rows.
void ReviewPanel::show_review(std::shared_ptr<pipeline::Review> review)
{
    _review = std::move(review);
    _model->set_review(_review);
    _candidate_model->set_review(_review);
    _strip->show_edit({}, {}, 0);
    _strip->hide();
    // Without the means to find the edits again, the slider is disabled and the plot hidden.
    const bool rederive = _review && _review->can_change_sensitivity();
    // With signals on, moving the slider back to 100 would call on_sensitivity() and derive the
    // edits of the new review again for nothing.
    _sensitivity->blockSignals(true);
    _sensitivity->setValue(100);
    _sensitivity->blockSignals(false);
    _sensitivity->setEnabled(rederive);
    _sensitivity_value->setText(QStringLiteral("1.00"));
    // The plot is handed an address inside the capture, not a share in it. It is therefore
    // replaced whenever the review changes, and set to null when there is no capture.
    if (_review && _review->capture()) {
        _plot->set_strength(&_review->capture()->trace.strength,
                            _review->results().meta.duration_frames);
    } else {
        _plot->set_strength(nullptr, 0);
    }
    _plot->set_threshold(1.0);
    _plot->setVisible(rederive);
    set_status(QStringLiteral(" "), nullptr);
    refresh();
    if (_review && !_review->rows().empty()) select_row(0);
}

// The strip takes a second row, for pictures twice the size, when the lists
// can give up its height and still show an edit more than their least.
void ReviewPanel::fit_strip()
{
    // Nothing is lost by leaving here: when the strip is shown it takes height from the lists, and
    // their resize calls this again.
    if (_strip->isHidden()) return;
    const int width = _strip->width();
    // Both states must give the same figure, or the strip would flip between one row and two. Say
    // the lists are 300 high with a minimum of 120 and a second row costs 90: with one row, 180
    // less 90 leaves 90. With two rows the lists are already down to 210, and 210 less 120 is 90
    // again.
    int spare = _lists->height() - _lists->minimumSizeHint().height();
    if (_strip->rows() == 1)
        spare -= _strip->height_in_rows(width, 2) - _strip->height_in_rows(width, 1);
    _strip->set_rows(spare >= THUMB_HEIGHT + 8 ? 2 : 1);
}

void ReviewPanel::focus_list()
{
    _table->setFocus();
}

// Updates everything that depends on the edits except the edit model itself. A slot that changed
// the review must therefore call _model->refresh() first. Without a review nothing is touched.
void ReviewPanel::refresh()
{
    if (!_review) return;
    const auto& rows = _review->rows();
    std::size_t written = 0;
    std::vector<ScorePlot::Mark> marks;
    for (const auto& row : rows) {
        written += row.included ? 1 : 0;
        // A dissolve is marked at its first frame too, the same frame that on_plot_clicked()
        // measures from.
        marks.push_back({row.edit.start_frame, row.included, row.changed_by_hand()});
    }
    // With 12 rows, 11 of them ticked and one altered, this reads "12 edits in the list · 11 to
    // write · 1 changed by hand".
    _summary->setText(counted(rows.size(), "edit", "edits") + QStringLiteral(" in the list · ") +
                      QString::number(written) + QStringLiteral(" to write · ") +
                      changed_text(_review->changed_by_hand()));
    _plot->set_marks(std::move(marks));
    refresh_candidates();
    // Longer texts may widen the lists.
    _table->updateGeometry();
    _candidates->updateGeometry();
    // The selected row number can stay the same while the edit in it changes, and then no
    // selection signal comes. The button, the plot and the strip are therefore updated directly.
    on_current_row();
}

// The candidates' list after the edits changed, with a button on each row.
void ReviewPanel::refresh_candidates()
{
    _candidate_model->refresh();
    const std::size_t count = _review ? _review->candidates().size() : 0;
    _candidates_title->setText(QStringLiteral("Worth a look  ·  ") +
                               (count == 0 ? QStringLiteral("nothing else came close")
                                           : counted(count, "place", "places")));
    for (std::size_t i = 0; i < count; ++i) {
        auto* make = secondary_button(QStringLiteral("Make it an edit"));
        make->setToolTip(QStringLiteral(
            "Add this place to the edits, as an edit added by hand (Space in the list)"));
        // The index fits the list only until the edits next change, so the buttons are made again
        // on each refresh, and on_make_edit() checks the range.
        connect(make, &QPushButton::clicked, this, [this, i] { on_make_edit(i); });
        _candidates->setIndexWidget(
            _candidate_model->index(static_cast<int>(i), CandidateTableModel::ACTION), make);
        // The style sheet counts in sizeHint() only once the button is polished, which otherwise
        // waits until it is first shown. Measured earlier, the column could be too narrow.
        make->ensurePolished();
        _candidates->horizontalHeader()->resizeSection(CandidateTableModel::ACTION,
                                                       make->sizeHint().width() + 8);
    }
}

// The threshold is the inverse of the sensitivity: a slider at 125 gives 1.25 and lowers the line
// in the plot to 0.8, so that more places pass it.
void ReviewPanel::on_sensitivity(int percent)
{
    if (!_review || !_review->can_change_sensitivity()) return;
    const double sensitivity = percent / 100.0;
    _review->set_sensitivity(sensitivity);
    _sensitivity_value->setText(QString::number(sensitivity, 'f', 2));
    _plot->set_threshold(1.0 / sensitivity);
    _model->refresh();
    refresh();
}

// Text that cannot be read as a frame, or a cut that the review refuses, arrives as an exception.
// The field is cleared only after success, so a mistyped entry stays there to be corrected.
void ReviewPanel::on_add()
{
    if (!_review) return;
    try {
        const std::int64_t frame = _review->frame_of(_add_field->text().toStdString());
        // The review decides where the cut goes in the list, and that row is what gets selected
        // and reported.
        const std::size_t row = _review->add_cut(frame);
        _model->refresh();
        refresh();
        select_row(row);
        _add_field->clear();
        set_status(QStringLiteral("Cut added at ") + qstr(_review->rows()[row].timecode) +
                       QStringLiteral("."),
                   nullptr);
    } catch (const std::exception& error) {
        set_status(QStringLiteral("✗  ") + QString::fromStdString(error.what()), RED);
    }
}

void ReviewPanel::on_tick()
{
    const QModelIndex current = _table->currentIndex();
    if (!current.isValid()) return;
    const QModelIndex use = _model->index(current.row(), EditTableModel::USE);
    const bool on = use.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    // The change goes through the model, as a click on the box would, so that both take the same
    // path.
    _model->setData(use, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void ReviewPanel::on_toggle_kind()
{
    const QModelIndex current = _table->currentIndex();
    if (!_review || !current.isValid()) return;
    const auto row = static_cast<std::size_t>(current.row());
    const pipeline::ReviewRow& edit = _review->rows()[row];
    // A dissolve becomes a cut, and a row now written as a cut goes back. The reference into
    // rows() is not used after this call, which may change the rows.
    _review->set_as_cut(row, edit.is_dissolve());
    _model->refresh();
    refresh();
    select_row(row);
}

void ReviewPanel::on_export()
{
    if (!_review || _export_thread) return;
    // The panel stays disabled meanwhile, so nothing changes the review.
    setEnabled(false);
    set_status(QStringLiteral("Writing AAF…"), nullptr);
    // Counted now, because the window may give the panel another review before the export ends,
    // and the message must describe the one written.
    const int changed = _review->changed_by_hand();
    auto* thread = new ExportThread(_review);
    _export_thread = thread;
    // With the panel as context the handler runs on the panel's thread, after run() has returned,
    // so the outcome needs no lock.
    connect(thread, &QThread::finished, this, [this, thread, changed] {
        // Deletion waits until control is back in the event loop, so the outcome can still be read
        // below.
        thread->deleteLater();
        setEnabled(true);
        if (const auto* written = std::get_if<pipeline::SpotResults>(&thread->outcome)) {
            set_status(QStringLiteral("✓  Exported again: ") +
                           counted(written->edits.size(), "edit", "edits") + QStringLiteral(", ") +
                           changed_text(changed) + QStringLiteral(" · ") +
                           counted(written->track_names.size(), "track", "tracks") +
                           QStringLiteral(" written to\n") + qstr(written->output_path),
                       GREEN_OK);
        } else {
            set_status(QStringLiteral("✗  Failed: ") + std::get<QString>(thread->outcome), RED);
        }
    });
    thread->start();
}

// Called both by the selection and by refresh(). The row pointer leads into the review's own list
// and must not be kept beyond this call.
void ReviewPanel::on_current_row()
{
    const QModelIndex current = _table->currentIndex();
    const bool valid = _review && current.isValid();
    const pipeline::ReviewRow* row =
        valid ? &_review->rows()[static_cast<std::size_t>(current.row())] : nullptr;
    // Asks what was detected, not what the row is now, so a dissolve turned into a cut can still
    // be turned back. A row with nothing detected has no dissolve to return to.
    const bool dissolve_found = row != nullptr && row->detected && row->detected->kind != "hard";
    _kind->setEnabled(dissolve_found);
    _kind->setText(dissolve_found && !row->is_dissolve() ? QStringLiteral("Make Dissolve")
                                                         : QStringLiteral("Make Cut"));
    // No frame has a negative number, so -1 says that no row is selected.
    _plot->set_current(row != nullptr ? row->edit.start_frame : -1);
    if (row != nullptr) {
        _strip->show_edit(_review->results().meta.path, row->edit,
                          _review->results().meta.duration_frames);
        _strip->show();
    }
}

// Shows the place in the plot and the strip as an edit would be shown. The kind button is left
// alone, since it acts on the current row of the edits.
void ReviewPanel::on_current_candidate()
{
    const QModelIndex current = _candidates->currentIndex();
    if (!_review || !current.isValid()) return;
    const auto& candidate = _review->candidates()[static_cast<std::size_t>(current.row())];
    _plot->set_current(candidate.candidate.edit.start_frame);
    _strip->show_edit(_review->results().meta.path, candidate.candidate.edit,
                      _review->results().meta.duration_frames);
    _strip->show();
}

void ReviewPanel::on_open_strip()
{
    _strip->show();
}

void ReviewPanel::on_step(int frames)
{
    const QModelIndex current = _table->currentIndex();
    if (!_review || !current.isValid()) return;
    try {
        // The moved edit is looked up by the row that step() returns, not by its old one. A
        // refused move throws before any list is refreshed, and only the status line changes.
        const std::size_t row = _review->step(static_cast<std::size_t>(current.row()), frames);
        _model->refresh();
        refresh();
        select_row(row);
        set_status(QStringLiteral("Edit moved to ") + qstr(_review->rows()[row].timecode) +
                       QStringLiteral("."),
                   nullptr);
    } catch (const std::exception& error) {
        set_status(QStringLiteral("✗  ") + QString::fromStdString(error.what()), RED);
    }
}

void ReviewPanel::on_make_edit(std::size_t candidate)
{
    if (!_review || candidate >= _review->candidates().size()) return;
    // The candidate's index is not used after this, since the list of places may be a different
    // one once the edit is made.
    const std::size_t row = _review->make_edit(candidate);
    _model->refresh();
    refresh();
    select_row(row);
    _table->setFocus();
    set_status(QStringLiteral("Edit made at ") + qstr(_review->rows()[row].timecode) +
                   QStringLiteral("."),
               nullptr);
}

void ReviewPanel::on_plot_clicked(std::int64_t frame)
{
    if (!_review || _review->rows().empty()) return;
    const auto& rows = _review->rows();
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // The strict comparison keeps the earlier edit on a tie: with edits at 100 and 200, a
        // click at 150 selects 100 and one at 151 selects 200.
        if (std::llabs(rows[i].edit.start_frame - frame) <
            std::llabs(rows[nearest].edit.start_frame - frame)) {
            nearest = i;
        }
    }
    select_row(nearest);
    _table->setFocus();
}

// The model must already hold the row, so callers refresh it first. Making another row current
// also brings on_current_row() into play through the selection signal.
void ReviewPanel::select_row(std::size_t row)
{
    _table->setCurrentIndex(_model->index(static_cast<int>(row), EditTableModel::TIMECODE));
    _table->scrollTo(_table->currentIndex());
}

void ReviewPanel::set_status(const QString& text, const char* colour)
{
    _status->setText(text);
    // Without a colour the label's own style sheet is emptied, which removes the red or green of
    // an earlier message.
    _status->setStyleSheet(colour != nullptr ? colour_sheet(colour) : QString());
}

}  // namespace raze::gui
