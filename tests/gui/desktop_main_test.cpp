// The desktop start-up as the process runs it: one call, a real application,
// the window closed from inside the event loop.
#include <exception>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include "gui/desktop_main.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "gui/style.h"

namespace raze::gui {
namespace {

// What the application looked like once its event loop ran. A startup
// function cannot capture, so it reports here.
struct Seen {
    QString application_name;
    QString organisation_name;
    QStringList arguments;
    bool style_sheet_set = false;
    int visible_windows = 0;
    QString title;
};
Seen seen;

void close_window_once_running()
{
    QTimer::singleShot(0, [] {
        seen.application_name = QCoreApplication::applicationName();
        seen.organisation_name = QCoreApplication::organizationName();
        seen.arguments = QCoreApplication::arguments();
        seen.style_sheet_set = qApp->styleSheet() == qstr(STYLE);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<MainWindow*>(widget);
            if (window != nullptr && window->isVisible()) {
                ++seen.visible_windows;
                seen.title = window->windowTitle();
                window->close();
            }
        }
    });
}
Q_COREAPP_STARTUP_FUNCTION(close_window_once_running)

TEST(DesktopMain, ShowsTheStyledWindowAndReturnsZeroOnceItCloses)
{
    const std::terminate_handler before = std::get_terminate();
    // Qt's own options are Qt's: "-platform offscreen" is taken and removed.
    std::vector<std::string> args{"raze-dudodov", "-platform", "offscreen", "extra"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    EXPECT_EQ(run_desktop(static_cast<int>(args.size()), argv.data()), 0);

    EXPECT_NE(std::get_terminate(), before) << "the crash log was not installed";
    EXPECT_EQ(seen.application_name, "Raze Dudodov");
    EXPECT_EQ(seen.organisation_name, "Quarnis Audio LLC");
    EXPECT_EQ(seen.arguments, QStringList({"raze-dudodov", "extra"}));
    EXPECT_TRUE(seen.style_sheet_set);
    EXPECT_EQ(seen.visible_windows, 1);
    EXPECT_EQ(seen.title, QString::fromUtf8("Raze Dudodov — Quarnis Audio LLC"));
}

}  // namespace
}  // namespace raze::gui
