#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "errors/errors.h"
#include "platform_utils/process.h"
#include "test_support.h"

namespace raze::platform_utils {
namespace {

namespace fs = std::filesystem;

TEST(RunCaptured, PassesArgumentsVerbatimWithoutAShell)
{
    auto result =
        run_captured("printf", {"%s|", "a b", "$HOME", "'q\"", ";ls", "\u00fc\u6620", ""});
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.standard_output, "a b|$HOME|'q\"|;ls|\u00fc\u6620||");
}

TEST(RunCaptured, CapturesLargeOutputAndDiscardsStandardError)
{
    // Three MiB is far beyond any pipe buffer: reading only after the wait
    // would deadlock here.
    constexpr std::size_t size = 3 * 1024 * 1024;
    auto result = run_captured("sh", {"-c", "echo noise >&2; head -c " + std::to_string(size) +
                                                " /dev/zero; echo noise >&2"});
    EXPECT_TRUE(result.succeeded());
    ASSERT_EQ(result.standard_output.size(), size);
    EXPECT_EQ(result.standard_output.find_first_not_of('\0'), std::string::npos);
}

TEST(RunCaptured, ReportsExitStatusAndSignal)
{
    auto failed = run_captured("sh", {"-c", "echo partial; exit 7"});
    EXPECT_FALSE(failed.signalled);
    EXPECT_EQ(failed.exit_code, 7);
    EXPECT_FALSE(failed.succeeded());
    EXPECT_EQ(failed.standard_output, "partial\n");

    auto killed = run_captured("sh", {"-c", "kill -KILL $$"});
    EXPECT_TRUE(killed.signalled);
    EXPECT_FALSE(killed.succeeded());
}

TEST(RunCaptured, ThrowsWhenTheProgramCannotStart)
{
    test::TempDir dir;
    auto not_executable = dir / "not_executable";
    std::ofstream(not_executable) << "#!/bin/sh\necho hi\n";
    fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);

    EXPECT_THROW(run_captured("raze-no-such-program", {}), IoError);
    EXPECT_THROW(run_captured(not_executable.string(), {}), IoError);
    // A NUL would cut the argument short and name another file.
    EXPECT_THROW(run_captured("printf", {std::string("a\0b", 3)}), IoError);
}

// Waits up to ten seconds for `path` to appear.
bool appears(const fs::path& path)
{
    for (int i = 0; i < 200 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fs::exists(path);
}

TEST(SpawnDetached, StartsWithoutWaiting)
{
    test::TempDir dir;
    auto go = (dir / "go").string();
    auto done = (dir / "done").string();
    // The child waits for a file that the test makes only after
    // spawn_detached has returned, so a call that waited would never see it.
    std::string script =
        "i=0; while [ ! -e \"$1\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; "
        "[ -e \"$1\" ] && : > \"$2\"";
    ASSERT_TRUE(spawn_detached("sh", {"-c", script, "sh", go, done}));
    std::ofstream(go).put('\n');
    EXPECT_TRUE(appears(done));
}

TEST(SpawnDetached, ReturnsFalseWhenTheProgramCannotStart)
{
    EXPECT_FALSE(spawn_detached("raze-no-such-program", {}));
    EXPECT_FALSE(spawn_detached("true", {std::string("a\0b", 3)}));
}

}  // namespace
}  // namespace raze::platform_utils
