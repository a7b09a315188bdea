#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform_utils/process.h"
#include "test_support.h"

namespace raze::gui {
namespace {

namespace fs = std::filesystem;
using raze::test::TempDir;

// Runs crash_child with the log placed by XDG_STATE_HOME and HOME; the result's
// output is the child's standard error. Qt gets a runtime folder of its own
// (private, as it demands) so that it has nothing to warn about there.
platform_utils::ProcessResult run_child(const std::string& mode, const fs::path& state_home,
                                        const fs::path& home)
{
    TempDir runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    return platform_utils::run_captured(
        "sh",
        {"-c",
         "XDG_STATE_HOME=\"$1\" HOME=\"$2\" XDG_RUNTIME_DIR=\"$3\" QT_QPA_PLATFORM=offscreen "
         "exec \"$4\" \"$5\" 2>&1 >/dev/null",
         "sh", state_home.string(), home.string(), runtime.path().string(), CRASH_CHILD, mode});
}

std::string read_text(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Record {
    std::string time;  // "YYYY-MM-DD hh:mm:ss"
    std::string context;
    std::string report;  // every line under the header
};

// Splits a crash log into its records, failing the test where a record does
// not begin with an empty line and the line "=== <time> <context> ===".
std::vector<Record> records_of(const std::string& text)
{
    std::vector<Record> records;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto header_end = text.find(" ===\n", at);
        if (text.compare(at, 5, "\n=== ") != 0 || header_end == std::string::npos) {
            ADD_FAILURE() << "No record begins at " << at << " of\n" << text;
            break;
        }
        const std::string header = text.substr(at + 5, header_end - at - 5);
        const auto report_begin = header_end + 5;
        const auto blank = text.find("\n\n", report_begin);
        const auto report_end = blank == std::string::npos ? text.size() : blank + 1;
        records.push_back({header.substr(0, 19), header.size() > 20 ? header.substr(20) : "",
                           text.substr(report_begin, report_end - report_begin)});
        at = report_end;
    }
    return records;
}

bool is_timestamp(const std::string& time)
{
    const std::string shape = "0000-00-00 00:00:00";
    if (time.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(time[i])) != 0;
        if (shape[i] == '0' ? !digit : time[i] != shape[i]) return false;
    }
    return true;
}

// The last line of a report whose call chain has at least one line, each
// indented by two blanks; empty text for anything else.
std::string error_line_of(const std::string& report)
{
    std::vector<std::string> lines;
    std::istringstream text(report);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    if (lines.size() < 2 || !report.ends_with('\n')) return "";
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].size() <= 2 || !lines[i].starts_with("  ")) return "";
    }
    return lines.back();
}

class CrashLog : public ::testing::Test {
protected:
    TempDir tmp_;
    fs::path state_ = tmp_ / "state";
    fs::path home_ = tmp_ / "home";
    fs::path log_ = state_ / "ruvevovivir" / "logs" / "ruvevovivir.log";
};

TEST_F(CrashLog, RecordsAreSeparatedByOneEmptyLineAndOnlyAppended)
{
    ASSERT_TRUE(run_child("records", state_, home_).succeeded());
    ASSERT_TRUE(run_child("records", state_, home_).succeeded());
    const std::string text = read_text(log_);
    const auto records = records_of(text);
    std::vector<std::string> contexts, errors;
    for (const auto& record : records) {
        EXPECT_TRUE(is_timestamp(record.time)) << record.time;
        contexts.push_back(record.context);
        errors.push_back(error_line_of(record.report));
    }
    EXPECT_EQ(contexts, (std::vector<std::string>{"worker start", "progress bar setup",
                                                  "worker start", "progress bar setup"}));
    EXPECT_EQ(errors, (std::vector<std::string>{"std::runtime_error: First failure.", "int",
                                                "std::runtime_error: First failure.", "int"}))
        << text;

    // The call chain runs outermost first.
    const auto outer = text.find("  main");
    const auto inner = text.find("raze::gui::log_exception");
    ASSERT_NE(outer, std::string::npos) << text;
    EXPECT_LT(outer, inner);
}

TEST_F(CrashLog, UncaughtErrorsAreRecordedAndPrinted)
{
    struct Case {
        std::string mode;
        bool aborts;
        std::string last_line;
        std::string frame;  // a call that the chain must show
    };
    const Case cases[] = {
        // The process is not unwound before the handler, so the chain reaches the throw.
        {"throw", true, "raze::IoError: The disk is full.", "fail_deep_inside"},
        {"terminate", true, "terminate called without an active exception", "  main"},
        // The event loop goes on and the program ends normally.
        {"qt", false, "std::runtime_error: The handler failed.", "raze::gui::Application::notify"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir state;
        const auto result = run_child(c.mode, state.path(), home_);
        if (c.aborts) {
            EXPECT_TRUE(result.signalled);
        } else {
            EXPECT_TRUE(result.succeeded());
        }
        const std::string& report = result.standard_output;
        EXPECT_EQ(error_line_of(report), c.last_line) << report;
        EXPECT_NE(report.find(c.frame), std::string::npos) << report;
        // The record holds the same report under its header.
        const auto records =
            records_of(read_text(state / "ruvevovivir" / "logs" / "ruvevovivir.log"));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].context, "uncaught");
        EXPECT_EQ(records[0].report, report);
    }
}

TEST_F(CrashLog, GoesToTheHomeFolderWhenTheLogFolderIsBlocked)
{
    fs::create_directory(home_);
    std::ofstream(state_) << "not a folder";
    ASSERT_TRUE(run_child("records", state_, home_).succeeded());
    EXPECT_NE(read_text(home_ / "ruvevovivir.log").find("worker start"), std::string::npos);
}

TEST_F(CrashLog, AnUnwritableLogStillLeavesTheReportOnStandardError)
{
    fs::create_directories(log_);  // a folder where the file should be
    EXPECT_TRUE(run_child("records", state_, home_).succeeded());
    const auto result = run_child("throw", state_, home_);
    EXPECT_TRUE(result.signalled);
    EXPECT_NE(result.standard_output.find("raze::IoError: The disk is full."), std::string::npos);
    EXPECT_TRUE(fs::is_empty(log_));
}

}  // namespace
}  // namespace raze::gui
