/*
 * Runs the built program as a child process with its two self-test environment variables set, and
 * checks its exit status, its printed text and the AAF file it leaves. The suite set-up makes two
 * clips once with ffmpeg, and each test then calls run(), which sets the variables, starts the
 * program through a shell and packs the result into an Outcome. The clips are shared and only
 * read, while every test writes into a folder of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform_utils/process.h"
#include "test_support.h"

namespace raze::entry {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Clips made once for the whole suite: four shots of flat colour and test
// patterns (three hard cuts), and one shot alone.
class SelfTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Lives across tests, since gtest builds a new fixture object for each one;
        // TearDownTestSuite deletes it.
        clips_ = new test::TempDir;
        test::make_shots_clip(*clips_ / "three cuts.mp4",
                              {"testsrc2", "color=c=teal", "smptebars", "color=c=orange"}, 24);
        // One unbroken test pattern, 2 seconds at 25 fps, so there is no cut to find.
        test::run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x90:r=25:d=2", "-c:v", "libx264",
                          "-pix_fmt", "yuv420p", (*clips_ / "one shot.mp4").string()});
    }
    static void TearDownTestSuite() { delete clips_; }

    // Runs the program as a user would, with the self-test variables; an
    // absent output variable is left unset.
    Outcome run(const std::string& video, const std::optional<std::string>& output)
    {
        // The child inherits this process's environment, so the variables are set before the start
        // and removed after it; left in place, they would reach the next run.
        setenv("RUVEVOVIVIR_SELFTEST", video.c_str(), 1);
        if (output) {
            setenv("RUVEVOVIVIR_SELFTEST_OUT", output->c_str(), 1);
        } else {
            unsetenv("RUVEVOVIVIR_SELFTEST_OUT");
        }
        const fs::path err = work_ / "stderr.txt";
        // The shell sends standard error to the file in $1 and then becomes the program in $0, so
        // the status or signal seen here is the program's own. Both paths go in as arguments,
        // which keeps blanks in them intact.
        auto result = platform_utils::run_captured(
            "/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", RAZE_EXECUTABLE, err.string()});
        unsetenv("RUVEVOVIVIR_SELFTEST");
        unsetenv("RUVEVOVIVIR_SELFTEST_OUT");
        std::ifstream in(err);
        std::stringstream err_text;
        err_text << in.rdbuf();
        // A process ended by a signal gives -1, which no normal exit yields, so a crash fails
        // every status check.
        return {result.signalled ? -1 : result.exit_code, result.standard_output, err_text.str()};
    }

    static std::string clip(const std::string& name) { return (*clips_ / name).string(); }

    static test::TempDir* clips_;
    test::TempDir work_;
};
test::TempDir* SelfTest::clips_ = nullptr;

TEST_F(SelfTest, SpotsTheCutsAndWritesFourTracks)
{
    const fs::path out = work_ / "spots.aaf";
    Outcome outcome = run(clip("three cuts.mp4"), out.string());
    // Four shots joined make three cuts. The four tracks are A and B for each of the overlaps 2
    // and 4, looked up by name below.
    EXPECT_EQ(outcome.out, "SELFTEST OK edits=3 tracks=4\n");
    EXPECT_EQ(outcome.status, 0);

    // Read back by the test-side reader, which shares no code with the writer.
    const auto dump = test::run_python(
        {std::string(RAZE_SOURCE_DIR) + "/tests/aaf/aaf_reader.py", out.string(), "--check-zero"});
    ASSERT_TRUE(dump.succeeded()) << dump.standard_output;
    for (const char* slot :
         {"SlotName=\"Spots - 2 Frame Overlap A\"", "SlotName=\"Spots - 2 Frame Overlap B\"",
          "SlotName=\"Spots - 4 Frame Overlap A\"", "SlotName=\"Spots - 4 Frame Overlap B\"",
          "AllZero=True"}) {
        EXPECT_NE(dump.standard_output.find(slot), std::string::npos) << slot;
    }
}

TEST_F(SelfTest, VideoWithoutCutsIsStillOk)
{
    Outcome outcome = run(clip("one shot.mp4"), (work_ / "one.aaf").string());
    EXPECT_EQ(outcome.out, "SELFTEST OK edits=0 tracks=4\n");
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(SelfTest, ReplacesAnExistingOutputFile)
{
    const fs::path out = work_ / "existing.aaf";
    std::ofstream(out) << "old";
    Outcome outcome = run(clip("one shot.mp4"), out.string());
    EXPECT_EQ(outcome.status, 0);
    // "old" is 3 bytes long, so a file left untouched fails here.
    EXPECT_GT(fs::file_size(out), 3u);
}

TEST_F(SelfTest, FailuresPrintTheStageMessage)
{
    const std::string missing = (work_ / "no such video.mov").string();
    Outcome unreadable = run(missing, (work_ / "x.aaf").string());
    EXPECT_EQ(unreadable.out, "SELFTEST FAIL Could not open video file: " + missing + "\n");
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_FALSE(fs::exists(work_ / "x.aaf"));

    Outcome no_folder = run(clip("one shot.mp4"), (work_ / "missing" / "x.aaf").string());
    // rfind with position 0 tests for a prefix. The size check below it then demands some text
    // between the prefix and the line end.
    EXPECT_EQ(no_folder.out.rfind("SELFTEST FAIL ", 0), 0u) << no_folder.out;
    EXPECT_GT(no_folder.out.size(), std::string("SELFTEST FAIL \n").size());
    EXPECT_EQ(no_folder.status, 1);

    // Set but empty is not the same as unset: this failure is printed on standard output, which
    // stays empty in the next test.
    Outcome empty_output = run(clip("one shot.mp4"), std::string());
    EXPECT_EQ(empty_output.out.rfind("SELFTEST FAIL ", 0), 0u) << empty_output.out;
    EXPECT_EQ(empty_output.status, 1);
}

TEST_F(SelfTest, UnsetOutputVariableIsReportedOnStandardError)
{
    Outcome outcome = run(clip("one shot.mp4"), std::nullopt);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("RUVEVOVIVIR_SELFTEST_OUT"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.status, 1);
}

}  // namespace
}  // namespace raze::entry
