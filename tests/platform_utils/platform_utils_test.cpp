/*
 * Checks where the log folder lies on each platform and which command shows a file in the file
 * manager. Functions that take a Platform let one build test the rules of all three; log_dir and
 * reveal_in_file_manager, which take none, are expected here to behave as Platform::other. The
 * Reveal tests replace PATH with a folder of scripts that record their arguments, then poll for
 * the record, since the script may still be running when the call returns.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "platform_utils/platform_rules.h"
#include "platform_utils/platform_utils.h"
#include "test_support.h"

namespace raze::platform_utils {
namespace {

namespace fs = std::filesystem;
using raze::test::TempDir;

using raze::test::ScopedEnv;
using raze::test::ScopedWorkingDir;

std::string read_text(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

TEST(LogDir, FollowsEachPlatformsRules)
{
    TempDir tmp;
    const fs::path home = tmp / "home";
    struct Case {
        Platform platform;
        std::string local_app_data, xdg_state_home;
        fs::path expected;
    };
    // An empty string stands for a variable that is not set: Windows then falls back to the home
    // folder, and the last platform to .local/state below it.
    const Case cases[] = {
        {Platform::windows, (tmp / "AppData").string(), "",
         tmp / "AppData" / "Raze Dudodov" / "Logs"},
        {Platform::windows, "", "", home / "Raze Dudodov" / "Logs"},
        {Platform::macos, "", "", home / "Library" / "Logs" / "Raze Dudodov"},
        {Platform::other, "", "", home / ".local" / "state" / "ruvevovivir" / "logs"},
        {Platform::other, "", (tmp / "state").string(), tmp / "state" / "ruvevovivir" / "logs"},
        // The other platform's variable changes nothing.
        {Platform::macos, (tmp / "AppData").string(), (tmp / "state").string(),
         home / "Library" / "Logs" / "Raze Dudodov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // The home folder is not made beforehand, so log_dir_for has to create every missing
        // parent as well.
        const Environment env{c.local_app_data, c.xdg_state_home, home};
        EXPECT_EQ(log_dir_for(c.platform, env), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        // Asking again for a folder that exists is fine.
        EXPECT_EQ(log_dir_for(c.platform, env), c.expected);
    }
}

TEST(LogDir, RelativeStateHomeStaysRelativeToTheWorkingFolder)
{
    TempDir tmp;
    ScopedWorkingDir cwd(tmp.path());
    const Environment env{"", "state/../local", tmp / "home"};
    // Paths compare element by element, so this holds only if the \"state/..\" part is returned as
    // given; the next check shows that the folder itself was made below the working folder.
    EXPECT_EQ(log_dir_for(Platform::other, env), fs::path("state/../local/ruvevovivir/logs"));
    EXPECT_TRUE(fs::is_directory(tmp / "local" / "ruvevovivir" / "logs"));
}

TEST(LogDir, FallsBackToHomeWhenAFileIsInTheWay)
{
    TempDir tmp;
    write_text(tmp / "state", "not a folder");
    fs::create_directory(tmp / "home");
    write_text(tmp / "home" / "Library", "not a folder");
    const Environment env{"", (tmp / "state").string(), tmp / "home"};
    // No folder can be made below a regular file, so the result is the home folder itself, with no
    // log subfolder added. The same goes for Library on macOS.
    EXPECT_EQ(log_dir_for(Platform::other, env), tmp / "home");
    EXPECT_EQ(log_dir_for(Platform::macos, env), tmp / "home");
    EXPECT_TRUE(fs::is_regular_file(tmp / "state"));
}

TEST(LogDir, ReadsTheProcessEnvironment)
{
    TempDir tmp;
    ScopedEnv home("HOME", tmp.path().string());
    {
        ScopedEnv state("XDG_STATE_HOME", std::nullopt);
        EXPECT_EQ(log_dir(), (tmp / ".local" / "state" / "ruvevovivir" / "logs").string());
    }
    {
        // A variable that is set but empty must give the same folder as one that is not set; taken
        // literally, it would give a path relative to the working folder.
        ScopedEnv state("XDG_STATE_HOME", "");
        EXPECT_EQ(log_dir(), (tmp / ".local" / "state" / "ruvevovivir" / "logs").string());
    }
    {
        ScopedEnv state("XDG_STATE_HOME", (tmp / "state").string());
        EXPECT_EQ(log_dir(), (tmp / "state" / "ruvevovivir" / "logs").string());
    }
}

// Stand-in file managers on PATH: each call writes its program name and
// arguments, one a line, to a file of its own in `calls`.
class Reveal : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, not as listed here: bin_ must come
    // before path_, and tmp_ before calls_, which is built from it.
    Reveal() : path_("PATH", bin_.path().string())
    {
        fs::create_directory(calls_);
        for (const char* program : {"explorer", "open", "xdg-open"}) {
            // PATH holds nothing but these scripts, so each sets its own PATH to find basename and
            // mv. The shell's process number, $$, names the record, which keeps two calls from
            // writing to the same file.
            const fs::path script = bin_ / program;
            // Written beside `calls` and moved in whole, so that a reader
            // waiting for the first call never sees half of one.
            write_text(script, "#!/bin/sh\n"
                               "PATH=/usr/bin:/bin\n"
                               "part=\"" +
                                   tmp_.path().string() +
                                   "/$$.part\"\n"
                                   "printf '%s\\n' \"$(basename \"$0\")\" \"$@\" > \"$part\"\n"
                                   "mv \"$part\" \"" +
                                   calls_.string() + "/$$\"\n");
            // A file made by a stream has no execute permission, and without it the script could
            // not be started.
            fs::permissions(script, fs::perms::owner_all);
        }
        fs::create_directory(tmp_ / "folder");
        write_text(tmp_ / "folder" / "clip.aaf", "");
    }

    // The lines of the first recorded call, waiting for it to arrive.
    std::vector<std::string> first_call() const
    {
        // Waits at most 1000 times 10 ms, some ten seconds; if nothing arrives, the result is
        // empty and the caller's comparison fails.
        for (int tries = 0; tries < 1000 && fs::is_empty(calls_); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::vector<std::string> lines;
        if (fs::is_empty(calls_)) return lines;
        // Directory order is unspecified, so this is the first call only while `calls` holds a
        // single record. A test that makes several calls must clear the folder between them.
        std::istringstream text(read_text(fs::directory_iterator(calls_)->path()));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }

    std::size_t call_count() const
    {
        // Counts finished calls only: a record still being written lies in tmp_, outside this
        // folder.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(calls_), {}));
    }

    TempDir bin_;
    TempDir tmp_;
    // A default initialiser that reads tmp_, so it must stay declared below it.
    fs::path calls_ = tmp_ / "calls";

private:
    ScopedEnv path_;
};

TEST_F(Reveal, StartsEachPlatformsFileManager)
{
    const std::string file = (tmp_ / "folder" / "clip.aaf").string();
    const std::string folder = (tmp_ / "folder").string();
    struct Case {
        Platform platform;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Platform::windows, {"explorer", "/select,", file}},
        {Platform::macos, {"open", "-R", file}},
        {Platform::other, {"xdg-open", folder}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.front());
        // Removes the previous platform's record, which first_call could otherwise return in place
        // of the new one.
        fs::remove_all(calls_);
        fs::create_directory(calls_);
        EXPECT_TRUE(reveal_in_file_manager_on(c.platform, file));
        EXPECT_EQ(first_call(), c.expected);
    }
}

TEST_F(Reveal, ResolvesARelativePathAgainstTheWorkingFolder)
{
    ScopedWorkingDir cwd(tmp_ / "folder");
    // From inside `folder` this names clip.aaf in that same folder; the program must be given the
    // absolute path with \"..\", \".\" and the doubled slash resolved.
    EXPECT_TRUE(reveal_in_file_manager_on(Platform::macos, "../folder//./clip.aaf"));
    EXPECT_EQ(first_call(),
              (std::vector<std::string>{"open", "-R", (tmp_ / "folder" / "clip.aaf").string()}));
}

TEST_F(Reveal, OpensTheFolderThatHoldsAFolder)
{
    // With its trailing slash the path has an empty last element, and parent_path would give
    // `folder` itself. The expected argument is the folder above it.
    EXPECT_TRUE(reveal_in_file_manager((tmp_ / "folder").string() + "/"));
    EXPECT_EQ(first_call(), (std::vector<std::string>{"xdg-open", tmp_.path().string()}));
}

TEST_F(Reveal, StartsNothingForAPathThatDoesNotExist)
{
    EXPECT_FALSE(reveal_in_file_manager_on(Platform::other, (tmp_ / "missing.aaf").string()));
    // A call that does start shows that the first one left no trace.
    EXPECT_TRUE(reveal_in_file_manager_on(Platform::other, (tmp_ / "folder").string()));
    EXPECT_EQ(first_call(), (std::vector<std::string>{"xdg-open", tmp_.path().string()}));
    // Checked after first_call has seen a record, so the count cannot be zero merely because the
    // script was slow.
    EXPECT_EQ(call_count(), 1u);
}

TEST_F(Reveal, IsFalseWithoutAFileManager)
{
    TempDir empty;
    // Hides the fixture's scripts for the rest of the test. The clip does exist, so false can only
    // come from the program that is not found.
    ScopedEnv path("PATH", empty.path().string());
    EXPECT_FALSE(reveal_in_file_manager((tmp_ / "folder" / "clip.aaf").string()));
}

}  // namespace
}  // namespace raze::platform_utils
