#pragma once

#include <cstdint>
#include <filesystem>

// The header of a PCM RIFF WAVE file: its format and where its samples lie.
namespace raze::wave {

struct WaveInfo {
    int channels = 0;
    int sample_rate = 0;
    int bits_per_sample = 0;
    int block_align = 0;            // bytes per sample frame
    std::uint64_t data_offset = 0;  // file offset of the first sample byte
    std::uint64_t data_size = 0;    // bytes of sample data, without a pad byte
    std::int64_t frame_count = 0;   // whole frames in the data
};

// Reads the chunk headers of a WAVE file without loading its samples. Takes
// the first "fmt " and "data" chunks in any order, skips other chunks (and the
// pad byte after every odd-sized chunk), and accepts PCM given as format tag 1
// or as WAVE_FORMAT_EXTENSIBLE with the PCM sub-format. Throws IoError when the
// file cannot be read, is no RIFF WAVE file, holds no PCM, or is truncated.
WaveInfo read_wave_info(const std::filesystem::path& path);

}  // namespace raze::wave
