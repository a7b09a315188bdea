#pragma once

#include <utility>

#include <QWheelEvent>

namespace raze::gui {

// A combo box or spin box that takes the mouse wheel only while it has the
// keyboard focus. Otherwise the wheel goes on to the scroll area around it, so
// scrolling the window past the field does not change its value; and the
// wheel no longer gives it the focus (Qt's default for these widgets).
template <typename Field> class WheelWhenFocused : public Field {
public:
    template <typename... Args>
    explicit WheelWhenFocused(Args&&... args) : Field(std::forward<Args>(args)...)
    {
        this->setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (this->hasFocus()) {
            Field::wheelEvent(event);
        } else {
            event->ignore();
        }
    }
};

}  // namespace raze::gui
