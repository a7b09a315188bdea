/*
 * Answers the program's dialog calls with Qt's own modal boxes, each holding the caller until the
 * user has replied.
 */
#include "gui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace raze::gui {

QString QtDialogs::open_file(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtDialogs::save_file(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter)
{
    // Qt's save dialog itself asks before an existing file is replaced, so callers need no
    // question of their own.
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text);
}

bool QtDialogs::confirm(QWidget* parent, const QString& title, const QString& text,
                        const QString& accept)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Cancel, parent);
    QPushButton* accept_button = box.addButton(accept, QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);  // Return keeps the file
    box.exec();
    // The clicked button is compared because exec() returns no standard code for an added button.
    // Escape counts as Cancel and gives false.
    return box.clickedButton() == accept_button;
}

}  // namespace raze::gui
