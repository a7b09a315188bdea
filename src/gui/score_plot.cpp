#include "gui/score_plot.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "gui/style.h"

namespace raze::gui {
namespace {

// Strengths above this are drawn at the top: a clear cut is many times the
// line, and a scale reaching it would flatten everything else.
constexpr double TOP = 3.0;
constexpr int MARK_BAND = 10;  // pixels under the plot for the edits' marks
constexpr int MARGIN = 4;

QColor colour(const char* hex)
{
    return QColor(QLatin1String(hex));
}

}  // namespace

ScorePlot::ScorePlot(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Cut evidence along the picture"));
    setCursor(Qt::PointingHandCursor);
}

void ScorePlot::set_strength(const std::vector<float>* strength, std::int64_t frames)
{
    _strength = strength;
    _frames = frames;
    update();
}

void ScorePlot::set_threshold(double threshold)
{
    _threshold = threshold;
    update();
}

void ScorePlot::set_marks(std::vector<Mark> marks)
{
    _marks = std::move(marks);
    update();
}

void ScorePlot::set_current(std::int64_t frame)
{
    _current = frame;
    update();
}

QSize ScorePlot::sizeHint() const
{
    return {480, 96};
}

QSize ScorePlot::minimumSizeHint() const
{
    return {160, 64};
}

double ScorePlot::x_of(std::int64_t frame) const
{
    const double span = std::max<std::int64_t>(_frames, 1);
    return MARGIN + (width() - 2.0 * MARGIN) * static_cast<double>(frame) / span;
}

double ScorePlot::y_of(double strength) const
{
    const double bottom = height() - MARK_BAND - MARGIN;
    return bottom - (bottom - MARGIN) * std::clamp(strength, 0.0, TOP) / TOP;
}

void ScorePlot::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colour(SURFACE_2));
    const double bottom = y_of(0.0);

    // One column a pixel: the highest strength of the frames under it, so no
    // cut disappears between pixels however long the picture.
    if (_strength != nullptr && !_strength->empty() && _frames > 0) {
        QPainterPath path;
        path.moveTo(MARGIN, bottom);
        const int columns = std::max(1, width() - 2 * MARGIN);
        const auto count = static_cast<std::int64_t>(_strength->size());
        for (int column = 0; column < columns; ++column) {
            const std::int64_t first = _frames * column / columns;
            const std::int64_t last =
                std::min(count, std::max(first + 1, _frames * (column + 1) / columns));
            float high = 0.0f;
            for (std::int64_t f = first; f < last; ++f) {
                high = std::max(high, (*_strength)[static_cast<std::size_t>(f)]);
            }
            path.lineTo(MARGIN + column, y_of(high));
        }
        path.lineTo(MARGIN + columns, bottom);
        path.closeSubpath();
        painter.fillPath(path, colour(MUTED));
    }

    painter.setPen(QPen(colour(RED), 1.0, Qt::DashLine));
    painter.drawLine(QPointF(MARGIN, y_of(_threshold)),
                     QPointF(width() - MARGIN, y_of(_threshold)));

    // The edits below the plot: ticked ones in green, unticked in the muted
    // colour, those changed by hand in red.
    for (const Mark& mark : _marks) {
        const char* hex = !mark.included ? BORDER : mark.by_hand ? RED : GREEN_OK;
        painter.setPen(QPen(colour(hex), 2.0));
        const double x = x_of(mark.frame);
        painter.drawLine(QPointF(x, bottom + 2), QPointF(x, height() - MARGIN));
    }
    if (_current >= 0) {
        painter.setPen(QPen(colour(TEXT), 1.0));
        const double x = x_of(_current);
        painter.drawLine(QPointF(x, MARGIN), QPointF(x, height() - MARGIN));
    }
}

void ScorePlot::mousePressEvent(QMouseEvent* event)
{
    if (_frames <= 0 || width() <= 2 * MARGIN) return;
    const double share = (event->position().x() - MARGIN) / (width() - 2.0 * MARGIN);
    emit frame_clicked(std::clamp<std::int64_t>(std::llround(share * static_cast<double>(_frames)),
                                                0, _frames - 1));
}

}  // namespace raze::gui
