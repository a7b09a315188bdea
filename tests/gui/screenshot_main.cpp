// Opens the styled main window, drops a small generated video on it, runs the
// export and saves pictures of the window along the way:
//   gui_screenshot <folder>   writes idle.png, dragging.png, before-run.png and after-run.png
// Everything goes through what a user can reach: a drop and the action button.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include "base/config.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "gui/style.h"
#include "test_support.h"

namespace {

bool save(QWidget& window, const QString& folder, const char* name)
{
    QTest::qWait(200);  // let layout and paint settle
    const QString path = folder + "/" + name;
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gui_screenshot <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    app.setApplicationName(raze::gui::qstr(raze::base::APP_NAME));
    app.setOrganizationName(raze::gui::qstr(raze::base::COMPANY_NAME));
    app.setStyleSheet(raze::gui::qstr(raze::gui::STYLE));

    raze::test::TempDir dir;
    const std::string video = (dir / "Reel 1.mov").string();
    raze::test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=24:duration=3", "-f",
                            "lavfi", "-i", "smptebars=size=320x240:rate=24:duration=3",
                            "-filter_complex", "[0:v][1:v]concat=n=2:v=1[v]", "-map", "[v]", "-c:v",
                            "mpeg4", "-q:v", "3", video});

    raze::gui::MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !save(window, folder, "idle.png")) return 1;

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(video))});
    // Qt delivers a drop only where the drag was accepted on entering.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    if (!save(window, folder, "dragging.png")) return 1;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    if (!enter.isAccepted() || !drop.isAccepted()) {
        std::fprintf(stderr, "the window refused the dropped video\n");
        return 1;
    }
    if (!save(window, folder, "before-run.png")) return 1;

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
    // The outcome and the reveal row sit at the bottom of the scrolled content.
    auto* scroll = window.findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    return save(window, folder, "after-run.png") ? 0 : 1;
}
