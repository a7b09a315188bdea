/*
 * Checks the bytes WaveWriter produces and the calls it refuses, with its output collected in a
 * string instead of a file. The calls go in a fixed order: format setters, begin with the number
 * of frames, write_frames as often as needed, then close. Since the header announces the size
 * before the samples arrive, the tests also hold the writer to that count.
 */
#include "wave/wave_writer.h"

#include <gtest/gtest.h>

#include "errors/errors.h"
#include "test_support.h"

namespace raze::wave {
namespace {

using test::read_le;

// A writer whose file collects in `file`.
struct Collected {
    std::string file;
    // The callback captures `this`, so a Collected must stay where it was built; a copy or move
    // would still append to the old object. `file` is declared first so that it outlives the
    // writer.
    WaveWriter writer{[this](std::string_view bytes) { file += bytes; }};
};

TEST(WaveWriter, WritesTheCanonicalPcmHeader)
{
    struct Case {
        int channels, width, rate;
        std::size_t frames;
    };
    // Every case has an even data size (6, 20, 24 and 0 bytes), so no pad byte disturbs the 44 +
    // data length. For 2 channels of 2 bytes and 5 frames, align is 4, the data 20, the file 64
    // and the RIFF size 56.
    for (const Case& c :
         {Case{1, 3, 48000, 2}, Case{2, 2, 44100, 5}, Case{6, 4, 96000, 1}, Case{2, 3, 48000, 0}}) {
        Collected out;
        WaveWriter& writer = out.writer;
        writer.set_channels(c.channels);
        writer.set_sample_width(c.width);
        writer.set_sample_rate(c.rate);
        const std::size_t align = static_cast<std::size_t>(c.channels * c.width);
        writer.begin(static_cast<std::int64_t>(c.frames));
        writer.write_frames(std::string(c.frames * align, '\x11'));
        writer.close();
        const std::string& file = out.file;

        const std::size_t data = c.frames * align;
        ASSERT_EQ(file.size(), 44 + data);
        EXPECT_EQ(file.substr(0, 4), "RIFF");
        EXPECT_EQ(read_le(file, 4, 4), 36 + data);
        EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(read_le(file, 16, 4), 16U);
        EXPECT_EQ(read_le(file, 20, 2), 1U);
        EXPECT_EQ(read_le(file, 22, 2), static_cast<std::uint32_t>(c.channels));
        EXPECT_EQ(read_le(file, 24, 4), static_cast<std::uint32_t>(c.rate));
        EXPECT_EQ(read_le(file, 28, 4), static_cast<std::uint32_t>(c.rate) * align);
        EXPECT_EQ(read_le(file, 32, 2), align);
        EXPECT_EQ(read_le(file, 34, 2), static_cast<std::uint32_t>(8 * c.width));
        EXPECT_EQ(file.substr(36, 4), "data");
        EXPECT_EQ(read_le(file, 40, 4), data);
        EXPECT_EQ(file.substr(44), std::string(data, '\x11'));
    }
}

// RIFF pads every odd-sized chunk to an even length; the pad byte is not part
// of the data chunk's size but is part of the RIFF chunk.
TEST(WaveWriter, PadsOddSizedDataAndCountsThePadInTheRiffSize)
{
    Collected out;
    out.writer.set_sample_width(3);
    out.writer.begin(3);
    // The two writes of 3 and 6 bytes make 9 in total. The pad must follow the total, not each
    // call, giving 54 bytes and a RIFF size of 46. Samples of 0x7F let the zero pad stand out as
    // the last byte.
    out.writer.write_frames(std::string(3, '\x7F'));
    out.writer.write_frames(std::string(6, '\x7F'));
    out.writer.close();
    const std::string& file = out.file;
    ASSERT_EQ(file.size(), 44U + 9 + 1);
    EXPECT_EQ(read_le(file, 40, 4), 9U);
    EXPECT_EQ(read_le(file, 4, 4), file.size() - 8);
    EXPECT_EQ(file.back(), '\0');
}

// One writer goes through the whole sequence, so this also checks that a refused call leaves it
// usable and unchanged.
TEST(WaveWriter, RefusesWhatTheHeaderCannotHold)
{
    Collected out;
    WaveWriter& writer = out.writer;
    EXPECT_THROW(writer.set_channels(0), InvalidValueError);
    EXPECT_THROW(writer.set_sample_width(5), InvalidValueError);
    EXPECT_THROW(writer.set_sample_rate(0), InvalidValueError);

    writer.set_sample_width(3);
    EXPECT_THROW(writer.write_frames("123"), InvalidValueError) << "frames before the header";
    writer.begin(2);
    // Mono with 3-byte samples makes a frame 3 bytes, so 5 bytes are one frame and a part of
    // another.
    EXPECT_THROW(writer.write_frames("12345"), InvalidValueError) << "not whole frames";
    writer.write_frames("123");
    EXPECT_THROW(writer.set_channels(2), InvalidValueError) << "format after the header";
    // One of two frames is written. The refused close must leave the writer open, as the second
    // frame is still accepted below.
    EXPECT_THROW(writer.close(), InvalidValueError) << "fewer frames than announced";
    // Two whole frames where one is left, so it is the count that is refused and not the length.
    EXPECT_THROW(writer.write_frames("123456"), InvalidValueError) << "more than announced";
    writer.write_frames("456");
    writer.close();
    EXPECT_THROW(writer.write_frames("123"), InvalidValueError) << "after close";
    // Header plus two frames: none of the refused writes added a byte.
    EXPECT_EQ(out.file.size(), 44U + 6);
}

// The RIFF size field of 32 bits holds 36 header bytes, the data and its pad
// byte: 4,294,967,259 bytes of data at most, and one byte less when that
// count is odd.
TEST(WaveWriter, LimitsTheDataToThirtyTwoBitSizeFields)
{
    struct Case {
        int channels, width;
        std::int64_t max_frames;
    };
    // 4,294,967,259 / 3 is exactly 1,431,655,753 frames, but that size is odd and its pad byte
    // would not fit, so the limit is one frame less. With 2-byte frames the division rounds down
    // to 2,147,483,629, whose data size is even and needs no pad.
    for (const Case& c : {Case{1, 3, 1'431'655'752}, Case{1, 2, 2'147'483'629},
                          Case{1, 1, 4'294'967'258}, Case{2, 3, 715'827'876}}) {
        Collected out;
        WaveWriter& writer = out.writer;
        writer.set_channels(c.channels);
        writer.set_sample_width(c.width);
        EXPECT_EQ(writer.max_frames(), c.max_frames) << c.channels << "x" << c.width;
        try {
            writer.begin(c.max_frames + 1);
            // Reached only if begin accepts one frame too many.
            ADD_FAILURE() << "no error";
        } catch (const InvalidValueError& error) {
            EXPECT_NE(std::string(error.what()).find("too long for a WAVE file"),
                      std::string::npos);
        }
        EXPECT_TRUE(out.file.empty()) << "refused before anything is written";
    }
}

}  // namespace
}  // namespace raze::wave
