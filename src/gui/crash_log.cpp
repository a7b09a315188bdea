#include "gui/crash_log.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

#include "gui/crash_log_internal.h"
#include "platform_utils/platform_utils.h"

namespace raze::gui {

namespace {

// The type of the error being handled, as it was thrown: also for errors that
// are not std::exception.
std::string current_error_type()
{
#if __has_include(<cxxabi.h>)
    if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        return boost::core::demangle(type->name());
    }
#endif
    return "unknown error";
}

// The last line of a report: the error's type and message.
std::string error_line()
{
    std::exception_ptr current = std::current_exception();
    if (!current) {
        return "terminate called without an active exception";
    }
    std::string type = current_error_type();
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& error) {
        return type + ": " + error.what();
    } catch (...) {
        return type;
    }
}

// The chain of calls that led here, outermost first. Inside a catch handler
// that is the handler's chain; in the terminate handler the stack has not
// been unwound yet, so it runs down to the throw.
std::string call_chain()
{
    boost::stacktrace::stacktrace trace;
    std::string lines;
    for (auto frame = trace.rbegin(); frame != trace.rend(); ++frame) {
        lines += "  " + boost::stacktrace::to_string(*frame) + "\n";
    }
    return lines;
}

std::string error_report()
{
    return call_chain() + error_line() + "\n";
}

// Looked up afresh for every record, so the folder is created again if it went.
std::string log_file_path()
{
    return platform_utils::path_to_utf8(platform_utils::path_from_utf8(platform_utils::log_dir()) /
                                        "ruvevovivir.log");
}

// Opened in text mode, so every "\n" becomes the platform's line ending.
void append_record(const std::string& context, const std::string& report) noexcept
{
    try {
        std::ofstream file(platform_utils::path_from_utf8(log_file_path()), std::ios::app);
        file << "\n=== " << platform_utils::format_local_time("%Y-%m-%d %H:%M:%S") << " " << context
             << " ===\n"
             << report;
    } catch (...) {
        // The crash log must never become the failure itself.
    }
}

[[noreturn]] void on_terminate() noexcept
{
    report_uncaught();
    std::abort();
}

}  // namespace

void log_exception(const std::string& context) noexcept
{
    try {
        append_record(context, error_report());
    } catch (...) {
        // Out of memory while building the report: nothing can be recorded.
    }
}

void report_uncaught() noexcept
{
    try {
        std::string report = error_report();
        append_record("uncaught", report);
        std::fputs(report.c_str(), stderr);
        std::fflush(stderr);
    } catch (...) {
        // Nothing is left to report with.
    }
}

void install_crash_log()
{
    std::set_terminate(on_terminate);
}

}  // namespace raze::gui
