#pragma once

#include <string>

// The crash log: an append-only UTF-8 file in the per-user log folder that
// keeps a trace of errors which a program started from the desktop could
// only print to an invisible console.
namespace raze::gui {

// "ruvevovivir.log" in the log folder, which is looked up and created afresh
// on every call.
std::string _log_file_path();

// Appends one record for the error being handled (std::current_exception()):
// an empty line, "=== YYYY-MM-DD hh:mm:ss <context> ===", the call chain
// outermost first, and a last line naming the error's type and message.
// Every file-system failure is swallowed.
void _log_exception(const std::string& context) noexcept;

// The uncaught-error handler's work: a record with the context "uncaught",
// then the same report on standard error whether or not the record was
// written. Does not end the process.
void _report_uncaught() noexcept;

// Routes errors that nothing handled (an exception escaping main or a thread,
// a bare std::terminate) to _report_uncaught, then aborts. Call once, before
// the Qt application exists; Application routes errors escaping Qt event
// handlers the same way.
void install_crash_log();

}  // namespace raze::gui
