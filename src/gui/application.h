#pragma once

#include <QApplication>

namespace raze::gui {

// The desktop program's QApplication. Qt cannot carry an exception out of an
// event handler, so notify() catches it, reports it as uncaught (crash log
// and standard error) and lets the event loop go on.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace raze::gui
