#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A PCM RIFF WAVE file built in memory.
namespace raze::wave {

// Writes the canonical 44-byte PCM header (format tag 1, a 16-byte "fmt "
// chunk) followed by one "data" chunk. Sample data of odd size is followed by
// the pad byte that RIFF requires after every odd-sized chunk; the data chunk
// size leaves it out and the RIFF chunk size counts it, so the RIFF size is
// always the file size less 8 (36 + data size, plus 1 when the data size is
// odd). Files that would need a size field past 32 bits are refused with
// InvalidValueError, never written with wrapped sizes.
class WaveWriter {
public:
    // The format must be set before the first frame; defaults: one channel,
    // 2-byte samples, 48000 Hz. InvalidValueError for values the header
    // cannot hold.
    void set_channels(int channels);
    void set_sample_width(int bytes);
    void set_sample_rate(int rate);

    int block_align() const { return channels_ * sample_width_; }
    // The most sample frames the file can hold with its size fields.
    std::int64_t max_frames() const;

    // Announces the number of frames to come: refuses a count past
    // max_frames() before any memory is spent, and reserves the buffer.
    void reserve_frames(std::int64_t frames);
    // Appends whole frames of little-endian samples.
    void write_frames(std::string_view bytes);

    // Fixes both size fields, adds the pad byte if needed and hands over the
    // file; the writer is spent afterwards.
    std::string close();

private:
    void start();
    void check_not_started() const;

    int channels_ = 1;
    int sample_width_ = 2;
    int sample_rate_ = 48000;
    std::string buffer_;
    std::uint64_t data_size_ = 0;
    bool closed_ = false;
};

}  // namespace raze::wave
