/*
 * Checks that OutputSet puts a group of files in place together or not at all. Each write hands a
 * callback a temporary path to fill, and commit then moves the results to the names asked for. One
 * test makes the second member fail and expects the folder unchanged; the other follows two
 * members through commit and reads its report.
 */
#include "platform_utils/temp_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "errors/errors.h"
#include "test_support.h"

namespace raze::platform_utils {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

void write_text(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A member that fails, while being written or before, leaves the folder as it
// was: no new file, no temporary one, the earlier file untouched, and a
// message that names the path asked for.
TEST(OutputSet, AFailingMemberLeavesTheFolderAsItWas)
{
    test::TempDir dir;
    const std::string earlier = (dir / "reel.aaf").string();
    write_text(earlier, "earlier");
    fs::create_directory(dir / "in the way.mid");
    const std::string failing = (dir / "reel.edl").string();
    struct Case {
        std::string what;
        std::string path;
        std::function<void(const fs::path&)> write;
    };
    const std::vector<Case> cases{
        {"a write that fails", failing,
         [](const fs::path& temporary) {
             // Names the temporary file, as a real writer would, so the checks below show that the
             // caller's message carries the path asked for instead.
             throw IoError("Could not write the file " + temporary.string() + ": disk full.");
         }},
        {"a folder of the member's name", (dir / "in the way.mid").string(),
         [](const fs::path&) { ADD_FAILURE() << "written in place of a folder"; }},
        {"a folder that does not exist", (dir / "missing" / "reel.edl").string(),
         [](const fs::path&) { ADD_FAILURE() << "written without a folder"; }},
    };
    for (const Case& c : cases) {
        try {
            // Declared inside the try block, so it is destroyed before the handler runs, and the
            // checks after it see the folder once the set has cleaned up.
            OutputSet outputs;
            // This member succeeds first, so a failure in the next one has to discard finished
            // work too.
            outputs.write(earlier, [](const fs::path& temporary) { write_text(temporary, "new"); });
            outputs.write(c.path, c.write);
            outputs.commit();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const IoError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.path), std::string::npos) << c.what << ": " << message;
            EXPECT_EQ(message.find(".partial"), std::string::npos) << c.what << ": " << message;
        }
        EXPECT_EQ(text_of(earlier), "earlier") << c.what;
        // The full list catches more than leftover temporary files: a `missing` folder created on
        // the way would show up here too.
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in the way.mid", "reel.aaf"}))
            << c.what;
    }
}

TEST(OutputSet, CommitPutsAllInPlaceAndTellsWhatWasReplaced)
{
    test::TempDir dir;
    const std::string aaf = (dir / "reel.aaf").string();
    const std::string edl = (dir / "reel.edl").string();
    write_text(aaf, "earlier");
    OutputSet outputs;
    outputs.write(aaf, [](const fs::path& temporary) { write_text(temporary, "new aaf"); });
    outputs.write(edl, [](const fs::path& temporary) { write_text(temporary, "new edl"); });
    EXPECT_EQ(text_of(aaf), "earlier") << "nothing is in place before the commit";
    EXPECT_FALSE(fs::exists(edl));

    const auto written = outputs.commit();
    // Stops the test here if the count is wrong, since the lines below index both entries.
    ASSERT_EQ(written.size(), 2U);
    // The report follows the order of the write calls, and `replaced` is true only for the file
    // that existed before.
    EXPECT_EQ(written[0].path, aaf);
    EXPECT_TRUE(written[0].replaced);
    EXPECT_EQ(written[1].path, edl);
    EXPECT_FALSE(written[1].replaced);
    EXPECT_EQ(text_of(aaf), "new aaf");
    EXPECT_EQ(text_of(edl), "new edl");
    // No temporary file may remain beside the two results.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"reel.aaf", "reel.edl"}));
}

}  // namespace
}  // namespace raze::platform_utils
