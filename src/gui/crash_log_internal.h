#pragma once

// The crash log's uncaught-error report, for the other route to it in this
// folder (Application::notify).
namespace raze::gui {

// A record with the context "uncaught", then the same report on standard
// error whether or not the record was written. Does not end the process.
void report_uncaught() noexcept;

}  // namespace raze::gui
