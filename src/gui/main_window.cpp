#include "gui/main_window.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStringList>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "base/config.h"
#include "base/file_names.h"
#include "errors/errors.h"
#include "gui/crash_log.h"
#include "gui/qt_text.h"
#include "gui/style.h"
#include "pipeline/probe.h"
#include "platform_utils/platform_utils.h"

namespace raze::gui {
namespace {

constexpr int CLOSE_WAIT_MS = 3000;

// A button reads a single "&" as the mark of its keyboard mnemonic and would
// show "Spot  Export AAF" with an underlined blank; "&&" shows the ampersand.
const QString GO_TEXT = QStringLiteral("Spot && Export AAF");

// A widget's own sheet: one colour declaration without a selector.
QString color_sheet(std::string_view color)
{
    return QStringLiteral("color: ") + qstr(color) + QStringLiteral(";");
}

// The layout that _card() gave the frame. addLayout(), unlike addItem(),
// parents the nested layout and its widgets to the card.
QVBoxLayout* card_layout(QFrame* card)
{
    return static_cast<QVBoxLayout*>(card->layout());
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<Dialogs> dialogs) : _dialogs(std::move(dialogs))
{
    setWindowTitle(qstr(base::APP_NAME) + QStringLiteral(" — ") + qstr(base::COMPANY_NAME));
    setMinimumSize(640, 560);
    setAcceptDrops(true);
    _build_ui();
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

void MainWindow::_build_ui()
{
    _content = new QWidget;
    _root = new QVBoxLayout(_content);
    _root->setContentsMargins(28, 24, 28, 24);
    _root->setSpacing(16);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* wordmark_row = new QHBoxLayout;
    wordmark_row->setSpacing(0);
    auto* wordmark = new QLabel(QStringLiteral("RAZE "));
    wordmark->setObjectName(QStringLiteral("wordmark"));
    auto* wordmark_accent = new QLabel(QStringLiteral("DUDODOV"));
    wordmark_accent->setObjectName(QStringLiteral("wordmark-accent"));
    QFont wordmark_font;
    wordmark_font.setPointSize(20);
    wordmark_font.setBold(true);
    wordmark->setFont(wordmark_font);
    wordmark_accent->setFont(wordmark_font);
    wordmark_row->addWidget(wordmark);
    wordmark_row->addWidget(wordmark_accent);
    wordmark_row->addStretch();
    titles->addLayout(wordmark_row);
    auto* subtitle = new QLabel(QStringLiteral("Edit-point guide tracks for Pro Tools · ") +
                                qstr(base::COMPANY_NAME));
    subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addWidget(subtitle);
    header->addLayout(titles);
    header->addStretch();
    _root->addLayout(header);

    _drop = new QFrame;
    _drop->setObjectName(QStringLiteral("dropzone"));
    auto* drop_layout = new QVBoxLayout(_drop);
    drop_layout->setContentsMargins(18, 20, 18, 20);
    auto* drop_row = new QHBoxLayout;
    drop_row->setSpacing(10);
    drop_row->addStretch();
    _drop_label = new QLabel(QStringLiteral("Drop a video here, or"));
    _drop_label->setAlignment(Qt::AlignCenter);
    drop_row->addWidget(_drop_label);
    auto* browse = new QPushButton(QStringLiteral("Browse…"));
    browse->setObjectName(QStringLiteral("secondary"));
    browse->setCursor(Qt::PointingHandCursor);
    connect(browse, &QPushButton::clicked, this, &MainWindow::_on_browse);
    drop_row->addWidget(browse);
    drop_row->addStretch();
    drop_layout->addLayout(drop_row);
    _path_label = new QLabel;
    _path_label->setAlignment(Qt::AlignCenter);
    _path_label->setWordWrap(true);
    _path_label->setStyleSheet(color_sheet(TEXT));
    drop_layout->addWidget(_path_label);
    _root->addWidget(_drop);

    auto* overlaps = _card(QStringLiteral("OVERLAP SIZES  ·  each adds an A / B track pair"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(8);
    for (int n : base::OVERLAP_CHOICES) {
        auto* box = new QCheckBox(qstr(base::overlap_label(n)));
        box->setChecked(std::ranges::find(base::DEFAULT_OVERLAPS, n) !=
                        base::DEFAULT_OVERLAPS.end());
        if (n == 0) {
            grid->addWidget(box, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            grid->addWidget(box, (n - 1) / 3, (n - 1) % 3 + 1);
        }
        _overlap_checks.emplace_back(n, box);
    }
    grid->setColumnStretch(4, 1);
    card_layout(overlaps)->addLayout(grid);
    auto* hint = new QLabel(
        QStringLiteral("Overlap is centred on each hard cut — adjacent A/B clips share N frames of "
                       "handle. Pick any combination.\n"
                       "0 frames adds no handle: clips meet exactly at each edit point."));
    hint->setObjectName(QStringLiteral("status"));
    hint->setWordWrap(true);
    overlaps->layout()->addWidget(hint);
    _root->addWidget(overlaps);

    auto* metadata = _card(QStringLiteral("METADATA  ·  auto-detected from the file"));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->setHorizontalSpacing(14);
    _fps_combo = new QComboBox;
    _fps_combo->addItem(QStringLiteral("Auto"));
    for (const auto& [label, rate] : base::FPS_RATES) {
        _fps_combo->addItem(qstr(label));
    }
    form->addRow(QStringLiteral("Frame rate:"), _fps_combo);
    _df_check = new QCheckBox(QStringLiteral("Drop-frame"));
    form->addRow(new QLabel, _df_check);
    _tc_edit = new QLineEdit(QStringLiteral("01:00:00:00"));
    form->addRow(QStringLiteral("Start TC:"), _tc_edit);
    card_layout(metadata)->addLayout(form);
    _root->addWidget(metadata);

    auto* output = _card(QStringLiteral("OUTPUT"));
    auto* out_row = new QHBoxLayout;
    _out_edit = new QLineEdit;
    _out_edit->setPlaceholderText(
        QStringLiteral("AAF path — auto-named from the video once selected"));
    out_row->addWidget(_out_edit);
    auto* save_as = new QPushButton(QStringLiteral("Save As…"));
    save_as->setObjectName(QStringLiteral("secondary"));
    connect(save_as, &QPushButton::clicked, this, &MainWindow::_on_out_browse);
    out_row->addWidget(save_as);
    card_layout(output)->addLayout(out_row);
    _tracks_preview = new QLabel;
    _tracks_preview->setObjectName(QStringLiteral("status"));
    _tracks_preview->setWordWrap(true);
    output->layout()->addWidget(_tracks_preview);
    _root->addWidget(output);

    _go_btn = new QPushButton(GO_TEXT);
    _go_btn->setObjectName(QStringLiteral("primary"));
    _go_btn->setCursor(Qt::PointingHandCursor);
    connect(_go_btn, &QPushButton::clicked, this, &MainWindow::_on_go);
    _root->addWidget(_go_btn);

    _status = new QLabel(QStringLiteral(" "));
    _status->setObjectName(QStringLiteral("status"));
    _status->setWordWrap(true);
    _root->addWidget(_status);
    _root->addStretch();

    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setWidget(_content);
    setCentralWidget(_scroll);

    _refresh_tracks_preview();
    for (const auto& [n, box] : _overlap_checks) {
        connect(box, &QCheckBox::toggled, this, &MainWindow::_refresh_tracks_preview);
    }
    _fit_window_to_content();
}

QFrame* MainWindow::_card(const QString& title)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("card"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("cardtitle"));
    layout->addWidget(label);
    return frame;
}

void MainWindow::_fit_window_to_content()
{
    // The application sheet's fonts, paddings and minimum heights reach a
    // widget only when it is polished, which show() would do after this
    // measurement: polish now so the hint counts them. A widget that has not
    // been shown does not invalidate its parent's layout when its size hint
    // changes (as the preview's did when it got its text), so the cached
    // hints are dropped by hand.
    ensurePolished();
    for (auto* widget : _content->findChildren<QWidget*>()) {
        widget->updateGeometry();
    }
    const QSize hint = _root->sizeHint();
    if (hint.width() <= 0 || hint.height() <= 0) {
        return;
    }
    int width = std::max(minimumWidth(), hint.width() + 20);
    int height = std::max(minimumHeight(), hint.height());
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = app->primaryScreen()) {
            const QRect available = screen->availableGeometry();
            height = std::min(height, available.height() - 60);
            width = std::min(width, available.width() - 40);
        }
    }
    resize(width, height);
}

bool MainWindow::_video_event_ok(const QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return false;
    }
    // toLocalFile() separates with "/" on every platform, and gives "" for a
    // URL that is not a local file.
    return base::is_supported_video(data->urls().constFirst().toLocalFile().toStdString());
}

void MainWindow::_set_drag_over(bool on)
{
    // Property selectors are matched at polish time, so the sheet has to be
    // applied again after the property changes.
    _drop->setProperty("dragOver", on ? QStringLiteral("true") : QStringLiteral("false"));
    _drop->style()->unpolish(_drop);
    _drop->style()->polish(_drop);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (_video_event_ok(event)) {
        _set_drag_over(true);
        event->acceptProposedAction();
    }
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent* /*event*/)
{
    _set_drag_over(false);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    _set_drag_over(false);
    if (_video_event_ok(event)) {
        const QString path = event->mimeData()->urls().constFirst().toLocalFile();
        event->acceptProposedAction();
        _set_video(path);
    }
}

void MainWindow::_on_browse()
{
    QStringList patterns;
    for (const auto& ext : base::SUPPORTED_VIDEO_EXTS) {  // a std::set: already sorted
        patterns << QStringLiteral("*") + qstr(ext);
    }
    const QString path =
        _dialogs->open_file(this, QStringLiteral("Select Video File"), QString(),
                            QStringLiteral("Video (") + patterns.join(QLatin1Char(' ')) +
                                QStringLiteral(");;All Files (*)"));
    if (!path.isEmpty()) {
        _set_video(path);
    }
}

void MainWindow::_set_video(const QString& path)
{
    _video_path = path;
    _path_label->setText(QFileInfo(path).fileName());
    _drop_label->setText(QStringLiteral("Video selected — drop another to replace"));
    try {
        const auto meta = pipeline::probe_video(path.toStdString());
        const int index = _fps_combo->findText(qstr(meta.fps_string), Qt::MatchExactly);
        _fps_combo->setCurrentIndex(std::max(index, 0));  // "Auto" when no label has the rate
        _df_check->setChecked(meta.drop_frame);
        _tc_edit->setText(qstr(meta.start_tc));
    } catch (const std::exception&) {
        // Only a prefill: the run probes again and reports its own failure.
    }
    _refresh_output_default();
}

void MainWindow::_refresh_output_default()
{
    if (_video_path.isEmpty()) {
        return;
    }
    const auto sizes = _selected_overlaps();
    if (!sizes.empty()) {
        _out_edit->setText(qstr(pipeline::default_output_path(_video_path.toStdString(), sizes)));
    }
}

void MainWindow::_on_out_browse()
{
    const auto sizes = _selected_overlaps();
    QString suggestion;
    if (!_video_path.isEmpty() && !sizes.empty()) {
        suggestion = qstr(pipeline::default_output_path(_video_path.toStdString(), sizes));
    }
    QString path = _dialogs->save_file(this, QStringLiteral("Save AAF"), suggestion,
                                       QStringLiteral("AAF Files (*.aaf)"));
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(QStringLiteral(".aaf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".aaf");
    }
    _out_edit->setText(path);
}

std::vector<int> MainWindow::_selected_overlaps() const
{
    std::vector<int> sizes;
    for (const auto& [n, box] : _overlap_checks) {
        if (box->isChecked()) {
            sizes.push_back(n);
        }
    }
    return sizes;
}

void MainWindow::_refresh_tracks_preview()
{
    const auto sizes = _selected_overlaps();
    _refresh_output_default();
    if (sizes.empty()) {
        _tracks_preview->setText(QStringLiteral("No overlap sizes selected."));
        return;
    }
    QStringList names;
    for (const auto& name : pipeline::tracks_for_selections(sizes)) {
        names << qstr(name);
    }
    _tracks_preview->setText(QString::number(names.size()) + QStringLiteral(" tracks → ") +
                             names.join(QStringLiteral(", ")));
}

void MainWindow::_on_go()
{
    if (_video_path.isEmpty()) {
        _dialogs->warning(this, QStringLiteral("No Video"),
                          QStringLiteral("Drop or browse to a video file first."));
        return;
    }
    const auto sizes = _selected_overlaps();
    if (sizes.empty()) {
        _dialogs->warning(this, QStringLiteral("No Overlaps"),
                          QStringLiteral("Select at least one overlap size (1–6 frames)."));
        return;
    }
    QString output = _out_edit->text().trimmed();
    if (output.isEmpty()) {
        _on_out_browse();
        output = _out_edit->text().trimmed();
        if (output.isEmpty()) {
            return;
        }
    }

    pipeline::SpotConfig config;
    config.video_path = _video_path.toStdString();
    config.output_path = output.toStdString();
    config.overlap_selections = sizes;
    if (_fps_combo->currentText() != QStringLiteral("Auto")) {
        config.fps_string = _fps_combo->currentText().toStdString();
    }
    config.drop_frame = _df_check->isChecked();
    const QString tc = _tc_edit->text().trimmed();
    if (!tc.isEmpty()) {
        config.start_tc = tc.toStdString();
    }

    _go_btn->setEnabled(false);
    _go_btn->setText(QStringLiteral("Working…"));

    try {
        if (_bar == nullptr) {
            auto* bar = new QProgressBar;
            bar->setRange(0, 100);
            _root->insertWidget(_root->indexOf(_status), bar);
            _bar = bar;
        }
        _bar->show();
        _bar->setValue(0);
    } catch (const std::exception& error) {
        _reset_action();
        _show_failure(QStringLiteral("✗  Failed to start: ") +
                      QString::fromStdString(error.what()));
        _log_exception("progress bar setup");
        return;
    }

    _status->setText(QStringLiteral("Starting…"));
    _status->setStyleSheet(QString());

    // The previous worker has delivered its outcome but its thread may still
    // be ending: it deletes itself once finished (connected below), and
    // ~QThread waits out a thread that is inside its finishing step.
    _worker = new Worker(std::move(config));
    connect(_worker, &Worker::progress, this, &MainWindow::_on_progress);
    connect(_worker, &Worker::completed, this, &MainWindow::_on_done);
    connect(_worker, &Worker::failed, this, &MainWindow::_on_failed);
    connect(_worker, &QThread::finished, _worker, &QObject::deleteLater);

    try {
        _worker->start();
        // QThread::start() reports a failed thread creation only as a warning
        // and leaves the object neither running nor finished.
        if (!_worker->isRunning() && !_worker->isFinished()) {
            throw Error("The system could not create a new thread.");
        }
    } catch (const std::exception& error) {
        delete _worker.data();  // never started, so no finished() will release it
        _reset_action();
        _show_failure(QStringLiteral("✗  Failed to start worker: ") +
                      QString::fromStdString(error.what()));
        _log_exception("worker start");
    }
}

void MainWindow::_on_progress(const QString& label, int pct)
{
    if (_bar != nullptr) {
        _bar->setValue(pct);
    }
    _status->setText(label);
}

void MainWindow::_on_done(const pipeline::SpotResults& results)
{
    _reset_action();
    _status->setObjectName(QStringLiteral("result-ok"));
    _status->setStyleSheet(color_sheet(GREEN_OK));
    // One multi-argument arg(): a "%1" inside the path must stay literal.
    _status->setText(QStringLiteral("✓  %1 edits spotted · %2 tracks written to\n%3")
                         .arg(QString::number(results.edits.size()),
                              QString::number(results.track_names.size()),
                              qstr(results.output_path)));
    const QString output = qstr(results.output_path);
    if (QFileInfo(output).isFile()) {
        _reveal_button(output);
    }
}

void MainWindow::_on_failed(const QString& message)
{
    _reset_action();
    if (message == QLatin1String(CANCELLED_MESSAGE)) {
        _status->setText(QStringLiteral("Cancelled."));
        return;
    }
    _show_failure(QStringLiteral("✗  Failed: ") + message);
}

void MainWindow::_show_failure(const QString& text)
{
    _status->setStyleSheet(color_sheet(RED));
    _status->setText(text);
}

void MainWindow::_reveal_button(const QString& path)
{
    if (_reveal_btn == nullptr) {
        _reveal_btn = new QPushButton(QStringLiteral("Reveal in Finder"));
        _reveal_btn->setObjectName(QStringLiteral("secondary"));
        _reveal_btn->setCursor(Qt::PointingHandCursor);
        connect(_reveal_btn, &QPushButton::clicked, this, &MainWindow::_reveal_in_finder);
        auto* row = new QHBoxLayout;
        row->addWidget(_reveal_btn);
        row->addStretch();
        _root->insertLayout(_root->indexOf(_status) + 1, row);
    }
    _reveal_path = path;
    _reveal_btn->show();
}

void MainWindow::_reveal_in_finder()
{
    platform_utils::reveal_in_file_manager(_reveal_path.toStdString());
}

void MainWindow::_reset_action()
{
    _go_btn->setEnabled(true);
    _go_btn->setText(GO_TEXT);
    if (_bar != nullptr) {
        _bar->hide();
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
