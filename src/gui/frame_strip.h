#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "base/edit.h"
#include "pipeline/thumbnails.h"

class QThread;

namespace raze::gui {

// The frames around one edit, large enough to judge it (pipeline::strip_frames):
// the pictures share the strip's width and grow with it, each frame numbered,
// and the edit's boundaries marked between them. The frames are decoded
// again, by seeking, on a thread of their own; the interface never waits.
class FrameStrip : public QWidget {
    Q_OBJECT

public:
    explicit FrameStrip(QWidget* parent = nullptr);
    // Waits for decoding still going on, which reads the video.
    ~FrameStrip() override;
    FrameStrip(const FrameStrip&) = delete;
    FrameStrip& operator=(const FrameStrip&) = delete;

    // Shows the frames around `edit` of the video at `video_path`, which has
    // `frames` frames; an empty path clears the strip.
    void show_edit(const std::string& video_path, const base::Edit& edit, std::int64_t frames);

    const base::Edit& edit() const { return _edit; }
    const std::vector<std::int64_t>& frames() const { return _frames; }
    // The decoded pictures of frames(), once loaded().
    const std::vector<pipeline::Thumbnail>& pictures() const { return _pictures; }
    // Whether the pictures of the edit last shown are in.
    bool loaded() const { return _pictures.size() == _frames.size() && !_frames.empty(); }

    // The pictures in one row, or in two, larger, where there is height to
    // spare; the boundary between the rows is then marked when it is the
    // edit's.
    void set_rows(int rows);
    int rows() const { return _rows; }
    // The height the strip takes at `width` in `rows` rows.
    int height_in_rows(int width, int rows) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The pictures of the edit last shown have been drawn.
    void loaded_changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start_decoding();
    int columns(int rows) const;
    // Height over width of the pictures.
    double aspect() const;

    std::string _video_path;
    base::Edit _edit;
    std::vector<std::int64_t> _frames;
    std::vector<pipeline::Thumbnail> _pictures;  // of _frames once decoded
    QString _problem;                            // why there are no pictures
    QPointer<QThread> _decoding;                 // at most one at a time
    bool _stale = false;                         // _decoding works for an earlier edit
    int _rows = 1;
};

}  // namespace raze::gui
