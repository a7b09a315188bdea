/*
 * Shows the state of a run and passes the user's clicks on as signals; it starts and stops nothing
 * itself. Its owner answers start_requested and cancel_requested and drives the display:
 * show_running first, then show_progress as work goes on, then the outcome. Success and
 * cancellation go through show_idle on their own, while a failure leaves the buttons as they are.
 * The colour of the status line outlasts a change of its text, so the order of these calls also
 * decides how a message looks.
 */
#include "gui/run_panel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/qt_text.h"
#include "gui/style.h"
#include "gui/window_cards.h"
#include "platform_utils/platform_utils.h"

namespace raze::gui {
namespace {

// A button reads a single "&" as the mark of its keyboard mnemonic and would
// show "Spot  Export AAF" with an underlined blank; "&&" shows the ampersand.
const QString GO_TEXT = QStringLiteral("Spot && Export AAF");

// Adds a plain "s" for any count but one: 1 gives "1 edit", 0 gives "0 edits". A noun with another
// plural does not fit.
QString counted(qsizetype count, const char* noun)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) +
           (count == 1 ? QString() : QStringLiteral("s"));
}

// A path has no blanks to wrap at, and a long one would be cut off at the
// window's edge: a zero-width space after each separator lets it wrap there.
QString wrappable_path(QString path)
{
    // The result is for display: the added characters would make it name a different file.
    path.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    path.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
    return path;
}

// The run's warnings, each on a line of its own after the outcome.
QString warnings_text(const pipeline::SpotResults& results)
{
    QString text;
    for (const std::string& warning : results.warnings) {
        // The break comes before each warning, so a run without warnings adds nothing after the
        // path.
        text += QStringLiteral("\n⚠  ") + qstr(warning);
    }
    return text;
}

}  // namespace

QString reveal_button_text()
{
    if (platform_utils::is_windows()) {
        return QStringLiteral("Show in Explorer");
    }
    if (platform_utils::is_macos()) {
        return QStringLiteral("Reveal in Finder");
    }
    return QStringLiteral("Show in Folder");
}

RunPanel::RunPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 10, 28, 14);
    layout->setSpacing(10);

    _go = new QPushButton(GO_TEXT);
    // The style sheet picks its rules by object name, so this has to match "QPushButton#primary"
    // there.
    _go->setObjectName(QStringLiteral("primary"));
    _go->setCursor(Qt::PointingHandCursor);
    connect(_go, &QPushButton::clicked, this, &RunPanel::start_requested);
    _cancel = secondary_button(QStringLiteral("Cancel"));
    // Hidden explicitly, so that showing the panel does not show it too.
    _cancel->hide();
    connect(_cancel, &QPushButton::clicked, this, &RunPanel::cancel_requested);
    auto* action_row = new QHBoxLayout;
    action_row->setSpacing(10);
    // The stretch gives the action button the whole row while Cancel is hidden.
    action_row->addWidget(_go, 1);
    action_row->addWidget(_cancel);
    layout->addLayout(action_row);

    _bar = new QProgressBar;
    _bar->setRange(0, 100);
    _bar->hide();
    layout->addWidget(_bar);

    _status = new QLabel(QStringLiteral(" "));
    _status->setObjectName(QStringLiteral("status"));
    _status->setAccessibleName(QStringLiteral("Status"));
    _status->setWordWrap(true);
    _reveal = secondary_button(reveal_button_text());
    _reveal->hide();
    connect(_reveal, &QPushButton::clicked, this, &RunPanel::reveal);
    auto* status_row = new QHBoxLayout;
    status_row->setSpacing(12);
    status_row->addWidget(_status, 1);
    status_row->addWidget(_reveal, 0, Qt::AlignVCenter);
    layout->addLayout(status_row);

    _compare = secondary_button(QString::fromUtf8("Compare with an earlier version…"));
    _compare->hide();
    connect(_compare, &QPushButton::clicked, this, &RunPanel::compare_requested);
    auto* compare_row = new QHBoxLayout;
    compare_row->addWidget(_compare);
    compare_row->addStretch(1);
    layout->addLayout(compare_row);
}

void RunPanel::set_status(const QString& text, const char* colour)
{
    // An empty sheet drops the label's own colour, and the rule for its object name applies again.
    _status->setStyleSheet(colour == nullptr ? QString() : colour_sheet(colour));
    _status->setText(text);
}

void RunPanel::show_running()
{
    _go->setEnabled(false);
    _go->setText(QStringLiteral("Working…"));
    // show_cancelling may have left the button disabled with another text, and show_idle just
    // hides it.
    _cancel->setEnabled(true);
    _cancel->setText(QStringLiteral("Cancel"));
    _cancel->show();
    _bar->setValue(0);
    _bar->show();
    set_status(QStringLiteral("Starting…"), nullptr);
}

void RunPanel::show_progress(const QString& label, int percent)
{
    _bar->setValue(percent);
    // Text alone: the colour set by show_running stays.
    _status->setText(label);
}

void RunPanel::show_cancelling()
{
    // Disabled so that a second click cannot ask again; the button stays in view until show_idle.
    _cancel->setEnabled(false);
    _cancel->setText(QStringLiteral("Cancelling…"));
}

void RunPanel::show_success(const pipeline::SpotResults& results)
{
    show_idle();
    // From the first success on, texts without a colour of their own are
    // green too: the rule for "result-ok" applies, re-polished by the sheet
    // that set_status gives the label right after.
    _status->setObjectName(QStringLiteral("result-ok"));
    const QString output = qstr(results.output_path);
    // With 12 edits and 1 track this reads "12 edits spotted · 1 track written to", the path on
    // the next line.
    set_status(
        QStringLiteral("✓  ") + counted(std::ssize(results.edits), "edit") +
            QStringLiteral(" spotted · ") + counted(std::ssize(results.track_names), "track") +
            QStringLiteral(" written to\n") + wrappable_path(output) + warnings_text(results),
        GREEN_OK);
    if (QFileInfo(output).isFile()) {
        // The plain path, without the breaks put in for display.
        _reveal_path = output;
        _reveal->show();
    }
    _compare->show();
}

void RunPanel::reveal()
{
    if (platform_utils::reveal_in_file_manager(_reveal_path.toStdString())) {
        return;
    }
    // Looked at after the attempt failed, and before the system's own reasons, since a missing
    // file explains it on every system.
    if (!QFileInfo::exists(_reveal_path)) {
        emit reveal_failed(QStringLiteral("The file is no longer there:\n") + _reveal_path);
    } else if (platform_utils::is_windows() || platform_utils::is_macos()) {
        emit reveal_failed(QStringLiteral("The file manager could not be started."));
    } else {
        emit reveal_failed(QStringLiteral("The folder could not be opened: xdg-open could not be "
                                          "started. It comes with the xdg-utils package."));
    }
}

void RunPanel::show_cancelled()
{
    show_idle();
    _status->setText(QStringLiteral("Cancelled."));
}

void RunPanel::show_failure(const QString& text)
{
    set_status(text, RED);
}

// Leaves the status text alone, so an outcome can be written before or after this call.
void RunPanel::show_idle()
{
    _go->setEnabled(true);
    _go->setText(GO_TEXT);
    _cancel->hide();
    _bar->hide();
}

}  // namespace raze::gui
