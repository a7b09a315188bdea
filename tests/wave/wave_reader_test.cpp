/*
 * Checks read_wave_info against files built in memory, both by WaveWriter and by hand. The
 * hand-made ones are nested: le encodes the fields, pcm_format joins them into a format body,
 * chunk adds a header and riff wraps the whole. The fixture's read puts the bytes into a temporary
 * file and parses that, and unusable input must end in IoError.
 */
#include "wave/wave_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "errors/errors.h"
#include "test_support.h"
#include "wave/wave_writer.h"

namespace raze::wave {
namespace {

// Low byte first: le(44100, 4) gives 44 AC 00 00. `bytes` may be at most 4, as a larger shift
// would exceed the 32-bit value.
std::string le(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return out;
}

// One chunk with its pad byte when odd-sized.
std::string chunk(const std::string& id, const std::string& body)
{
    // The size field counts the body without the pad byte, so a 3-byte body says 3 but the chunk
    // takes 8 + 3 + 1 = 12 bytes.
    return id + le(static_cast<std::uint32_t>(body.size()), 4) + body +
           (body.size() % 2 ? std::string(1, '\0') : std::string());
}

// The 16-byte body of a plain PCM format chunk. Two channels of 16 bits at 44100 give a block
// align of 4 and 176400 bytes a second.
std::string pcm_format(int channels, int rate, int bits)
{
    const int align = channels * (bits / 8);
    return le(1, 2) + le(static_cast<std::uint32_t>(channels), 2) +
           le(static_cast<std::uint32_t>(rate), 4) +
           le(static_cast<std::uint32_t>(rate * align), 4) +
           le(static_cast<std::uint32_t>(align), 2) + le(static_cast<std::uint32_t>(bits), 2);
}

std::string riff(const std::string& chunks)
{
    // The size covers "WAVE" (4 bytes) and the chunks, but not "RIFF" or the size field itself.
    return "RIFF" + le(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WAVE" + chunks;
}

class WaveReaderTest : public ::testing::Test {
protected:
    WaveInfo read(const std::string& bytes)
    {
        // The stream is a temporary, so it is flushed and closed before the next line reads the
        // file. Each call replaces the previous content.
        std::ofstream(path_, std::ios::binary) << bytes;
        return read_wave_info(path_);
    }

    test::TempDir dir_;
    // Built from dir_, so it must stay declared after it.
    std::filesystem::path path_ = dir_ / "input.wav";
};

TEST_F(WaveReaderTest, ReadsWhatTheWriterWrites)
{
    // Five frames of 3 bytes make 15, an odd size that gets a pad byte; the reader must still
    // report 15. Channels and rate are not set here, so the values expected below are the writer's
    // defaults.
    for (int frames : {0, 5, 6}) {
        std::string file;
        WaveWriter writer([&file](std::string_view bytes) { file += bytes; });
        writer.set_sample_width(3);
        writer.begin(frames);
        writer.write_frames(std::string(static_cast<std::size_t>(3 * frames), '\0'));
        writer.close();
        const WaveInfo info = read(file);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.sample_rate, 48000);
        EXPECT_EQ(info.bits_per_sample, 24);
        EXPECT_EQ(info.block_align, 3);
        EXPECT_EQ(info.data_offset, 44U);
        EXPECT_EQ(info.data_size, static_cast<std::uint64_t>(3 * frames));
        EXPECT_EQ(info.frame_count, frames);
    }
}

TEST_F(WaveReaderTest, SkipsUnknownChunksAndPadBytesInAnyOrder)
{
    const std::string data = chunk("data", std::string(6, '\0'));
    const std::string fmt = chunk("fmt ", pcm_format(2, 44100, 16));
    struct Case {
        std::string file;
        std::uint64_t data_offset;
    };
    // The first offset adds the RIFF header (12), JUNK with its pad (12), the format chunk (24),
    // LIST (10) and the data header (8), 66 in all. In the second case the format comes after the
    // data, so the reader cannot stop at the data chunk.
    const Case cases[] = {
        {riff(chunk("JUNK", "odd") + fmt + chunk("LIST", "12") + data), 12 + 12 + 24 + 10 + 8},
        {riff(data + chunk("bext", "x") + fmt), 20},
        // A writer that left the pad byte out after odd-sized data at the end.
        {riff(fmt + "data" + le(5, 4) + std::string(5, '\0')), 44},
    };
    for (const Case& c : cases) {
        const WaveInfo info = read(c.file);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.sample_rate, 44100);
        EXPECT_EQ(info.block_align, 4);
        EXPECT_EQ(info.data_offset, c.data_offset);
    }
}

TEST_F(WaveReaderTest, AcceptsExtensiblePcm)
{
    // The explicit length is needed because the literal holds zero bytes, which would otherwise
    // end the string. The leading 01 00 is the PCM format code.
    const std::string guid("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    std::string format = pcm_format(1, 48000, 24);
    format.replace(0, 2, le(0xFFFE, 2));
    // The extension size of 22 counts what follows it: 2 bytes of valid bits, 4 of channel mask
    // and 16 of GUID.
    format += le(22, 2) + le(24, 2) + le(4, 4) + guid;
    const WaveInfo info = read(riff(chunk("fmt ", format) + chunk("data", std::string(9, '\0'))));
    EXPECT_EQ(info.bits_per_sample, 24);
    EXPECT_EQ(info.frame_count, 3);
}

TEST_F(WaveReaderTest, RejectsFilesItCannotUse)
{
    const std::string fmt = chunk("fmt ", pcm_format(1, 48000, 24));
    const std::string full = riff(fmt + chunk("data", std::string(30, '\0')));
    std::string float_format = pcm_format(1, 48000, 32);
    float_format.replace(0, 2, le(3, 2));  // WAVE_FORMAT_IEEE_FLOAT
    // `full` is 74 bytes long. Its first 30 hold 12 of RIFF header, 8 of chunk header and only 10
    // of the 16 format bytes. Its 30 data bytes need no pad, so dropping the last byte loses a
    // sample byte, unlike the missing pad accepted above. The last case has zero channels and so a
    // block align of 0, which cannot divide data into frames.
    const std::string cases[] = {
        "",
        std::string("RIFF\x04\0\0\0AVI ", 12),
        full.substr(0, 30),                         // inside the format chunk
        full.substr(0, full.size() - 1),            // one sample byte missing
        riff(fmt),                                  // no data chunk
        riff(chunk("data", std::string(3, '\0'))),  // no format chunk
        riff(chunk("fmt ", float_format) + chunk("data", std::string(4, '\0'))),
        riff(chunk("fmt ", pcm_format(0, 48000, 24)) + chunk("data", "")),
    };
    for (const std::string& bytes : cases) {
        EXPECT_THROW(read(bytes), IoError) << testing::PrintToString(bytes);
    }
    EXPECT_THROW(read_wave_info(dir_ / "missing.wav"), IoError);
}

}  // namespace
}  // namespace raze::wave
