#include "gui/application.h"

#include "gui/crash_log_internal.h"

namespace raze::gui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

// The event loop goes on after the report: one failed event handler should
// not take the user's window, and any run in progress, with it.
bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_uncaught();
        return false;
    }
}

}  // namespace raze::gui
