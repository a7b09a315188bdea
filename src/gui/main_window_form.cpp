// The main window's form: the video, chosen by a drop or the open dialog; the
// output path that follows the suggested name; the track preview; and the
// start timecode, checked as it is typed.

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStringList>
#include <QStyle>
#include <QUrl>

#include "base/config.h"
#include "base/file_names.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "pipeline/corrections.h"
#include "pipeline/probe.h"

namespace raze::gui {
namespace {

// Selectors on dynamic properties are matched when a widget is polished, so
// the sheet is applied again after each change.
void set_style_flag(QWidget* widget, const char* property, bool on)
{
    widget->setProperty(property, on ? QStringLiteral("true") : QStringLiteral("false"));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// The local path of the first URL of a drag: the only one that counts. Empty
// when there is none or it is not a local file. toLocalFile() separates with
// "/" on every platform.
QString first_local_file(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return {};
    }
    return data->urls().constFirst().toLocalFile();
}

// ".mov, .mp4 or .mxf"
QString accepted_extensions()
{
    QStringList extensions;
    for (const auto& ext : base::SUPPORTED_VIDEO_EXTS) {  // a std::set: already sorted
        extensions << qstr(ext);
    }
    const QString last = extensions.takeLast();
    return extensions.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

// A track name that a word-wrapped label breaks only between names: no-break
// spaces, and a word joiner after each hyphen.
QString unbreakable(QString name)
{
    name.replace(QLatin1Char(' '), QChar(0x00A0));
    name.replace(QLatin1Char('-'), QStringLiteral("-\u2060"));
    return name;
}

// A box that the rate rules out is unticked and disabled, its tooltip saying
// why; with a rate that allows it again it gets back its tick and tooltip.
void offer_where_allowed(QCheckBox* box, const QString& problem)
{
    const bool allowed = problem.isEmpty();
    if (allowed != box->isEnabled()) {
        if (allowed) {
            box->setChecked(box->property("tickedBefore").toBool());
            box->setToolTip(box->property("toolTipBefore").toString());
        } else {
            box->setProperty("tickedBefore", box->isChecked());
            box->setProperty("toolTipBefore", box->toolTip());
            box->setChecked(false);
        }
        box->setEnabled(allowed);
    }
    if (!allowed) {
        box->setToolTip(problem);
    }
}

}  // namespace

void MainWindow::_set_drag_over(bool on)
{
    set_style_flag(_drop.frame, "dragOver", on);
}

// Any local file may be dropped, so that a refused one can be explained; the
// drop zone lights up only for a video.
void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QString path = first_local_file(event->mimeData());
    if (path.isEmpty()) {
        return;
    }
    if (base::is_supported_video(path.toStdString())) {
        _set_drag_over(true);
    }
    event->acceptProposedAction();
}

void MainWindow::dragLeaveEvent(QDragLeaveEvent* /*event*/)
{
    _set_drag_over(false);
}

void MainWindow::dropEvent(QDropEvent* event)
{
    _set_drag_over(false);
    const QString path = first_local_file(event->mimeData());
    if (path.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    if (base::is_supported_video(path.toStdString())) {
        _set_video(path);
        return;
    }
    _run->show_failure(QStringLiteral("✗  “") + QFileInfo(path).fileName() +
                       QStringLiteral("” is not a video this program reads: drop a ") +
                       accepted_extensions() + QStringLiteral(" file."));
    _fit_to_content(true);
}

void MainWindow::_on_browse()
{
    QStringList patterns;
    for (const auto& ext : base::SUPPORTED_VIDEO_EXTS) {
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
    _drop.file_name->setText(QFileInfo(path).fileName());
    _drop.prompt->setText(QStringLiteral("Video selected — drop another to replace"));
    _probed_fps.clear();
    try {
        const auto meta = pipeline::probe_video(path.toStdString());
        _probed_fps = qstr(meta.fps_string);
        const int index = _metadata.fps->findText(_probed_fps, Qt::MatchExactly);
        _metadata.fps->setCurrentIndex(std::max(index, 0));  // "Auto" when no label has the rate
        _refresh_rate_rules();
        _metadata.drop_frame->setChecked(meta.drop_frame && _metadata.drop_frame->isEnabled());
        _metadata.start_tc->setText(qstr(meta.start_tc));
    } catch (const std::exception&) {
        // Only a prefill: the run probes again and reports its own failure.
    }
    _refresh_rate_rules();
    _refresh_output_default();
    _fit_to_content(true);  // a long file name wraps
}

void MainWindow::_refresh_output_default()
{
    const auto sizes = _selected_overlaps();
    if (_video_path.isEmpty() || sizes.empty()) {
        return;
    }
    const QString suggestion =
        qstr(pipeline::default_output_path(_video_path.toStdString(), sizes));
    const QString current = _output.path->text().trimmed();
    if (current.isEmpty() || current == _suggested_output) {
        _output.path->setText(suggestion);
    }
    _suggested_output = suggestion;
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
    _output.path->setText(path);
}

std::vector<int> MainWindow::_selected_overlaps() const
{
    std::vector<int> sizes;
    for (const auto& [n, box] : _overlaps.checks) {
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
        _output.tracks_preview->setText(QStringLiteral("No overlap sizes selected."));
        return;
    }
    QStringList names;
    for (const auto& name : pipeline::tracks_for_selections(sizes)) {
        names << unbreakable(qstr(name));
    }
    _output.tracks_preview->setText(QString::number(names.size()) + QStringLiteral(" tracks → ") +
                                    names.join(QStringLiteral(", ")));
}

// The rate the run will use: the chosen one, else the probed one; nothing
// while neither is known.
std::optional<base::FrameRate> MainWindow::_run_rate() const
{
    QString rate = _metadata.fps->currentText();
    if (rate == QStringLiteral("Auto")) {
        rate = _probed_fps;
    }
    if (rate.isEmpty()) {
        return std::nullopt;
    }
    return base::FrameRate::from_label(rate.toStdString());
}

// Drop-frame and the timecode track are offered only where the rate has them.
void MainWindow::_refresh_rate_rules()
{
    const auto rate = _run_rate();
    offer_where_allowed(_metadata.drop_frame,
                        rate ? qstr(pipeline::drop_frame_problem(*rate)) : QString());
    offer_where_allowed(_metadata.timecode_track,
                        rate ? qstr(pipeline::timecode_track_problem(*rate)) : QString());
    _check_start_tc();
}

// Checked at the rate the run will use. With none known, at the fastest rate,
// which allows every frame number that some rate has.
QString MainWindow::_start_tc_problem() const
{
    const auto fastest = [] {
        return base::FrameRate::from_label(
            std::ranges::max_element(base::FPS_NOMINAL, {}, [](const auto& entry) {
                return entry.second;
            })->first);
    };
    return qstr(pipeline::start_tc_problem(_metadata.start_tc->text().toStdString(),
                                           _run_rate().value_or(fastest()),
                                           _metadata.drop_frame->isChecked()));
}

void MainWindow::_check_start_tc()
{
    const QString problem = _start_tc_problem();
    set_style_flag(_metadata.start_tc, "invalid", !problem.isEmpty());
    _metadata.start_tc->setToolTip(problem);
    _metadata.start_tc_problem->setText(problem);
    if (_metadata.start_tc_problem->isHidden() == problem.isEmpty()) {
        return;
    }
    _metadata.start_tc_problem->setVisible(!problem.isEmpty());
    if (isVisible()) {
        _fit_to_content(true);
    }
}
}  // namespace raze::gui
