#pragma once

#include <optional>
#include <string>

namespace raze::gui {

// The desktop program: crash log, styled Qt application, main window, event
// loop, with `video` chosen in the window when given. Returns the event loop's
// value, 0 once the window has been closed.
int run_desktop(int argc, char** argv, const std::optional<std::string>& video = std::nullopt);

}  // namespace raze::gui
