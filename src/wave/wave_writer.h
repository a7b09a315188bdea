#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// A PCM RIFF WAVE file written as a stream.
namespace raze::wave {

// Receives the file's bytes in order.
using WaveSink = std::function<void(std::string_view bytes)>;

// Writes the canonical 44-byte PCM header (format tag 1, a 16-byte "fmt "
// chunk) followed by one "data" chunk, straight to a sink: the number of
// frames is announced first, so the header goes out with its final sizes and
// no byte is kept. Sample data of odd size is followed by the pad byte that
// RIFF requires after every odd-sized chunk; the data chunk size leaves it out
// and the RIFF chunk size counts it, so the RIFF size is always the file size
// less 8 (36 + data size, plus 1 when the data size is odd). Files that would
// need a size field past 32 bits are refused with InvalidValueError, never
// written with wrapped sizes.
class WaveWriter {
public:
    explicit WaveWriter(WaveSink sink);

    // The format must be set before begin(); defaults: one channel, 2-byte
    // samples, 48000 Hz. InvalidValueError for values the header cannot hold.
    void set_channels(int channels);
    void set_sample_width(int bytes);
    void set_sample_rate(int rate);

    int block_align() const { return channels_ * sample_width_; }
    // The most sample frames the file can hold with its size fields.
    std::int64_t max_frames() const;

    // Announces the number of frames to come and writes the header; refuses a
    // count past max_frames() before anything is written.
    void begin(std::int64_t frames);
    // Writes whole frames of little-endian samples, at most the announced
    // number in all.
    void write_frames(std::string_view bytes);
    // Adds the pad byte if needed; InvalidValueError when fewer frames came
    // than were announced. The writer is spent afterwards.
    void close();

private:
    void check_not_started() const;

    WaveSink sink_;
    int channels_ = 1;
    int sample_width_ = 2;
    int sample_rate_ = 48000;
    bool started_ = false;
    bool closed_ = false;
    std::uint64_t announced_size_ = 0;
    std::uint64_t data_size_ = 0;
};

}  // namespace raze::wave
