#include "wave/wave_writer.h"

#include <string>
#include <utility>

#include "errors/errors.h"

namespace raze::wave {
namespace {

constexpr std::size_t HEADER_SIZE = 44;
// The RIFF chunk size is the largest field: 36 bytes of header after it, the
// data and its pad byte must fit in 32 bits.
constexpr std::uint64_t MAX_RIFF_SIZE = 0xFFFFFFFF;
constexpr std::uint64_t MAX_PADDED_DATA = MAX_RIFF_SIZE - 36;

void put_le(std::string& out, std::size_t at, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint64_t padded(std::uint64_t data_size)
{
    return data_size + (data_size & 1);
}

}  // namespace

WaveWriter::WaveWriter(WaveSink sink) : sink_(std::move(sink)) {}

void WaveWriter::check_not_started() const
{
    if (started_) {
        throw InvalidValueError("The WAVE format cannot change after its header was written.");
    }
}

void WaveWriter::set_channels(int channels)
{
    check_not_started();
    if (channels < 1 || channels > 0xFFFF) {
        throw InvalidValueError("A WAVE file needs 1 to 65535 channels, not " +
                                std::to_string(channels) + ".");
    }
    channels_ = channels;
}

void WaveWriter::set_sample_width(int bytes)
{
    check_not_started();
    if (bytes < 1 || bytes > 4) {
        throw InvalidValueError("PCM samples in a WAVE file are 1 to 4 bytes wide, not " +
                                std::to_string(bytes) + ".");
    }
    sample_width_ = bytes;
}

void WaveWriter::set_sample_rate(int rate)
{
    check_not_started();
    if (rate < 1) {
        throw InvalidValueError("A WAVE sample rate must be positive, not " + std::to_string(rate) +
                                ".");
    }
    sample_rate_ = rate;
}

std::int64_t WaveWriter::max_frames() const
{
    const auto align = static_cast<std::uint64_t>(block_align());
    std::uint64_t frames = MAX_PADDED_DATA / align;
    if (padded(frames * align) > MAX_PADDED_DATA) {
        --frames;  // an odd size whose pad byte would no longer fit
    }
    return static_cast<std::int64_t>(frames);
}

void WaveWriter::begin(std::int64_t frames)
{
    check_not_started();
    if (closed_) {
        throw InvalidValueError("The WAVE file is already closed.");
    }
    if (frames < 0 || frames > max_frames()) {
        throw InvalidValueError("The audio is too long for a WAVE file: " + std::to_string(frames) +
                                " sample frames would pass its 4 GiB size limit (at most " +
                                std::to_string(max_frames()) + " frames in this format).");
    }
    const auto align = static_cast<std::uint64_t>(block_align());
    const std::uint64_t byte_rate = static_cast<std::uint64_t>(sample_rate_) * align;
    if (align > 0xFFFF || byte_rate > 0xFFFFFFFF) {
        throw InvalidValueError("The WAVE header cannot hold " + std::to_string(channels_) +
                                " channels of " + std::to_string(sample_width_) +
                                "-byte samples at " + std::to_string(sample_rate_) + " Hz.");
    }
    announced_size_ = static_cast<std::uint64_t>(frames) * align;
    std::string header(HEADER_SIZE, '\0');
    header.replace(0, 4, "RIFF");
    put_le(header, 4, 36 + padded(announced_size_), 4);
    header.replace(8, 8, "WAVEfmt ");
    put_le(header, 16, 16, 4);  // format chunk size
    put_le(header, 20, 1, 2);   // WAVE_FORMAT_PCM
    put_le(header, 22, static_cast<std::uint64_t>(channels_), 2);
    put_le(header, 24, static_cast<std::uint64_t>(sample_rate_), 4);
    put_le(header, 28, byte_rate, 4);
    put_le(header, 32, align, 2);
    put_le(header, 34, static_cast<std::uint64_t>(8 * sample_width_), 2);
    header.replace(36, 4, "data");
    put_le(header, 40, announced_size_, 4);
    started_ = true;
    sink_(header);
}

void WaveWriter::write_frames(std::string_view bytes)
{
    if (!started_ || closed_) {
        throw InvalidValueError(closed_ ? "The WAVE file is already closed."
                                        : "WAVE frames come only after the header.");
    }
    if (bytes.size() % static_cast<std::size_t>(block_align()) != 0) {
        throw InvalidValueError("WAVE sample data must come in whole frames of " +
                                std::to_string(block_align()) + " bytes.");
    }
    if (bytes.size() > announced_size_ - data_size_) {
        throw InvalidValueError("More WAVE sample frames came than the header announced.");
    }
    sink_(bytes);
    data_size_ += bytes.size();
}

void WaveWriter::close()
{
    if (!started_ || closed_) {
        throw InvalidValueError(closed_ ? "The WAVE file is already closed."
                                        : "The WAVE file has no header yet.");
    }
    if (data_size_ != announced_size_) {
        throw InvalidValueError("Fewer WAVE sample frames came than the header announced.");
    }
    if (data_size_ & 1) {
        sink_(std::string_view("\0", 1));
    }
    closed_ = true;
}

}  // namespace raze::wave
