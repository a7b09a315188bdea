// The main window's frame: the parts laid out and connected, the window sized
// to its content within its screen, and the worker waited for on closing.
#include "gui/main_window.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/config.h"
#include "gui/qt_text.h"

namespace raze::gui {
namespace {

constexpr int CLOSE_WAIT_MS = 3000;

// The height a part of the window needs at `width`, word-wrapped labels
// included. A scroll area gives its content no less than the content's
// minimum height either, which word-wrapped labels measure at a narrower width.
int preferred_height(const QWidget* part, int width)
{
    const QLayout* layout = part->layout();
    const int minimum = layout->totalMinimumSize().height();
    return std::max(minimum, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                         : layout->totalSizeHint().height());
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs) : _dialogs(std::move(dialogs))
{
    setWindowTitle(qstr(base::APP_NAME) + QStringLiteral(" — ") + qstr(base::COMPANY_NAME));
    setMinimumSize(640, 560);
    setAcceptDrops(true);
    _build_ui();
    _refresh_tracks_preview();
    _refresh_rate_rules();
    _connect_ui();
    _fit_to_content(false);
}

MainWindow::~MainWindow()
{
    // A worker still running here outlived closeEvent's wait (it was writing
    // the AAF, which is not cancellable, or the window was destroyed without
    // being closed). The event loop is over, so waiting costs the user nothing
    // visible, and it keeps the process from ending under a running thread.
    if (_worker) {
        _worker->cancel();
        _worker->wait();
        delete _worker.data();
    }
}

// The header stays at the top and the run panel at the foot; the cards
// between them scroll when the screen is too short for all of them.
void MainWindow::_build_ui()
{
    _header = new QWidget;
    auto* header_layout = new QVBoxLayout(_header);
    header_layout->setContentsMargins(28, 16, 28, 8);
    header_layout->addLayout(make_header());

    _content = new QWidget;
    auto* cards = new QVBoxLayout(_content);
    _cards = cards;
    cards->setContentsMargins(28, 4, 28, 4);
    cards->setSpacing(10);
    _drop = make_drop_zone();
    cards->addWidget(_drop.frame);
    _overlaps = make_overlap_card();
    cards->addWidget(_overlaps.frame);
    _metadata = make_metadata_card();
    cards->addWidget(_metadata.frame);
    _output = make_output_card();
    cards->addWidget(_output.frame);
    _review = new ReviewPanel;
    _review->hide();
    cards->addWidget(_review);
    cards->addStretch();

    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(_content);

    _run = new RunPanel;

    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_header);
    layout->addWidget(_scroll, 1);
    layout->addWidget(_run);

    auto* shell = new QWidget;
    _columns = new QHBoxLayout(shell);
    _columns->setContentsMargins(0, 0, 0, 0);
    _columns->setSpacing(0);
    _columns->addWidget(form);
    setCentralWidget(shell);
}

// The review below the cards, or on a wide window in a column of its own
// beside the form, where its pictures grow with the window and its buttons
// stay in view without scrolling.
void MainWindow::_place_review()
{
    const bool wide = width() >= WIDE_WINDOW;
    const bool beside = _columns->indexOf(_review) >= 0;
    if (wide == beside) return;
    if (wide) {
        _cards->removeWidget(_review);
        // The form keeps the width its cards want; the review takes the rest.
        _scroll->setMinimumWidth(_content->sizeHint().width() + 12);
        _review->setContentsMargins(0, 16, 20, 14);
        _columns->addWidget(_review, 1);
    } else {
        _columns->removeWidget(_review);
        _scroll->setMinimumWidth(0);
        _review->setContentsMargins(0, 0, 0, 0);
        _cards->insertWidget(_cards->count() - 1, _review);  // before the closing stretch
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    _place_review();
}

void MainWindow::_connect_ui()
{
    connect(_drop.browse, &QPushButton::clicked, this, &MainWindow::_on_browse);
    for (const auto& [n, box] : _overlaps.checks) {
        connect(box, &QCheckBox::toggled, this, &MainWindow::_refresh_tracks_preview);
    }
    connect(_metadata.fps, &QComboBox::currentIndexChanged, this, &MainWindow::_refresh_rate_rules);
    connect(_metadata.drop_frame, &QCheckBox::toggled, this, &MainWindow::_check_start_tc);
    connect(_metadata.start_tc, &QLineEdit::textChanged, this, &MainWindow::_check_start_tc);
    connect(_output.save_as, &QPushButton::clicked, this, &MainWindow::_on_out_browse);
    connect(_run, &RunPanel::start_requested, this, &MainWindow::_on_go);
    connect(_run, &RunPanel::cancel_requested, this, &MainWindow::_on_cancel);
    connect(_run, &RunPanel::compare_requested, this, &MainWindow::_on_compare);
    connect(_run, &RunPanel::reveal_failed, this, [this](const QString& message) {
        _dialogs->warning(this, reveal_button_text(), message);
    });
}

// Sizes the window to its content within its screen. `grow_only` keeps the
// width and never shrinks: for a run panel that gained lines during use.
void MainWindow::_fit_to_content(bool grow_only)
{
    // The application sheet's fonts, paddings and minimum heights reach a
    // widget only when it is polished, which show() would do after this
    // measurement: polish now so the hints count them. A widget that has not
    // been shown does not invalidate its parent's layout when its size hint
    // changes, so the cached hints are dropped by hand.
    ensurePolished();
    for (auto* widget : centralWidget()->findChildren<QWidget*>()) {
        widget->updateGeometry();
    }
    const int scroll_bar = 12;
    int width = this->width();
    if (!grow_only) {
        width = std::max({_header->sizeHint().width(), _content->layout()->sizeHint().width(),
                          _run->sizeHint().width()}) +
                scroll_bar;
        width = std::max(minimumWidth(), width);
    }
    int height = preferred_height(_header, width) + preferred_height(_content, width - scroll_bar) +
                 preferred_height(_run, width);
    if (grow_only && height <= this->height()) {
        return;
    }
    height = std::max(minimumHeight(), height);

    QScreen* display = screen();
    const QRect available = display != nullptr ? display->availableGeometry() : QRect();
    if (available.isValid()) {
        height = std::min(height, available.height() - 60);
        width = std::min(width, available.width() - 40);
    }
    if (QSize(width, height) != size()) {
        resize(width, height);
    }
    // Grown downwards past the screen's foot: lift the window into view.
    if (grow_only && available.isValid() && frameGeometry().bottom() > available.bottom()) {
        move(x(), std::max(available.top(), available.bottom() - frameGeometry().height() + 1));
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (_worker && _worker->isRunning()) {
        _worker->cancel();
        _worker->wait(QDeadlineTimer(CLOSE_WAIT_MS));
    }
    QMainWindow::closeEvent(event);
}

}  // namespace raze::gui
