#pragma once

#include <string>

// The crash log: an append-only UTF-8 file, "ruvevovivir.log" in the per-user
// log folder, that keeps a trace of errors which a program started from the
// desktop could only print to an invisible console.
namespace raze::gui {

// Appends one record for the error being handled (std::current_exception()):
// an empty line, "=== YYYY-MM-DD hh:mm:ss <context> ===", the call chain
// outermost first, and a last line naming the error's type and message.
// Every file-system failure is swallowed.
void log_exception(const std::string& context) noexcept;

// Routes errors that nothing handled (an exception escaping main or a thread,
// a bare std::terminate) to the crash log and standard error, then aborts.
// Call once, before the Qt application exists; Application routes errors
// escaping Qt event handlers the same way.
void install_crash_log();

}  // namespace raze::gui
