// The process entry: the headless self-test when RUVEVOVIVIR_SELFTEST holds a
// value, the desktop program otherwise.

#include <cstdlib>
#include <exception>
#include <iostream>

#include "entry/selftest.h"
#include "gui/desktop_main.h"

int main(int argc, char** argv)
{
    const char* video = std::getenv(raze::entry::SELFTEST_VARIABLE);
    if (video != nullptr && *video != '\0') {
        try {
            return raze::entry::_selftest();
        } catch (const std::exception& error) {
            // Only a missing variable gets here: the self-test reports every
            // failure of the run itself.
            std::cerr << error.what() << "\n";
            return 1;
        }
    }
    return raze::gui::run_desktop(argc, argv);
}
