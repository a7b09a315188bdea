#include "aaf/silence.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "errors/errors.h"
#include "test_support.h"

namespace raze::aaf {
namespace {

using test::read_le;

// The file that generate_silent_wav hands out, collected; every piece is
// checked to be no longer than one block of 8192 frames and the header.
std::string silent_wav(std::int64_t frames, int sample_rate = 48000, int channels = 2,
                       int bit_depth = 24)
{
    std::string file;
    const std::size_t block = 8192 * static_cast<std::size_t>(channels * (bit_depth / 8));
    generate_silent_wav(
        [&](std::string_view bytes) {
            EXPECT_LE(bytes.size(), std::max<std::size_t>(block, 44));
            file += bytes;
        },
        frames, sample_rate, channels, bit_depth);
    return file;
}

// The master's format (mono, 24-bit, 48 kHz) across the block boundaries of
// the generator. An odd data size is followed by RIFF's pad byte, which the
// RIFF chunk size counts.
TEST(GenerateSilentWav, WritesExactlyTheRequestedFramesOfZeros)
{
    struct Case {
        std::int64_t frames;
        std::uint32_t data_size;
        std::size_t file_size;
    };
    for (const Case& c : {Case{0, 0, 44}, Case{-5, 0, 44}, Case{1, 3, 48},
                          Case{48000, 144000, 144044}, Case{8192, 8192 * 3, 44 + 8192 * 3},
                          Case{8193, 8193 * 3, 44 + 8193 * 3 + 1}, Case{20000, 60000, 60044}}) {
        const std::string file = silent_wav(c.frames, 48000, 1, 24);
        ASSERT_EQ(file.size(), c.file_size) << c.frames;
        EXPECT_EQ(read_le(file, 40, 4), c.data_size) << c.frames;
        EXPECT_EQ(read_le(file, 4, 4), c.file_size - 8) << c.frames;
        EXPECT_EQ(read_le(file, 22, 2), 1U);
        EXPECT_EQ(read_le(file, 24, 4), 48000U);
        EXPECT_EQ(read_le(file, 28, 4), 144000U);
        EXPECT_EQ(read_le(file, 32, 2), 3U);
        EXPECT_EQ(read_le(file, 34, 2), 24U);
        EXPECT_EQ(file.find_first_not_of('\0', 44), std::string::npos) << c.frames;
    }
}

TEST(GenerateSilentWav, FollowsTheRequestedFormat)
{
    const std::string stereo = silent_wav(10);  // defaults: 48 kHz, 2 channels, 24 bits
    EXPECT_EQ(read_le(stereo, 22, 2), 2U);
    EXPECT_EQ(read_le(stereo, 40, 4), 60U);

    // 20 bits round down to 2-byte samples.
    const std::string narrow = silent_wav(10, 44100, 1, 20);
    EXPECT_EQ(read_le(narrow, 34, 2), 16U);
    EXPECT_EQ(read_le(narrow, 24, 4), 44100U);
    EXPECT_EQ(read_le(narrow, 40, 4), 20U);

    // WAVE stores 8-bit samples unsigned: silence is 0x80, not zero.
    const std::string eight = silent_wav(5, 8000, 1, 8);
    EXPECT_EQ(eight.substr(44, 5), std::string(5, '\x80'));
}

TEST(GenerateSilentWav, RefusesAMasterPastTheWaveSizeLimit)
{
    // 1,431,655,752 mono 24-bit frames fill the 32-bit size fields (about
    // 8 h 17 min at 48 kHz); one more frame must fail before a byte is written.
    std::size_t written = 0;
    const auto count = [&written](std::string_view bytes) { written += bytes.size(); };
    EXPECT_THROW(generate_silent_wav(count, 1'431'655'753, 48000, 1, 24), InvalidValueError);
    EXPECT_THROW(generate_silent_wav(count, 10, 48000, 1, 4), InvalidValueError);
    EXPECT_EQ(written, 0U);
}

}  // namespace
}  // namespace raze::aaf
