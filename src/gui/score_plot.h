#pragma once

#include <cstdint>
#include <vector>

#include <QWidget>

namespace raze::gui {

// The detector's per-frame evidence for a cut along the picture, the line it
// has to reach at the chosen sensitivity, and the edits of the list marked
// below it: why an edit is in the list or not.
class ScorePlot : public QWidget {
    Q_OBJECT

public:
    struct Mark {
        std::int64_t frame = 0;
        bool included = true;
        bool by_hand = false;
    };

    explicit ScorePlot(QWidget* parent = nullptr);

    // `strength` per frame (1 = just enough at sensitivity 1); kept by the
    // caller while the plot shows it.
    void set_strength(const std::vector<float>* strength, std::int64_t frames);
    // The strength that a frame needs, 1 / sensitivity.
    void set_threshold(double threshold);
    void set_marks(std::vector<Mark> marks);
    void set_current(std::int64_t frame);  // -1 for none

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The frame under a click.
    void frame_clicked(std::int64_t frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    double x_of(std::int64_t frame) const;
    double y_of(double strength) const;

    const std::vector<float>* _strength = nullptr;
    std::int64_t _frames = 0;
    double _threshold = 1.0;
    std::vector<Mark> _marks;
    std::int64_t _current = -1;
};

}  // namespace raze::gui
