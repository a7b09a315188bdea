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
    using QAbstractTableModel::QAbstractTableModel;

    void set_review(std::shared_ptr<pipeline::Review> review);
    const std::shared_ptr<pipeline::Review>& review() const { return _review; }
    // The review's rows changed (sensitivity, an added edit, a kind).
    void refresh();

protected:
    std::shared_ptr<pipeline::Review> _review;
};

// The rows of a review as a table: a tick, the two pictures, the record
// timecode, the kind and the detector's score. Ticking goes through to the
// review.
class EditTableModel : public ReviewTableModel {
    Q_OBJECT

public:
    enum Column { USE, BEFORE, AFTER, TIMECODE, KIND, SCORE, COLUMNS };

    explicit EditTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A row was ticked or unticked.
    void ticked();
};

// The review's candidates, "Worth a look": the two pictures, a column for the
// button that makes one an edit (the view's own), the record timecode, why and
// how strongly.
class CandidateTableModel : public ReviewTableModel {
    Q_OBJECT

public:
    enum Column { BEFORE, AFTER, ACTION, TIMECODE, WHY, STRENGTH, COLUMNS };

    explicit CandidateTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
};

// A table of edits or of candidates. Up and down move through the list;
// space ticks or unticks the current edit; left and right ask to move it by
// a frame; Enter asks to open the frames around it.
class EditTable : public QTableView {
    Q_OBJECT

public:
    explicit EditTable(QWidget* parent = nullptr);

signals:
    void step_requested(int frames);
    void open_requested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The size of the pictures in the list.
inline constexpr int THUMB_WIDTH = 96;
inline constexpr int THUMB_HEIGHT = 54;

}  // namespace raze::gui
