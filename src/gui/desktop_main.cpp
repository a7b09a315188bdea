#include "gui/desktop_main.h"

#include "base/config.h"
#include "gui/application.h"
#include "gui/crash_log.h"
#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "gui/style.h"

namespace raze::gui {

int run_desktop(int argc, char** argv, const std::optional<std::string>& video)
{
    // First, so that an error escaping any later step is recorded.
    install_crash_log();
    // QApplication keeps a reference to argc: it lives as long as the application.
    Application app(argc, argv);
    app.setApplicationName(qstr(base::APP_NAME));
    app.setOrganizationName(qstr(base::COMPANY_NAME));
    app.setStyleSheet(qstr(STYLE));
    // The sheet is set before the window exists, so its fonts and paddings
    // are in effect when the window measures its content.
    MainWindow window;
    if (video) {
        window._set_video(qstr(*video));
    }
    window.show();
    return app.exec();
}

}  // namespace raze::gui
