// The test-side AAF reader (tests/aaf/aaf_reader.py) must read the reference
// file that the AMWA AAF SDK wrote, and refuse files whose references break.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "test_support.h"

namespace {

const std::filesystem::path SOURCE_DIR = RAZE_SOURCE_DIR;
const std::string READER = (SOURCE_DIR / "tests/aaf/aaf_reader.py").string();
const std::filesystem::path REFERENCE =
    raze::test::shared_dir() / "aaf-reference/reference_worked_example.aaf";

std::string read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AafReader, ReadsTheReferenceFile)
{
    const auto result =
        raze::test::run_python({READER, REFERENCE.string(), "--no-ids", "--check-zero"});
    ASSERT_TRUE(result.succeeded());
    // The golden dump was checked by hand against the AAF SDK's own dump of
    // the file (reference_worked_example.dump.txt).
    EXPECT_EQ(result.standard_output,
              raze::test::golden(SOURCE_DIR / "tests/aaf/golden/reference_worked_example.txt",
                                 result.standard_output))
        << "RAZE_UPDATE_GOLDEN=1 rewrites the golden file";
}

// Copies of the reference with one byte changed inside a stream that the
// reader cross-checks. Each stream lies in the mini stream, and its first 64
// bytes are contiguous in the file.
TEST(AafReader, RefusesBrokenReferences)
{
    struct Case {
        const char* what;
        std::string stream_start;  // bytes that open the stream (the first match is taken)
        std::size_t offset;        // byte to change, from the stream's start
    };
    const Case cases[] = {
        // The Mobs set index: a key that no longer matches its mob's MobID.
        {"set key", std::string("\x03\0\0\0\x03\0\0\0\xff\xff\xff\xff\x01\x44\x20", 15),
         15 + 8 + 20},
        // A SourceClip's properties: its SourceID (from byte 46) names no mob.
        {"SourceID", std::string("\x4c\x20\x05\0\x01\x12\x82\0\x08\0\x02\x11\x82\0\x04\0", 16), 50},
        // The "referenced properties" stream: a path count that does not match.
        {"referenced properties", std::string("\x4c\x05\0\x12\0\0\0", 7), 1},
    };
    const std::string original = read_bytes(REFERENCE);
    raze::test::TempDir dir;
    for (const Case& c : cases) {
        const auto at = original.find(c.stream_start);
        ASSERT_NE(at, std::string::npos) << c.what;
        std::string broken = original;
        broken[at + c.offset] = static_cast<char>(broken[at + c.offset] ^ 0x5A);
        const auto path = dir / "broken.aaf";
        std::ofstream(path, std::ios::binary) << broken;
        const auto result = raze::test::run_python({READER, path.string()});
        EXPECT_FALSE(result.succeeded()) << c.what;
        EXPECT_EQ(result.standard_output, "") << c.what;
    }
}

}  // namespace
