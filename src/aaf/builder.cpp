#include "aaf/builder.h"

namespace raze::aaf {

std::string track_name(int overlap_frames, std::string_view ab)
{
    if (overlap_frames == 0) {
        return "Edit Points Only " + std::string(ab);
    }
    return "Spots - " + std::to_string(overlap_frames) + " Frame Overlap " + std::string(ab);
}

config::Rational _audio_rate()
{
    return {config::SAMPLE_RATE, 1};
}

}  // namespace raze::aaf
