#pragma once

#include <cstdint>

#include "wave/wave_writer.h"

// A complete PCM WAVE file of digital silence, written as a stream.
namespace raze::aaf {

// Hands the file's bytes to `sink` in blocks of at most 8192 frames, so that
// no buffer grows with `num_frames`.
void generate_silent_wav(const wave::WaveSink& sink, std::int64_t num_frames,
                         int sample_rate = 48000, int channels = 2, int bit_depth = 24);

}  // namespace raze::aaf
