#pragma once

#include <cstdint>
#include <string>

// A complete PCM WAVE file of digital silence, built in memory.
namespace raze::aaf {

std::string generate_silent_wav(std::int64_t num_frames, int sample_rate = 48000, int channels = 2,
                                int bit_depth = 24);

}  // namespace raze::aaf
