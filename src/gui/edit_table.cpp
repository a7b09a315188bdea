/*
 * Fills Qt tables from a shared review and sizes them so that they need no sideways scrolling. The
 * models hold no copy of the rows: a cell is worked out from the review when the view asks for one
 * of its roles, so a change made directly on the review has to be followed by refresh(). A tick
 * takes the other way in: setData() hands it to the review and then announces it. The view turns
 * keys into signals and leaves acting on them to whoever is connected.
 */
#include "gui/edit_table.h"

#include <algorithm>

#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QScrollBar>

#include "gui/qt_text.h"
#include "gui/style.h"

namespace raze::gui {
namespace {

// The least width of a table's squeezed column.
constexpr int SQUEEZED_WIDTH = 110;

QString frames_text(std::int64_t frames)
{
    return QString::number(frames) +
           (frames == 1 ? QStringLiteral(" frame") : QStringLiteral(" frames"));
}

// The end frame is exclusive, so the length is a plain difference: a dissolve with start 100 and
// end 112 reads "Dissolve · 12 frames".
QString kind_text(const pipeline::ReviewRow& row)
{
    QString text = row.is_dissolve() ? QStringLiteral("Dissolve · ") +
                                           frames_text(row.edit.end_frame - row.edit.start_frame)
                                     : QStringLiteral("Cut");
    if (row.edit.split_field) text += QStringLiteral(" · split field");
    // The order matters: the later branches dereference `detected`, which is empty for an added
    // row. A changed kind is tested ahead of the whole edit, so a row carries at most one of these
    // notes.
    if (!row.detected) {
        text += QStringLiteral(" · added");
    } else if (row.edit.kind != row.detected->kind) {
        text += QStringLiteral(" · was a dissolve");
    } else if (row.edit != *row.detected) {
        text += QStringLiteral(" · moved");
    }
    return text;
}

// The line length is passed explicitly because the pixels are packed at three bytes each, while
// QImage would otherwise expect lines padded to four bytes: a width of 250 gives 750 bytes, not
// 752.
QPixmap thumbnail(const pipeline::Thumbnail& picture)
{
    // The image only borrows the pixels; scaled() makes its own copy.
    const QImage image(picture.rgb.data(), picture.width, picture.height, picture.width * 3,
                       QImage::Format_RGB888);
    // The picture keeps its shape inside the 96 by 54 box, so one of 320 by 240 becomes 72 by 54.
    return QPixmap::fromImage(
        image.scaled(THUMB_WIDTH, THUMB_HEIGHT, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Names the frame asked for, and also the frame really shown when a lookalike stands in for it.
QString picture_tip(const pipeline::RowPicture& picture)
{
    QString tip = QStringLiteral("Frame ") + QString::number(picture.frame);
    if (!picture.picture) return tip + QStringLiteral(": no picture");
    if (picture.shown != picture.frame) {
        tip += QStringLiteral(" (the picture of frame ") + QString::number(picture.shown) +
               QStringLiteral(", which looks the same)");
    }
    return tip;
}

// A cell of one of a row's pictures.
QVariant picture_data(const pipeline::RowPicture& picture, int role)
{
    // The pixmap is scaled anew on each request for the decoration; nothing is cached here.
    if (role == Qt::DecorationRole && picture.picture) return thumbnail(*picture.picture);
    if (role == Qt::DisplayRole && !picture.picture) return QStringLiteral("—");
    if (role == Qt::ToolTipRole) return picture_tip(picture);
    return {};
}

// A cell of a row's record timecode, its frame in the tooltip.
QVariant timecode_data(const std::string& timecode, std::int64_t frame, int role)
{
    if (role == Qt::DisplayRole) return qstr(timecode);
    if (role == Qt::ToolTipRole) return QStringLiteral("Frame ") + QString::number(frame);
    return {};
}

}  // namespace

ReviewTableModel::ReviewTableModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), _columns(columns)
{
}

// A valid parent would be a cell, and cells have no children in a table, so the answer is 0.
// Without a review the table is empty but keeps its columns.
int ReviewTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !_review ? 0 : static_cast<int>(rows(*_review));
}

int ReviewTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : _columns;
}

// The pointer is swapped between the two reset calls, so views drop their old indexes along with
// the old rows. A null review empties the table.
void ReviewTableModel::set_review(std::shared_ptr<pipeline::Review> review)
{
    beginResetModel();
    _review = std::move(review);
    endResetModel();
}

// A reset makes attached views forget their selection and current row, so a caller that wants them
// kept must restore them afterwards.
void ReviewTableModel::refresh()
{
    beginResetModel();
    endResetModel();
}

EditTableModel::EditTableModel(QObject* parent) : ReviewTableModel(COLUMNS, parent) {}

std::size_t EditTableModel::rows(const pipeline::Review& review) const
{
    return review.rows().size();
}

QVariant EditTableModel::data(const QModelIndex& index, int role) const
{
    if (!_review || !index.isValid()) return {};
    // at() throws for a row past the end, so a review that has lost rows must be announced before
    // the view asks again.
    const pipeline::ReviewRow& row = _review->rows().at(static_cast<std::size_t>(index.row()));
    const int column = index.column();
    // Text colour is settled here for all columns but the pictures. Being left out wins over being
    // changed by hand: such a row is muted even in its kind column.
    if (role == Qt::ForegroundRole && column != BEFORE && column != AFTER) {
        if (!row.included) return QColor(QLatin1String(MUTED));
        if (column == KIND && row.changed_by_hand()) return QColor(QLatin1String(RED));
        return {};
    }
    switch (column) {
    case USE:
        if (role == Qt::CheckStateRole) return row.included ? Qt::Checked : Qt::Unchecked;
        // The tick has no text of its own, so assistive tools are given words for it.
        if (role == Qt::AccessibleTextRole) {
            return row.included ? QStringLiteral("Written") : QStringLiteral("Left out");
        }
        break;
    case BEFORE:
    case AFTER:
        return picture_data(row.pictures[column == BEFORE ? 0 : 1], role);
    case TIMECODE:
        return timecode_data(row.timecode, row.edit.start_frame, role);
    case KIND:
        if (role == Qt::DisplayRole) return kind_text(row);
        if (role == Qt::ToolTipRole && row.edit.split_field) {
            return QStringLiteral("A cut between the two fields of this frame: its first field "
                                  "still shows the outgoing shot.");
        }
        break;
    case SCORE:
        if (role == Qt::DisplayRole) {
            return row.score ? QString::number(*row.score, 'f', 1) : QStringLiteral("—");
        }
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ToolTipRole) {
            // Added rows are answered first, so that a missing score further down can be explained
            // as a dissolve's.
            if (!row.detected) return QStringLiteral("Added by hand.");
            if (!row.score) {
                return QStringLiteral("A dissolve is found by fitting its ramp, not by a "
                                      "threshold: the sensitivity leaves it as found.");
            }
            return QStringLiteral("How sure the detector was: its evidence against what it needs "
                                  "at sensitivity 1 (1.0 is just enough).");
        }
        break;
    default:
        break;
    }
    return {};
}

QVariant EditTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case USE:
        return QString();
    case BEFORE:
        return QStringLiteral("Out");
    case AFTER:
        return QStringLiteral("In");
    case TIMECODE:
        return QStringLiteral("Record TC");
    case KIND:
        return QStringLiteral("Kind");
    case SCORE:
        return QStringLiteral("Score");
    default:
        return {};
    }
}

Qt::ItemFlags EditTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Qt's default delegate ignores clicks on a tick whose cell lacks this flag.
    if (index.column() == USE) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool EditTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!_review || index.column() != USE || role != Qt::CheckStateRole) return false;
    _review->set_included(static_cast<std::size_t>(index.row()),
                          value.value<Qt::CheckState>() == Qt::Checked);
    // The whole row is announced, not just the tick, because the text colour of the other columns
    // depends on it too.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), COLUMNS - 1));
    // Sent last, so directly connected listeners find the review already updated.
    emit ticked();
    return true;
}

CandidateTableModel::CandidateTableModel(QObject* parent) : ReviewTableModel(COLUMNS, parent) {}

std::size_t CandidateTableModel::rows(const pipeline::Review& review) const
{
    return review.candidates().size();
}

QVariant CandidateTableModel::data(const QModelIndex& index, int role) const
{
    if (!_review || !index.isValid()) return {};
    const pipeline::CandidateRow& row =
        _review->candidates().at(static_cast<std::size_t>(index.row()));
    switch (index.column()) {
    case BEFORE:
    case AFTER:
        return picture_data(row.pictures[index.column() == BEFORE ? 0 : 1], role);
    case TIMECODE:
        return timecode_data(row.timecode, row.candidate.edit.start_frame, role);
    case WHY:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return qstr(row.candidate.why);
        break;
    case STRENGTH:
        if (role == Qt::DisplayRole) return QString::number(row.candidate.strength, 'f', 1);
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::ToolTipRole) {
            return QStringLiteral("How strong the evidence was against what an edit needs at "
                                  "sensitivity 1, before any veto.");
        }
        break;
    // ACTION ends up here and stays empty, leaving the cell free for the view's button.
    default:
        break;
    }
    return {};
}

QVariant CandidateTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case BEFORE:
        return QStringLiteral("Out");
    case AFTER:
        return QStringLiteral("In");
    case TIMECODE:
        return QStringLiteral("Record TC");
    case WHY:
        return QStringLiteral("Why");
    case STRENGTH:
        return QStringLiteral("Strength");
    default:
        return QString();
    }
}

// The squeezed column is only remembered here; its resize mode is set in setModel(), as the header
// has no sections until there is a model.
EditTable::EditTable(int squeezed, int least_rows, QWidget* parent)
    : QTableView(parent), _squeezed(squeezed), _least_rows(least_rows)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(THUMB_WIDTH, THUMB_HEIGHT));
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setTabKeyNavigation(false);  // Tab goes on to the next control
    setAlternatingRowColors(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    // Rows are 54 + 8 = 62 pixels high, and minimumSizeHint() multiplies this same value.
    verticalHeader()->setDefaultSectionSize(THUMB_HEIGHT + 8);
    horizontalHeader()->setHighlightSections(false);
    setAccessibleName(QStringLiteral("Edits"));
}

void EditTable::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // This form applies to every section, so it must come before the exception for the squeezed
    // column, which it would otherwise overwrite. `_squeezed` has to be a column of the model.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(_squeezed, QHeaderView::Stretch);
}

QSize EditTable::minimumSizeHint() const
{
    const QHeaderView* header = horizontalHeader();
    // The vertical scroll bar's room is kept whether or not it is shown.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < header->count(); ++column) {
        if (column == _squeezed) {
            width += SQUEEZED_WIDTH;
        } else if (header->sectionResizeMode(column) == QHeaderView::Fixed) {
            // A fixed column is counted at the width it was given, whatever its cells would ask
            // for.
            width += header->sectionSize(column);
        } else {
            // The wider of cells and heading counts, so neither is cut off.
            width += std::max(sizeHintForColumn(column), header->sectionSizeHint(column));
        }
    }
    // With four least rows, for example, the rows take 4 × 62 = 248 pixels, to which the heading
    // and the frame's two edges are added.
    const int height = 2 * frameWidth() + header->sizeHint().height() +
                       _least_rows * verticalHeader()->defaultSectionSize();
    return {width, height};
}

void EditTable::keyPressEvent(QKeyEvent* event)
{
    // Without a current row there is nothing to act on, so the keys keep their usual meaning. The
    // signals carry no row; a receiver has to look up the current one itself.
    if (currentIndex().isValid()) {
        switch (event->key()) {
        case Qt::Key_Space:
            emit tick_requested();
            // Returning here keeps the base class from handling the key as well; Left and Right
            // would otherwise also move the current cell sideways.
            return;
        case Qt::Key_Left:
            emit step_requested(-1);
            return;
        case Qt::Key_Right:
            emit step_requested(1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit open_requested();
            return;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

}  // namespace raze::gui
