// Opens the styled main window, drops a small generated video on it, runs the
// export and saves pictures along the way:
//   gui_screenshot <folder>         the window: idle.png, dragging.png,
//                                   before-run.png, after-run.png,
//                                   strip.png (the frames around the dissolve),
//                                   candidates.png (a place worth a look
//                                   selected) and review.png (the edit list
//                                   with one edit left out and one added,
//                                   written again)
//   gui_screenshot <folder> <name>  the whole screen after the run: <name>.png,
//                                   <name>-strip.png and <name>-candidates.png;
//                                   fails when the action button, the outcome
//                                   or a button of the review is not in view
// Everything goes through what a user can reach: a drop and the action button.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "base/config.h"
#include "gui/edit_table.h"
#include "gui/frame_strip.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "gui/review_panel.h"
#include "gui/style.h"
#include "test_support.h"

namespace {

bool save(const QPixmap& picture, const QString& path)
{
    if (!picture.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool save(QWidget& window, const QString& folder, const char* name)
{
    QTest::qWait(200);  // let layout and paint settle
    return save(window.grab(), folder + "/" + name);
}

// The whole of `widget` is drawn inside the screen's available area.
bool in_view(const QWidget* widget)
{
    const QRect area = widget->screen()->availableGeometry();
    const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const bool shown =
        widget->isVisible() && widget->visibleRegion().boundingRect() == widget->rect();
    if (!shown || !area.contains(global)) {
        std::fprintf(stderr, "%s is not in view: %d,%d %dx%d on a %dx%d screen\n",
                     qPrintable(widget->objectName()), global.x(), global.y(), global.width(),
                     global.height(), area.width(), area.height());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: gui_screenshot <folder> [<screen picture name>]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString screen_name = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    app.setApplicationName(raze::gui::qstr(raze::base::APP_NAME));
    app.setOrganizationName(raze::gui::qstr(raze::base::COMPANY_NAME));
    app.setStyleSheet(raze::gui::qstr(raze::gui::STYLE));

    raze::test::TempDir dir;
    const std::string video = (dir / "Reel 1.mov").string();
    // Four shots joined by cuts and a dissolve; the first has a jump cut of
    // three frames, too small for the detector at its sensitivity, so it is
    // worth a look.
    raze::test::run_ffmpeg(
        {"-f",
         "lavfi",
         "-i",
         "testsrc2=size=320x240:rate=24:duration=2.3",
         "-f",
         "lavfi",
         "-i",
         "smptebars=size=320x240:rate=24:duration=2",
         "-f",
         "lavfi",
         "-i",
         "rgbtestsrc=size=320x240:rate=24:duration=2",
         "-f",
         "lavfi",
         "-i",
         "testsrc2=size=320x240:rate=24:duration=2",
         "-filter_complex",
         "[0]select='not(between(n,24,26))',setpts=N/24/TB[j];[j][1]concat=n=2:v=1,settb=1/"
         "24[ab];[2]settb=1/24[c];"
         "[ab][c]xfade=transition=fade:duration=0.5:offset=3.5[abc];[abc][3]concat=n=2:v=1[v]",
         "-map",
         "[v]",
         "-c:v",
         "mpeg4",
         "-q:v",
         "3",
         video});

    raze::gui::MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    const bool pictures = screen_name.isEmpty();
    if (pictures && !save(window, folder, "idle.png")) return 1;

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(video))});
    // Qt delivers a drop only where the drag was accepted on entering.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (pictures && !save(window, folder, "dragging.png")) return 1;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    if (!enter.isAccepted() || !drop.isAccepted()) {
        std::fprintf(stderr, "the window refused the dropped video\n");
        return 1;
    }
    if (pictures && !save(window, folder, "before-run.png")) return 1;

    QPushButton* go = nullptr;
    for (auto* button : window.findChildren<QPushButton*>()) {
        if (button->objectName() == "primary") go = button;
    }
    if (go == nullptr) return 1;
    QTest::mouseClick(go, Qt::LeftButton);
    QDeadlineTimer deadline(120000);
    while (!go->isEnabled() && !deadline.hasExpired()) QTest::qWait(20);
    if (!go->isEnabled()) {
        std::fprintf(stderr, "the run did not end within two minutes\n");
        return 1;
    }
    // The frames around the dissolve, then the first place worth a look.
    const auto grab = [&](const char* name) {
        if (pictures) return save(window, folder, name);
        QTest::qWait(200);
        return save(window.screen()->grabWindow(0),
                    folder + "/" + screen_name + "-" + QString::fromLatin1(name));
    };
    auto* review = window.findChild<raze::gui::ReviewPanel*>();
    auto* strip = window.findChild<raze::gui::FrameStrip*>();
    raze::gui::EditTable* edits = nullptr;
    raze::gui::EditTable* worth = nullptr;
    for (auto* table : window.findChildren<raze::gui::EditTable*>()) {
        (table->accessibleName() == "Worth a look" ? worth : edits) = table;
    }
    if (review == nullptr || strip == nullptr || edits == nullptr || worth == nullptr) return 1;
    for (int row = 0; row < edits->model()->rowCount(); ++row) {
        const auto kind = edits->model()->index(row, raze::gui::EditTableModel::KIND);
        if (kind.data().toString().startsWith("Dissolve")) edits->setCurrentIndex(kind);
    }
    QTest::keyClick(edits, Qt::Key_Return);
    QDeadlineTimer decoded(30000);
    while (!strip->loaded() && !decoded.hasExpired()) QTest::qWait(20);
    if (!strip->loaded() || !grab("strip.png")) return 1;
    if (worth->model()->rowCount() == 0) {
        std::fprintf(stderr, "nothing is listed as worth a look\n");
        return 1;
    }
    worth->setFocus();
    worth->setCurrentIndex(worth->model()->index(0, raze::gui::CandidateTableModel::TIMECODE));
    if (!grab("candidates.png")) return 1;
    bool review_in_view = true;
    for (auto* button : review->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(review)) review_in_view = in_view(button) && review_in_view;
    }
    edits->setFocus();
    edits->setCurrentIndex(edits->model()->index(0, raze::gui::EditTableModel::TIMECODE));

    if (pictures) {
        if (!save(window, folder, "after-run.png")) return 1;
        // The editor leaves the second edit out, adds one and writes again.
        auto* table = window.findChild<raze::gui::EditTable*>();
        if (table == nullptr || table->model()->rowCount() < 2) {
            std::fprintf(stderr, "the run's edits are not listed\n");
            return 1;
        }
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Space);
        for (auto* field : window.findChildren<QLineEdit*>()) {
            if (field->accessibleName() == "Frame or timecode of a missed edit") {
                QTest::keyClicks(field, "24");
                QTest::keyClick(field, Qt::Key_Return);
            }
        }
        QPushButton* again = nullptr;
        for (auto* button : window.findChildren<QPushButton*>()) {
            if (button->text() == "Export Again") again = button;
        }
        if (again == nullptr) return 1;
        QTest::mouseClick(again, Qt::LeftButton);
        QTest::qWait(1000);
        // Down to the foot of the list, where its outcome is.
        auto* scroll = window.findChild<QScrollArea*>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        return save(window, folder, "review.png") ? 0 : 1;
    }

    QTest::qWait(200);
    QLabel* outcome = window.findChild<QLabel*>("result-ok");
    if (outcome == nullptr) {
        std::fprintf(stderr, "the run did not succeed\n");
        return 1;
    }
    const bool seen = in_view(go) && in_view(outcome) && review_in_view;
    const QPixmap screen = window.screen()->grabWindow(0);
    return save(screen, folder + "/" + screen_name + ".png") && seen ? 0 : 1;
}
