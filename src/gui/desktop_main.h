#pragma once

namespace raze::gui {

// The desktop program: crash log, styled Qt application, main window, event
// loop. Returns the event loop's value, 0 once the window has been closed.
int run_desktop(int argc, char** argv);

}  // namespace raze::gui
