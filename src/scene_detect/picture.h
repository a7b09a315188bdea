#pragma once

#include <cstdint>
#include <vector>

namespace raze::scene_detect {

// One frame reduced for analysis: interleaved 8-bit RGB rows, `stride` bytes
// apart (aligned for the scaler's vector code).
struct Picture {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> rgb;
};

}  // namespace raze::scene_detect
