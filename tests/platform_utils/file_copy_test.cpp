/*
 * Checks copy_file_part and read_file_part against bytes worked out in memory. Each case writes a
 * source and a target from pattern, copies a range with both copy methods, and compares the whole
 * target, so a stray write outside the range shows as well. The second test asks for ranges and
 * paths that cannot be served and expects IoError.
 */
#include "platform_utils/file_copy.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "errors/errors.h"
#include "test_support.h"

namespace raze::platform_utils {
namespace {

namespace fs = std::filesystem;

// 131 * 4096 is a multiple of 256, so without the (i >> 12) term the byte at 4096 would equal the
// byte at 0; with it, it is one higher. Seeds 1 and 2 differ by 7 at every index, which tells
// source bytes from target bytes.
std::string pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 12)) & 0xFF);
    }
    return bytes;
}

void write_file(const fs::path& path, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file closed before a copy opens it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both paths, over ranges that cross the 1 MiB pieces of each, into the
// middle of a target, past its end and into an empty one: the bytes outside
// the range stay, the range holds the source's bytes.
TEST(CopyFilePart, KernelAndPortablePathsWriteTheSameBytes)
{
    test::TempDir dir;
    const std::string source = pattern((3 << 20) + 77, 1);
    write_file(dir / "source", source);
    struct Case {
        std::uint64_t source_offset, target_offset, size;
        std::size_t target_size;
    };
    for (const Case c :
         {Case{44, 4096, (2 << 20) + 5, 3 << 20}, Case{0, 0, source.size(), 0},
          Case{1, 10, 100, 50}, Case{source.size() - 9, 3, 9, 20}, Case{5, 7, 0, 20}}) {
        std::string expected = pattern(c.target_size, 2);
        // The target grows only when the range ends past it: 100 bytes at offset 10 make a 50-byte
        // target 110 long, while the empty range at 7 leaves 20 bytes at 20.
        expected.resize(std::max<std::size_t>(expected.size(), c.target_offset + c.size), '\0');
        expected.replace(c.target_offset, c.size, source, c.source_offset, c.size);
        for (const CopyMethod method : {CopyMethod::fastest, CopyMethod::portable}) {
            // Written anew for each method, or the second would start from the first one's result
            // and pass without copying anything.
            write_file(dir / "target", pattern(c.target_size, 2));
            copy_file_part(dir / "source", c.source_offset, dir / "target", c.target_offset, c.size,
                           method);
            EXPECT_TRUE(read_file(dir / "target") == expected)
                << "method " << static_cast<int>(method) << ", " << c.size << " bytes from "
                << c.source_offset << " to " << c.target_offset;
        }
        EXPECT_EQ(read_file_part(dir / "source", c.source_offset, c.size),
                  source.substr(c.source_offset, c.size));
    }
}

TEST(CopyFilePart, ShortOrMissingFilesAreIoErrors)
{
    test::TempDir dir;
    write_file(dir / "source", pattern(5000, 3));
    write_file(dir / "target", "");
    for (const CopyMethod method : {CopyMethod::fastest, CopyMethod::portable}) {
        // 100 + 4901 is 5001, one byte more than the source holds.
        EXPECT_THROW(copy_file_part(dir / "source", 100, dir / "target", 0, 4901, method), IoError);
        EXPECT_THROW(copy_file_part(dir / "source", 6000, dir / "target", 0, 1, method), IoError);
        EXPECT_THROW(copy_file_part(dir / "missing", 0, dir / "target", 0, 1, method), IoError);
        EXPECT_THROW(copy_file_part(dir / "source", 0, dir / "no" / "target", 0, 1, method),
                     IoError);
    }
    EXPECT_THROW(read_file_part(dir / "source", 4990, 11), IoError);
    try {
        copy_file_part(dir / "source", 0, dir / "target", 0, 6000);
        FAIL() << "no error";
    } catch (const IoError& error) {
        // The message must name the file that was too short.
        EXPECT_NE(std::string(error.what()).find("source"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace raze::platform_utils
