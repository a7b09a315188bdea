#include "aaf/silence.h"

#include <algorithm>
#include <string>

namespace raze::aaf {

namespace {
constexpr std::int64_t BLOCK_FRAMES = 8192;
}  // namespace

void generate_silent_wav(const wave::WaveSink& sink, std::int64_t num_frames, int sample_rate,
                         int channels, int bit_depth)
{
    wave::WaveWriter writer(sink);
    writer.set_channels(channels);
    writer.set_sample_width(bit_depth / 8);
    writer.set_sample_rate(sample_rate);
    const std::int64_t frames = std::max<std::int64_t>(num_frames, 0);
    writer.begin(frames);

    // Signed samples of 2 bytes and more are silent at zero; WAVE stores
    // 1-byte samples unsigned, with silence at 0x80.
    const char silence = bit_depth / 8 == 1 ? '\x80' : '\0';
    const auto block_bytes = static_cast<std::size_t>(writer.block_align());
    const std::string block(
        static_cast<std::size_t>(std::min(BLOCK_FRAMES, std::max<std::int64_t>(frames, 1))) *
            block_bytes,
        silence);
    for (std::int64_t remaining = frames; remaining > 0;) {
        const std::int64_t n = std::min(BLOCK_FRAMES, remaining);
        // A short last block is a prefix of the full one.
        writer.write_frames(
            std::string_view(block).substr(0, static_cast<std::size_t>(n) * block_bytes));
        remaining -= n;
    }
    writer.close();
}

}  // namespace raze::aaf
