#include "gui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace raze::gui {

QString QtDialogs::open_file(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtDialogs::save_file(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text);
}

}  // namespace raze::gui
