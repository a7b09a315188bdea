#pragma once

#include <cstdint>
#include <filesystem>

// Where the samples of a PCM WAVE file lie, for the essence import.
namespace raze::aaf_writer {

struct WaveEssence {
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t bits_per_sample = 0;
    std::uint16_t block_align = 0;
    std::uint64_t frames = 0;
    // The "data" chunk's sample bytes within the file.
    std::uint64_t data_offset = 0;
    std::uint64_t data_size = 0;
};

// Reads the RIFF header, the "fmt " chunk and the place of the "data" chunk.
// Throws IoError for a file that cannot be read, is not PCM WAVE, or is
// shorter than its data chunk says.
WaveEssence read_wave_essence(const std::filesystem::path& path);

}  // namespace raze::aaf_writer
