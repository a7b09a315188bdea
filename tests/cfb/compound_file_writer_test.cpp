/*
 * Writes whole compound files with CompoundFileWriter and has a Python script check them and read
 * them back, so the writer is not judged by its own code. The writer hands out storage IDs,
 * starting from root(), that later calls take as the parent. A stream is added whole, or in pieces
 * through the sink between begin_stream and end_stream, with one stream open at a time. The file
 * is read only after close(). The last tests cover calls out of order, bad names or IDs, and a
 * path that cannot be created.
 */
#include "cfb/compound_file_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>

#include "errors/errors.h"
#include "test_support.h"

namespace raze::cfb {
namespace {

const std::filesystem::path SOURCE_DIR = RAZE_SOURCE_DIR;
// Must stay below SOURCE_DIR: globals in one source file are initialised in the order they are
// defined.
const std::string DUMP_SCRIPT = (SOURCE_DIR / "tests/cfb/cfb_dump.py").string();

// The AAF file signature that AAF puts into the header CLSID.
const Clsid AAF_SIGNATURE{0x01, 0x02, 0x01, 0x0d, 0x00, 0x02, 0x00, 0x00,
                          0x06, 0x0e, 0x2b, 0x34, 0x03, 0x02, 0x01, 0x01};

// Makes a CLSID whose 16 bytes all differ, so swapped or shifted bytes show. The sum wraps at 256:
// seed 1 gives 0x01, 0x12, 0x23 and so on, and ends with 256, stored as 0x00.
Clsid clsid_from(std::uint8_t seed)
{
    Clsid clsid;
    for (std::size_t i = 0; i < clsid.size(); ++i) {
        clsid[i] = static_cast<std::uint8_t>(seed + 17 * i);
    }
    return clsid;
}

// Makes repeatable test bytes. i * 131 alone repeats every 256 bytes, which would make 4096-byte
// sectors alike; adding i >> 12 shifts each sector by one. With seed 1, byte 0 is 7 and byte 4096
// is 8, so neighbouring sectors written in the wrong order are noticed.
std::string pattern(std::size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 12)) & 0xFF);
    }
    return bytes;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed run
// the caller still gets the output to compare.
std::string run_dump(const std::vector<std::string>& args)
{
    auto result = test::run_python(args);
    EXPECT_TRUE(result.succeeded()) << result.standard_output;
    return result.standard_output;
}

// Every stream the fixture writes, by path, with its content.
using Streams = std::vector<std::pair<std::string, std::string>>;

// A file with the shapes that matter: streams on both sides of the mini
// stream cutoff, streams written in pieces, a storage with many siblings
// (names of mixed length and case), nested and empty storages, CLSIDs at
// every level.
Streams write_fixture(const std::filesystem::path& path)
{
    Streams streams;
    CompoundFileWriter writer(path, AAF_SIGNATURE);
    // The root entry's CLSID is separate from the one in the header, so the two get different
    // values.
    writer.set_clsid(writer.root(), clsid_from(1));

    const auto sizes = writer.add_storage(writer.root(), "Sizes", clsid_from(2));
    unsigned seed = 0;
    // The sizes lie around the 64-byte mini sector and the 4096-byte cutoff, from which a stream
    // takes regular sectors; the last one ends 5 bytes into its fourth sector.
    for (std::size_t size : {0, 1, 63, 64, 65, 4095, 4096, 4097, 3 * 4096 + 5}) {
        const std::string name = "size-" + std::to_string(size);
        streams.emplace_back("Sizes/" + name, pattern(size, ++seed));
        writer.add_stream(sizes, name, streams.back().second);
    }

    const auto siblings = writer.add_storage(writer.root(), "Siblings");
    // Gives names such as "prop0", "Mobs-1901{7}" and "Z14", added out of sibling order so that
    // the writer has to sort them.
    for (int i = 0; i < 40; ++i) {
        const std::string name = (i % 3 == 0   ? "prop"
                                  : i % 3 == 1 ? "Mobs-1901{"
                                               : "Z") +
                                 std::to_string(i * 7) + (i % 3 == 1 ? "}" : "");
        streams.emplace_back("Siblings/" + name, pattern(static_cast<std::size_t>(i), ++seed));
        writer.add_stream(siblings, name, streams.back().second);
    }
    writer.add_storage(siblings, "Empty", clsid_from(3));
    const auto nested = writer.add_storage(writer.add_storage(siblings, "outer", clsid_from(4)),
                                           "inner", clsid_from(5));
    streams.emplace_back("Siblings/outer/inner/properties", pattern(90, ++seed));
    writer.add_stream(nested, "properties", streams.back().second);

    // Streams in pieces: one short enough for the mini stream, one of exactly
    // the cutoff, one of many sectors ending mid-sector. A storage may be
    // added while a stream is open.
    const auto pieces = writer.add_storage(writer.root(), "Pieces");
    // The pieces do not divide the sizes: 100 bytes go as 33, 33, 33 and 1, and 4096 as four times
    // 1000 and then 96. The large stream ends 3 bytes into its 257th sector.
    for (auto [name, size, piece] :
         {std::tuple<const char*, std::size_t, std::size_t>{"short", 100, 33},
          {"exact", 4096, 1000},
          {"large", (1 << 20) + 3, 7777}}) {
        const std::string bytes = pattern(size, ++seed);
        // The sink must stay usable although the next line adds a directory entry.
        auto& sink = writer.begin_stream(pieces, name);
        writer.add_storage(pieces, std::string(name) + "-storage");
        for (std::size_t at = 0; at < size; at += piece) {
            sink.write(bytes.data() + at, std::min(piece, size - at));
        }
        writer.end_stream();
        streams.emplace_back(std::string("Pieces/") + name, bytes);
    }
    writer.close();
    return streams;
}

TEST(CompoundFileWriter, FixtureIsValidAndMatchesItsGoldenDump)
{
    test::TempDir dir;
    const auto path = dir / "fixture.cfb";
    write_fixture(path);
    EXPECT_EQ(run_dump({DUMP_SCRIPT, path.string(), "--check"}), "OK\n");
    const std::string dump = run_dump({DUMP_SCRIPT, path.string()});
    // The fixture has to come out the same on each run; a change to its names or sizes calls for a
    // new golden file.
    EXPECT_EQ(dump, test::golden(SOURCE_DIR / "tests/cfb/golden/fixture.txt", dump))
        << "RAZE_UPDATE_GOLDEN=1 rewrites the golden file";
}

TEST(CompoundFileWriter, OlefileReadsBackEveryStream)
{
    test::TempDir dir;
    const auto path = dir / "fixture.cfb";
    std::vector<std::string> args{DUMP_SCRIPT, path.string(), "--cat"};
    std::string expected;
    // The streams are named to the script in the order they were written, and it prints them one
    // after another, so the joined contents must match.
    for (const auto& [stream, bytes] : write_fixture(path)) {
        args.push_back(stream);
        expected += bytes;
    }
    const std::string actual = run_dump(args);
    // Equal sizes are required first because std::mismatch below reads `expected` for the full
    // length of `actual`.
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected)
        << "first difference at byte "
        << std::mismatch(actual.begin(), actual.end(), expected.begin()).first - actual.begin();
}

// 460 MB of stream data need more FAT sectors than the header's 109 DIFAT
// entries can list (109 × 1024 sectors of 4096 bytes), so DIFAT sectors follow.
TEST(CompoundFileWriter, LargeStreamNeedsDifatSectors)
{
    test::TempDir dir;
    const auto path = dir / "large.cfb";
    // Takes 112305 sectors of 4096 bytes; 109 FAT sectors cover 111616, so a 110th is needed and
    // with it one DIFAT sector.
    const std::uint64_t size = 460'000'000;
    {
        CompoundFileWriter writer(path, AAF_SIGNATURE);
        const std::string block(1 << 20, '\0');
        auto& sink = writer.begin_stream(writer.root(), "Data-2702");
        for (std::uint64_t left = size; left > 0;) {
            // The last block is cut short: 438 full blocks leave 723712 bytes.
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
            sink.write(block.data(), n);
            left -= n;
        }
        writer.end_stream();
        // Placed after the large stream, so that reading it back shows the file is still sound
        // past that point.
        writer.add_stream(writer.root(), "properties", "small");
        writer.close();
    }
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 76> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    // The count is a little-endian field in bytes 72 to 75; its low byte is enough for a count of
    // 1.
    EXPECT_EQ(header[72], 1) << "Number of DIFAT Sectors";

    EXPECT_EQ(run_dump({DUMP_SCRIPT, path.string(), "--check"}), "OK\n");
    const std::string dump = run_dump({DUMP_SCRIPT, path.string(), "--no-hash"});
    EXPECT_NE(dump.find("Data-2702 size=460000000\n"), std::string::npos) << dump;
    EXPECT_EQ(run_dump({DUMP_SCRIPT, path.string(), "--cat", "properties"}), "small");
}

// Parts of a file copied into streams: one bound for the mini stream, one
// that passes the cutoff after bytes written in memory, with memory bytes
// after the copy, and one copied whole.
TEST(CompoundFileWriter, StreamsCopiedFromAFileReadBack)
{
    test::TempDir dir;
    const std::string source = pattern((1 << 20) + 300, 9);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // copy_from reads them.
    std::ofstream(dir / "source.bin", std::ios::binary) << source;
    const auto head = pattern(100, 10);
    const auto tail = pattern(5000, 11);
    CompoundFileWriter writer(dir / "copies.cfb", AAF_SIGNATURE);
    auto& sink = writer.begin_stream(writer.root(), "small");
    sink.write(head);
    // Takes 1000 bytes from offset 7, as substr(7, 1000) does below; with the head this makes
    // 1100, under the cutoff.
    sink.copy_from(dir / "source.bin", 7, 1000);
    writer.end_stream();
    // The returned sink is ignored and `sink` used again, which relies on begin_stream returning
    // the same object each time.
    writer.begin_stream(writer.root(), "mixed");
    sink.write(head);
    sink.copy_from(dir / "source.bin", 44, 70000);
    sink.write(tail);
    writer.end_stream();
    writer.begin_stream(writer.root(), "whole").copy_from(dir / "source.bin", 0, source.size());
    writer.end_stream();
    writer.add_stream(writer.root(), "after", head);
    writer.close();

    const auto path = (dir / "copies.cfb").string();
    EXPECT_EQ(run_dump({DUMP_SCRIPT, path, "--check"}), "OK\n");
    const std::string expected =
        head + source.substr(7, 1000) + head + source.substr(44, 70000) + tail + source + head;
    const std::string actual =
        run_dump({DUMP_SCRIPT, path, "--cat", "small", "mixed", "whole", "after"});
    // Compares inside EXPECT_TRUE so that a failure does not print megabytes of binary data.
    EXPECT_TRUE(actual == expected)
        << "read back " << actual.size() << " bytes of " << expected.size();
}

TEST(CompoundFileWriter, RejectsMisuseWithUserMessages)
{
    test::TempDir dir;
    CompoundFileWriter writer(dir / "misuse.cfb", AAF_SIGNATURE);
    const auto storage = writer.add_storage(writer.root(), "Header-2");
    writer.add_stream(storage, "properties", "x");

    // Names that differ only in case count as the same name within a storage.
    EXPECT_THROW(writer.add_stream(storage, "PROPERTIES", "y"), InvalidValueError);
    EXPECT_THROW(writer.add_storage(storage, std::string(32, 'n')), InvalidValueError);
    // Relies on IDs being given out in order: the stream added after the storage has the next one.
    EXPECT_THROW(writer.add_stream(storage + 1, "child", "z"), InvalidValueError)
        << "a stream is no storage";
    EXPECT_THROW(writer.add_stream(99, "child", "z"), InvalidValueError);

    // While this stream is open, other streams and close() are refused. The refused calls must
    // leave it open, or end_stream below would throw.
    writer.begin_stream(storage, "Data");
    EXPECT_THROW(writer.add_stream(storage, "other", "z"), InvalidValueError);
    EXPECT_THROW(writer.begin_stream(storage, "other"), InvalidValueError);
    EXPECT_THROW(writer.close(), InvalidValueError);
    writer.end_stream();
    EXPECT_THROW(writer.end_stream(), InvalidValueError);
    writer.close();
    EXPECT_THROW(writer.add_storage(storage, "late"), InvalidValueError);
}

TEST(CompoundFileWriter, UncreatableFileIsAnIoError)
{
    test::TempDir dir;
    try {
        // The folder "missing" does not exist, and the error must come from the constructor, not
        // from a later write.
        CompoundFileWriter writer(dir / "missing" / "file.aaf", AAF_SIGNATURE);
        FAIL() << "no error";
    } catch (const IoError& error) {
        EXPECT_NE(std::string(error.what()).find("file.aaf"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace raze::cfb
