// Runs the crash log in a process of its own, so that errors can escape for
// real: crash_child records|throw|terminate|qt
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <exception>
#include <stdexcept>
#include <string>

#include "errors/errors.h"
#include "gui/application.h"
#include "gui/crash_log.h"

namespace {

// Kept out of line so that it has a call frame of its own, which the crash log test looks for by
// name.
[[gnu::noinline]] void fail_deep_inside()
{
    throw raze::IoError("The disk is full.");
}

// An event handler that fails.
class Failing : public QObject {
public:
    bool event(QEvent*) override { throw std::runtime_error("The handler failed."); }
};

// One error with a message and one, an int, without any. log_exception gets only a context, so it
// has to be called while the exception is being handled.
void write_two_records()
{
    try {
        throw std::runtime_error("First failure.");
    } catch (...) {
        raze::gui::log_exception("worker start");
    }
    try {
        throw 42;
    } catch (...) {
        raze::gui::log_exception("progress bar setup");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before any mode runs, so that even the earliest error is recorded.
    raze::gui::install_crash_log();
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "records") {
        write_two_records();
        return 0;
    }
    if (mode == "throw") {
        fail_deep_inside();
    }
    if (mode == "terminate") {
        std::terminate();
    }
    if (mode == "qt") {
        raze::gui::Application app(argc, argv);
        Failing failing;
        // The failing event is queued before the quit timer, so a normal exit shows that the loop
        // outlived the exception. Qt owns and deletes the posted event.
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
        return app.exec();
    }
    return 2;
}
