#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform_utils/process.h"
#include "test_support.h"

namespace raze::gui {
namespace {

namespace fs = std::filesystem;
using raze::test::TempDir;

const std::string HEADER_TIME = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})";
const std::string FRAMES = R"((  [^\n]+\n)+)";

// Runs crash_child with the log placed by XDG_STATE_HOME and HOME; the result's
// output is the child's standard error. Qt gets a runtime folder of its own
// (private, as it demands) so that it has nothing to warn about there.
platform_utils::ProcessResult run_child(const std::string& mode, const fs::path& state_home,
                                        const fs::path& home)
{
    TempDir runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    return platform_utils::run_captured(
        "sh", {"-c",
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

bool matches(const std::string& text, const std::string& pattern)
{
    return std::regex_match(text, std::regex(pattern));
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
    const std::string two_records =
        "\n=== " + HEADER_TIME + " worker start ===\n" + FRAMES + "std::runtime_error: First failure\\.\n" +
        "\n=== " + HEADER_TIME + " progress bar setup ===\n" + FRAMES + "int\n";
    const std::string text = read_text(log_);
    EXPECT_TRUE(matches(text, two_records + two_records)) << text;

    // The call chain runs outermost first.
    const auto outer = text.find("  main");
    const auto inner = text.find("raze::gui::_log_exception");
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
        {"throw", true, "raze::IoError: The disk is full\\.", "fail_deep_inside"},
        {"terminate", true, "terminate called without an active exception", "  main"},
        // The event loop goes on and the program ends normally.
        {"qt", false, "std::runtime_error: The handler failed\\.", "raze::gui::Application::notify"},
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
        EXPECT_TRUE(matches(report, FRAMES + c.last_line + "\n")) << report;
        EXPECT_NE(report.find(c.frame), std::string::npos) << report;
        // The record holds the same report under its header.
        const std::string text = read_text(state / "ruvevovivir" / "logs" / "ruvevovivir.log");
        ASSERT_TRUE(text.size() > report.size() && text.ends_with(report)) << text;
        EXPECT_TRUE(matches(text.substr(0, text.size() - report.size()),
                            "\n=== " + HEADER_TIME + " uncaught ===\n"))
            << text;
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
