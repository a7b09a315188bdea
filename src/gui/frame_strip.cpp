#include "gui/frame_strip.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <variant>

#include <QImage>
#include <QPainter>
#include <QThread>

#include "gui/style.h"
#include "pipeline/review.h"

namespace raze::gui {
namespace {

constexpr int GAP = 6;            // pixels between pictures, where the marks go
constexpr int LABEL_HEIGHT = 18;  // the frame numbers under the pictures
constexpr int MIN_PICTURE_WIDTH = 64;
// Pictures are drawn 16:9 until their own shape is known.
constexpr double DEFAULT_ASPECT = 9.0 / 16.0;
// The frames are decoded as a player shows them, at about this width: enough
// for a picture a third of a wide screen across, where the pass's pictures
// are too coarse to tell a jump cut or a dissolve's first frame.
constexpr scene_detect::DecodeOptions STRIP_DECODING{
    .threads = 0, .skip_deblocking = false, .picture_width = 640, .fast_scaling = false};

// Decodes one strip's frames; the outcome is read once the thread has finished.
class StripThread : public QThread {
public:
    StripThread(std::string path, std::vector<std::int64_t> frames)
        : _path(std::move(path)), _frames(std::move(frames))
    {
    }

    std::variant<std::vector<pipeline::Thumbnail>, QString> outcome;

protected:
    void run() override
    {
        try {
            outcome = pipeline::decode_thumbnails(_path, _frames, STRIP_DECODING);
        } catch (const std::exception& error) {
            outcome = QString::fromStdString(error.what());
        }
    }

private:
    const std::string _path;
    const std::vector<std::int64_t> _frames;
};

}  // namespace

FrameStrip::FrameStrip(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Frames around the edit"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

FrameStrip::~FrameStrip()
{
    if (_decoding) {
        _decoding->wait();
        delete _decoding.data();
    }
}

void FrameStrip::show_edit(const std::string& video_path, const base::Edit& edit,
                           std::int64_t frames)
{
    const auto shown =
        video_path.empty() ? std::vector<std::int64_t>{} : pipeline::strip_frames(edit, frames);
    if (video_path == _video_path && edit == _edit && shown == _frames) return;
    _video_path = video_path;
    _edit = edit;
    _frames = shown;
    _pictures.clear();
    _problem.clear();
    update();
    if (_decoding) {
        _stale = true;  // its finish starts the decoding of the latest edit
        return;
    }
    if (!_frames.empty()) start_decoding();
}

void FrameStrip::start_decoding()
{
    _stale = false;
    auto* thread = new StripThread(_video_path, _frames);
    _decoding = thread;
    connect(thread, &QThread::finished, this, [this, thread] {
        thread->deleteLater();
        _decoding = nullptr;
        if (_stale) {
            if (!_frames.empty()) start_decoding();
            return;
        }
        if (auto* pictures = std::get_if<std::vector<pipeline::Thumbnail>>(&thread->outcome)) {
            _pictures = std::move(*pictures);
        } else {
            _problem = std::get<QString>(thread->outcome);
        }
        updateGeometry();
        update();
        emit loaded_changed();
    });
    thread->start();
}

void FrameStrip::set_rows(int rows)
{
    if (rows == _rows) return;
    _rows = rows;
    updateGeometry();
    update();
}

int FrameStrip::columns(int rows) const
{
    const int count = std::max<int>(6, static_cast<int>(_frames.size()));
    return (count + rows - 1) / rows;
}

double FrameStrip::aspect() const
{
    if (_pictures.empty() || _pictures.front().width <= 0) return DEFAULT_ASPECT;
    return static_cast<double>(_pictures.front().height) / _pictures.front().width;
}

int FrameStrip::height_in_rows(int width, int rows) const
{
    const int across = columns(rows);
    const int picture_width = std::max(MIN_PICTURE_WIDTH, (width - GAP * (across - 1)) / across);
    return rows * (static_cast<int>(picture_width * aspect()) + LABEL_HEIGHT) + (rows - 1) * GAP;
}

int FrameStrip::heightForWidth(int width) const
{
    return height_in_rows(width, _rows);
}

QSize FrameStrip::sizeHint() const
{
    return {6 * 160 + 5 * GAP, heightForWidth(6 * 160 + 5 * GAP)};
}

QSize FrameStrip::minimumSizeHint() const
{
    const int width = 6 * MIN_PICTURE_WIDTH + 5 * GAP;
    return {width, heightForWidth(width)};
}

void FrameStrip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (_frames.empty()) return;
    const int across = columns(_rows);
    const int picture_width = std::max(1, (width() - GAP * (across - 1)) / across);
    const int row_height = (height() - GAP * (_rows - 1)) / _rows;
    const int picture_height = std::max(1, row_height - LABEL_HEIGHT);
    const QColor red{QLatin1String(RED)};
    for (int i = 0; i < static_cast<int>(_frames.size()); ++i) {
        const int row = i / across;
        const QRect cell((i % across) * (picture_width + GAP), row * (row_height + GAP),
                         picture_width, picture_height);
        const std::int64_t frame = _frames[static_cast<std::size_t>(i)];
        if (static_cast<std::size_t>(i) < _pictures.size()) {
            const pipeline::Thumbnail& picture = _pictures[static_cast<std::size_t>(i)];
            const QImage image(picture.rgb.data(), picture.width, picture.height, picture.width * 3,
                               QImage::Format_RGB888);
            const QSize fitted = image.size().scaled(cell.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRect(cell.topLeft(), fitted), image);
        } else {
            painter.fillRect(cell, QColor(QLatin1String(SURFACE_2)));
        }
        // A frame inside a dissolve is numbered in the accent colour.
        const bool inside =
            _edit.kind != "hard" && frame >= _edit.start_frame && frame < _edit.end_frame;
        painter.setPen(QColor(QLatin1String(inside ? RED : MUTED)));
        painter.drawText(QRect(cell.left(), cell.bottom() + 1, picture_width, LABEL_HEIGHT),
                         Qt::AlignCenter, QString::number(frame));
        // The boundary: before the cut's frame, or before a dissolve's first
        // frame and after its last; between the rows when a row starts there.
        const bool boundary =
            frame == _edit.start_frame || (_edit.kind != "hard" && frame == _edit.end_frame);
        if (!boundary || i == 0) continue;
        if (i % across != 0) {
            painter.fillRect(QRect(cell.left() - GAP + 1, cell.top(), GAP - 2, row_height), red);
        } else {
            painter.fillRect(QRect(0, cell.top() - GAP + 1, width(), GAP - 2), red);
        }
    }
    if (!_problem.isEmpty()) {
        painter.setPen(QColor(QLatin1String(MUTED)));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, _problem);
    }
}

}  // namespace raze::gui
