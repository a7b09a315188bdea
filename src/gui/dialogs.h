#pragma once

#include <QString>

class QWidget;

namespace raze::gui {

// The modal dialogs of the main window, behind one seam so that tests can
// answer them without a person. Each call blocks until the dialog is answered.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The chosen path, or the empty text when the dialog was cancelled.
    virtual QString open_file(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter) = 0;
    virtual QString save_file(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter) = 0;
    // A warning box with its standard button.
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question whose answer is the button named `accept` or Cancel; true for `accept`.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text,
                         const QString& accept) = 0;
};

// The real dialogs: QFileDialog and QMessageBox.
class QtDialogs : public Dialogs {
public:
    QString open_file(QWidget* parent, const QString& caption, const QString& dir,
                      const QString& filter) override;
    QString save_file(QWidget* parent, const QString& caption, const QString& dir,
                      const QString& filter) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    bool confirm(QWidget* parent, const QString& title, const QString& text,
                 const QString& accept) override;
};

}  // namespace raze::gui
