#pragma once

#include <memory>

#include <QAbstractTableModel>
#include <QTableView>

#include "pipeline/review.h"

namespace raze::gui {

// A table over a review: changes are made on the review and then announced
// with refresh().
class ReviewTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    void set_review(std::shared_ptr<pipeline::Review> review);
    const std::shared_ptr<pipeline::Review>& review() const { return _review; }
    // The review's rows changed (sensitivity, an added edit, a kind).
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const final;
    int columnCount(const QModelIndex& parent = {}) const final;

protected:
    ReviewTableModel(int columns, QObject* parent);
    // How many rows of `review` the table lists.
    virtual std::size_t rows(const pipeline::Review& review) const = 0;

    std::shared_ptr<pipeline::Review> _review;

private:
    int _columns;
};

// The rows of a review as a table: a tick, the two pictures, the record
// timecode, the kind and the detector's score. Ticking goes through to the
// review.
class EditTableModel : public ReviewTableModel {
    Q_OBJECT

public:
    enum Column { USE, BEFORE, AFTER, TIMECODE, KIND, SCORE, COLUMNS };

    explicit EditTableModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A row was ticked or unticked.
    void ticked();

private:
    std::size_t rows(const pipeline::Review& review) const override;
};

// The review's candidates, "Worth a look": the two pictures, a column for the
// button that makes one an edit (the view's own), the record timecode, why and
// how strongly.
class CandidateTableModel : public ReviewTableModel {
    Q_OBJECT

public:
    enum Column { BEFORE, AFTER, ACTION, TIMECODE, WHY, STRENGTH, COLUMNS };

    explicit CandidateTableModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::size_t rows(const pipeline::Review& review) const override;
};

// A table of edits or of candidates. Up and down move through the list;
// space asks to tick or untick the current row, left and right to move it by
// a frame, Enter to open the frames around it.
//
// It never scrolls sideways, which would hide the pictures: every column
// keeps the width of its contents but one, which gives way, elided, and the
// table is never narrower than that.
class EditTable : public QTableView {
    Q_OBJECT

public:
    // `squeezed` is the column that gives way; `least_rows` rows are always
    // in view.
    EditTable(int squeezed, int least_rows, QWidget* parent = nullptr);

    // Sizes the model's columns.
    void setModel(QAbstractItemModel* model) override;

    // Every column at its contents' width, the squeezed one at its least;
    // the header and the least rows.
    QSize minimumSizeHint() const override;

signals:
    void tick_requested();
    void step_requested(int frames);
    void open_requested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int _squeezed;
    int _least_rows;
};

// The size of the pictures in the list.
inline constexpr int THUMB_WIDTH = 96;
inline constexpr int THUMB_HEIGHT = 54;

}  // namespace raze::gui
